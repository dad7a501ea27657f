// The printed report: the clipping of an edge to the plot frame, the frame
// test and the right alignment at their bounds, the page's quantities and
// everything the page draws (read back from the canvas it is composed on),
// and whole pages printed through the window's "Print" command to a PDF file
// whose page is 4960 printer pixels wide (f = 4.96), rendered back to pixels
// with pdftoppm and to words with pdftotext. Printing changes nothing in the
// workspace or the window; a cancelled dialog prints nothing; an error leaves
// no page behind.
#include "formFixture.h"

#include "application.h"
#include "printReport.h"

#include <QComboBox>
#include <QDir>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>

using namespace formtest;

// Points in failure messages.
inline void PrintTo(const QPoint &p, std::ostream *os) { *os << "(" << p.x() << ", " << p.y() << ")"; }

namespace {

using TOp = TPageCanvas::TOp;

std::string runError(const std::function<void()> &f)
{
    try {
        f();
    } catch (const TRunError &e) {
        return e.what();
    }
    return "";
}

// ---------------------------------------------------------------------------
// printClippedLine against the frame (100, 200)-(500, 400)

const TPageFrame kFrame{100, 200, 500, 400};

struct TClipCase {
    const char *name;
    QPoint p1, p2;
    std::uint8_t code;
    bool drawn;
    QPoint from, to; // the segment drawn
};

// Crossings are x1 + Trunc(s a + 0.5): on a segment running left or up the
// half pixel leans toward zero, one pixel beyond the side (501, 401).
const TClipCase kClipCases[] = {
    {"wholly inside", {150, 250}, {450, 350}, 5, true, {150, 250}, {450, 350}},
    {"in-out to the right", {300, 300}, {700, 300}, 6, true, {300, 300}, {500, 300}},
    {"in-out through the bottom", {300, 300}, {300, 600}, 6, true, {300, 300}, {300, 400}},
    {"out-in from the right", {700, 300}, {300, 300}, 3, true, {501, 300}, {300, 300}},
    {"out-in from above", {300, 50}, {300, 300}, 3, true, {300, 200}, {300, 300}},
    {"through twice, left to right", {50, 300}, {550, 300}, 2, true, {100, 300}, {500, 300}},
    {"through twice, top to bottom", {250, 100}, {350, 500}, 2, true, {275, 200}, {325, 400}},
    {"outside left, pointing at it", {10, 300}, {50, 300}, 1, false, {}, {}},
    {"outside left, pointing away", {50, 300}, {10, 300}, 4, false, {}, {}},
    {"outside left, slanted", {10, 250}, {50, 350}, 0, false, {}, {}},
    {"outside right", {600, 250}, {700, 350}, 0, false, {}, {}},
    {"outside above", {200, 100}, {400, 150}, 0, false, {}, {}},
    {"outside below, pointing at it", {300, 600}, {300, 450}, 1, false, {}, {}},
    {"beyond a corner, passing it", {0, 250}, {150, 100}, 0, false, {}, {}},
    {"zero length inside", {300, 300}, {300, 300}, 0, false, {}, {}},
    {"zero length outside", {700, 700}, {700, 700}, 0, false, {}, {}},
    {"along the top side", {150, 200}, {450, 200}, 5, true, {150, 200}, {450, 200}},
    {"along the left side, beyond both ends", {100, 100}, {100, 500}, 2, true, {100, 200}, {100, 400}},
    {"into the frame through a corner", {50, 150}, {150, 250}, 3, true, {100, 200}, {150, 250}},
    {"out of the frame through a corner", {300, 350}, {700, 450}, 6, true, {300, 350}, {500, 400}},
    {"through two opposite corners", {0, 150}, {600, 450}, 2, true, {100, 200}, {500, 400}},
    {"touching a corner only", {0, 300}, {200, 100}, 2, false, {}, {}},
    // A corner lies on two sides: it is one crossing, so the segment is drawn
    // on to where it leaves the frame.
    {"top-left corner, out through the right", {-100, 150}, {700, 350}, 2, true, {100, 200}, {500, 300}},
    {"bottom-left corner, out through the right", {-100, 450}, {700, 250}, 2, true, {100, 401}, {500, 301}},
};

TEST(PrintClippedLine, DrawsWhatLiesInsideTheFrame)
{
    for (const TClipCase &c : kClipCases) {
        SCOPED_TRACE(c.name);
        TPageCanvas canvas;
        canvas.setPen(QColor(0, 0, 255), 10);
        const std::uint8_t code = printClippedLine(canvas, kFrame, c.p1.x(), c.p1.y(), c.p2.x(), c.p2.y());
        EXPECT_EQ(int(code), int(c.code)) << c.name;
        if (!c.drawn) {
            EXPECT_TRUE(canvas.ops().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(canvas.ops().size(), 1u) << c.name;
        const TOp &op = canvas.ops().front();
        EXPECT_EQ(op.kind, TPageCanvas::okLine) << c.name;
        EXPECT_EQ(op.colour, QColor(0, 0, 255)) << c.name;
        EXPECT_EQ(op.size, 10) << c.name;
        ASSERT_EQ(op.points.size(), 2u) << c.name;
        EXPECT_EQ(op.points[0], c.from) << c.name;
        EXPECT_EQ(op.points[1], c.to) << c.name;
    }
}

// Differences of positions are checked 32-bit arithmetic.
TEST(PrintClippedLine, PositionsFarApartOverflow)
{
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    TPageCanvas canvas;
    EXPECT_EQ(runError([&] { printClippedLine(canvas, kFrame, -big, 300, big, 300); }), rt::kIntOverflow);
    EXPECT_TRUE(canvas.ops().empty());
}

// ---------------------------------------------------------------------------
// pointInFrame and rightAlignX

TEST(PointInFrame, AllBoundsBelongToTheFrame)
{
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    const struct {
        const char *name;
        std::int32_t x, y;
        bool inside;
    } cases[] = {
        {"top-left corner", 100, 200, true},   {"bottom-right corner", 500, 400, true},
        {"top-right corner", 500, 200, true},  {"bottom-left corner", 100, 400, true},
        {"inside", 300, 300, true},            {"left of it", 99, 300, false},
        {"right of it", 501, 300, false},      {"above it", 300, 199, false},
        {"below it", 300, 401, false},         {"far left", -big - 1, 300, false},
        {"far below", 300, big, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pointInFrame(kFrame, c.x, c.y), c.inside) << c.name;
    const TPageFrame everything{-big - 1, -big - 1, big, big};
    EXPECT_TRUE(pointInFrame(everything, -big - 1, big));
}

class RightAlign : public ::testing::Test {
protected:
    // The widths of the characters in the page font of cell height `h`.
    static int charWidth(int h, QChar c) { return QFontMetrics(pageFont(h)).horizontalAdvance(c); }
};

TEST_F(RightAlign, SumsTheWidthsOfSingleCharacters)
{
    TPageCanvas canvas;
    canvas.setFontHeight(89);
    const QString s = "-12.345";
    int sum = 0;
    for (QChar c : s)
        sum += charWidth(89, c);
    EXPECT_EQ(rightAlignX(canvas, 1000, s), 1000 - sum);
    EXPECT_EQ(rightAlignX(canvas, 1000, ""), 1000);
    EXPECT_EQ(rightAlignX(canvas, 0, ""), 0);
    EXPECT_EQ(rightAlignX(canvas, 0, "1"), -charWidth(89, '1')) << "the start may lie left of 0";
    EXPECT_EQ(rightAlignX(canvas, 65535, "x"), 65535 - charWidth(89, 'x'));
}

TEST_F(RightAlign, RangeErrors)
{
    TPageCanvas canvas;
    canvas.setFontHeight(89);
    EXPECT_EQ(runError([&] { rightAlignX(canvas, 65536, "x"); }), rt::kRangeCheck) << "target above 65535";
    EXPECT_EQ(runError([&] { rightAlignX(canvas, -1, "x"); }), rt::kRangeCheck) << "target below 0";
    EXPECT_EQ(runError([&] { rightAlignX(canvas, 65535, QString(255, '1')); }), "") << "255 characters";
    EXPECT_EQ(runError([&] { rightAlignX(canvas, 65535, QString(256, '1')); }), rt::kRangeCheck) << "256 characters";

    // Widths that add up to more than 65535.
    canvas.setFontHeight(1000);
    const int w = charWidth(1000, 'W');
    ASSERT_GT(w, 0);
    const int n = 65535 / w;
    EXPECT_EQ(rightAlignX(canvas, 65535, QString(n, 'W')), 65535 - n * w);
    EXPECT_EQ(runError([&] { rightAlignX(canvas, 65535, QString(n + 1, 'W')); }), rt::kRangeCheck);
}

// ---------------------------------------------------------------------------
// Page quantities

TEST(PageLayout, QuantitiesOfThePage)
{
    const struct {
        const char *name;
        std::int32_t W, H;
        std::int32_t L, T, R;
        float f;
    } cases[] = {
        {"4960 wide", 4960, 7020, 496, 702, 4468, 4.96f},
        {"A4 at 600 dpi", 4958, 7017, 495, 701, 4466, 4.958f},
        {"A4 at 1200 dpi", 9917, 14033, 991, 1403, 8934, 9.917f},
        {"1000 wide", 1000, 1000, 100, 100, 901, 1.0f},
        {"empty", 0, 0, 0, 0, 0, 0.0f},
    };
    for (const auto &c : cases) {
        const TPageLayout p = pageLayout(c.W, c.H);
        EXPECT_EQ(p.L, c.L) << c.name;
        EXPECT_EQ(p.T, c.T) << c.name;
        EXPECT_EQ(p.f, c.f) << c.name << ": f is the single-precision value of W / 1000";
        EXPECT_EQ(p.R, c.R) << c.name;
    }
}

TEST(PageLayout, ProductsWithTheFactorAreExactAndChecked)
{
    EXPECT_EQ(pageProduct(4.96f, 801), 3972);
    EXPECT_EQ(pageProduct(4.96f, 25), 124) << "4.96f is a little above 4.96";
    EXPECT_EQ(pageProduct(4.96f, -92), -456) << "truncated toward zero";
    EXPECT_EQ(pageProduct(0.1f, 10), 1) << "0.1f is a little above 0.1";
    EXPECT_EQ(pageProduct(1.0f, std::numeric_limits<std::int32_t>::max()), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(runError([] { pageProduct(4.96f, 500'000'000); }), rt::kRangeCheck);
}

// ---------------------------------------------------------------------------
// The page as composed, for a page 4960 x 7020 printer pixels (f = 4.96)

constexpr std::int32_t kW = 4960, kH = 7020;
constexpr std::int32_t kL = 496, kT = 702, kR = 4468;
// Text lines at T, +148 (f x 30), +124, +124, +148; the plot 148 below the
// last, 2484 high (f x 501); the tables 198 (f x 40) below the plot.
constexpr std::int32_t kDateY = 850, kScaleY = 974, kViewY = 1098, kResultsY = 1246;
constexpr std::int32_t kPT = 1394, kPB = 3878, kLT = 4076;
constexpr std::int32_t kHeadingFont = 124, kTextFont = 89;

std::int32_t pageXOf(std::int32_t px) { return kL + std::int32_t(std::trunc(double(4.96f) * px)); }
std::int32_t pageYOf(std::int32_t py) { return kPT + std::int32_t(std::trunc(double(4.96f) * py)); }
QPoint pageOf(const TPolyPoint &p) { return {pageXOf(worldToPixelX(p.x)), pageYOf(worldToPixelY(p.y))}; }

class ReportPage : public FormTest {
protected:
    // Both polygons as regular 12-gons, calculated: overlapValid is set.
    void twelveGonsCalculated()
    {
        form->AanglesSelect->setCurrentIndex(9);
        form->AanglesSelectChange();
        form->Banglesselect->setCurrentIndex(9);
        form->BanglesselectChange();
        QTest::mouseClick(form->calcBtn, Qt::LeftButton);
        ASSERT_TRUE(overlapValid);
        ASSERT_GE(overlapPoly.count, 3);
    }

    TPageLayout compose(TPageCanvas &canvas, const TReportTexts &texts = {"1/2/34", "", "", ""})
    {
        return drawReportPage(canvas, kW, kH, texts);
    }

    static std::vector<const TOp *> opsOf(const TPageCanvas &canvas, TPageCanvas::TOpKind kind, QColor colour)
    {
        std::vector<const TOp *> found;
        for (const TOp &op : canvas.ops())
            if (op.kind == kind && op.colour == colour)
                found.push_back(&op);
        return found;
    }
    static const TOp *textOp(const TPageCanvas &canvas, const QString &text)
    {
        for (const TOp &op : canvas.ops())
            if (op.kind == TPageCanvas::okText && op.text == text)
                return &op;
        return nullptr;
    }
};

TEST_F(ReportPage, QuantitiesOfAPage4960Wide)
{
    TPageCanvas canvas;
    const TPageLayout p = compose(canvas);
    EXPECT_EQ(p.L, kL);
    EXPECT_EQ(p.T, kT);
    EXPECT_EQ(p.R, kR);
    EXPECT_EQ(p.PT, kPT);
    EXPECT_EQ(p.PB, kPB);
    EXPECT_EQ(p.LT, kLT);

    // Grid: 41 vertical and 26 horizontal lines, pen 5, light grey.
    const auto grid = opsOf(canvas, TPageCanvas::okLine, QColor(192, 192, 192));
    ASSERT_EQ(grid.size(), 67u);
    for (int i = 0; i <= 40; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(grid[i]->size, 5);
        const std::int32_t x = kL + std::int32_t(std::trunc(double(4.96f) * 20 * i));
        EXPECT_EQ(grid[i]->points, (std::vector<QPoint>{{x, kPT}, {x, kPB}}));
    }
    for (int j = 0; j <= 25; ++j) {
        SCOPED_TRACE(j);
        const std::int32_t y = kPT + std::int32_t(std::trunc(double(4.96f) * 20 * j));
        EXPECT_EQ(grid[41 + j]->points, (std::vector<QPoint>{{kL, y}, {kR, y}}));
    }
    EXPECT_EQ(grid[40]->points.front().x(), kL + 3968) << "the last vertical line, 4 pixels left of R";

    // Frame: one closed black outline, pen 5.
    const auto frame = opsOf(canvas, TPageCanvas::okLine, QColor(0, 0, 0));
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0]->size, 5);
    EXPECT_EQ(frame[0]->points, (std::vector<QPoint>{{kL, kPT}, {kL, kPB}, {kR, kPB}, {kR, kPT}, {kL, kPT}}));

    // Polygons: pen 10, every edge of the start triangles whole, numbered.
    for (const auto &[colour, poly] : {std::pair{QColor(0, 0, 255), &polyA}, std::pair{QColor(255, 0, 0), &polyB}}) {
        const auto edges = opsOf(canvas, TPageCanvas::okLine, colour);
        ASSERT_EQ(edges.size(), 3u);
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(edges[k - 1]->size, 10);
            EXPECT_EQ(edges[k - 1]->points,
                      (std::vector<QPoint>{pageOf(poly->points[k]), pageOf(poly->points[k % 3 + 1])}));
        }
    }

    // Texts: the heading 124 high, the rest 89, all black.
    const TOp *heading = textOp(canvas, "Velmora  Areolith");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->size, kHeadingFont);
    EXPECT_EQ(heading->points[0], QPoint(kL, kT));
    const struct {
        const char *text;
        QPoint at;
    } lines[] = {
        {"date : 1/2/34", {kL, kDateY}},
        {"scale = 1.000", {kL, kScaleY}},
        {"LeftBottom = (0.000 , 0.000)   RightTop = (40.000 , 25.000)", {kL, kViewY}},
        {"A-area =    B-area =    Overlap-area = ", {kL, kResultsY}},
        {"APoints", {kL, kLT}},
        {"BPoints", {kL + 1488, kLT}},
    };
    for (const auto &line : lines) {
        const TOp *op = textOp(canvas, line.text);
        ASSERT_TRUE(op) << line.text;
        EXPECT_EQ(op->size, kTextFont) << line.text;
        EXPECT_EQ(op->points[0], line.at) << line.text;
    }
    for (const TOp &op : canvas.ops()) {
        if (op.kind == TPageCanvas::okText) {
            EXPECT_EQ(op.colour, QColor(0, 0, 0)) << str(op.text);
        }
    }
    EXPECT_TRUE(opsOf(canvas, TPageCanvas::okFill, QColor(0, 0, 0)).empty()) << "no overlap marks";
}

TEST_F(ReportPage, TextLinesBeforeThePlotHaveAWhiteBackground)
{
    // The texts above the plot are written with the page's first, white
    // brush; corner numbers and tables with a transparent one.
    TPageCanvas canvas;
    compose(canvas);
    const auto fills = opsOf(canvas, TPageCanvas::okFill, QColor(255, 255, 255));
    ASSERT_EQ(fills.size(), 5u);
    for (const TOp *f : fills)
        EXPECT_LT(f->points[1].y(), kPT);
    EXPECT_EQ(fills[0]->points[0], QPoint(kL, kT));
    EXPECT_EQ(fills[0]->points[1].y(), kT + kHeadingFont);
}

TEST_F(ReportPage, OverlapMarksOnlyWhenTheOverlapIsValid)
{
    twelveGonsCalculated();
    TPageCanvas with;
    compose(with);
    const auto marks = opsOf(with, TPageCanvas::okFill, QColor(0, 0, 0));
    ASSERT_EQ(int(marks.size()), int(overlapPoly.count)) << "every overlap corner lies inside the frame";
    for (int k = 1; k <= overlapPoly.count; ++k) {
        const QPoint c = pageOf(overlapPoly.points[k]);
        EXPECT_EQ(marks[k - 1]->points, (std::vector<QPoint>{c - QPoint(14, 14), c + QPoint(14, 14)})) << k;
    }

    overlapValid = false;
    TPageCanvas without;
    compose(without);
    EXPECT_TRUE(opsOf(without, TPageCanvas::okFill, QColor(0, 0, 0)).empty());
}

TEST_F(ReportPage, MarksOnTheFrameBorderCountAndOutsideDoNot)
{
    // Overlap corners put where their marks' centres fall on the frame's
    // border, just outside it, and inside.
    overlapValid = true;
    overlapPoly.count = 4;
    overlapPoly.points[1] = {0, 0};          // pixel (0, 500): bottom-left corner of the frame
    overlapPoly.points[2] = {40, 25};        // pixel (800, 0): R is 4468, the corner 4464
    overlapPoly.points[3] = {-0.1, 12};      // pixel -1.5 rounds to -1: left of the frame
    overlapPoly.points[4] = {20, 12.5};      // the middle
    TPageCanvas canvas;
    compose(canvas);
    const auto marks = opsOf(canvas, TPageCanvas::okFill, QColor(0, 0, 0));
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0]->points[0], QPoint(kL - 14, kPT + 2480 - 14)) << "pixel row 500 is PT + 2480";
    EXPECT_EQ(marks[1]->points[0], QPoint(kL + 3968 - 14, kPT - 14));
    EXPECT_EQ(marks[2]->points[0], pageOf(overlapPoly.points[4]) - QPoint(14, 14));
}

TEST_F(ReportPage, ClippedEdgesAndTheirCornerNumbers)
{
    // The view moved 10 units right: corner 1 of A (x 5.34) lies left of
    // the frame.
    LeftBottom.x += 10;
    RightTop.x += 10;
    TPageCanvas canvas;
    compose(canvas);
    const QPoint c1 = pageOf(polyA.points[1]), c2 = pageOf(polyA.points[2]), c3 = pageOf(polyA.points[3]);
    ASSERT_LT(c1.x(), kL);
    ASSERT_GT(c2.x(), kL);
    ASSERT_GT(c3.x(), kL);
    const auto edges = opsOf(canvas, TPageCanvas::okLine, QColor(0, 0, 255));
    ASSERT_EQ(edges.size(), 3u);
    // 1 -> 2 enters through the left side; 2 -> 3 whole; 3 -> 1 leaves
    // through the left side, its crossing leaning a pixel toward 3.
    EXPECT_EQ(edges[0]->points.front().x(), kL);
    EXPECT_EQ(edges[0]->points.back(), c2);
    EXPECT_EQ(edges[1]->points, (std::vector<QPoint>{c2, c3}));
    EXPECT_EQ(edges[2]->points.front(), c3);
    EXPECT_EQ(edges[2]->points.back().x(), kL + 1);
    // Corners 2 and 3 are numbered, corner 1 is not.
    std::vector<QString> numbers;
    for (const TOp &op : canvas.ops())
        if (op.kind == TPageCanvas::okText && op.points[0] == c1)
            numbers.push_back(op.text);
    EXPECT_TRUE(numbers.empty());
    EXPECT_TRUE(textOp(canvas, "2") && textOp(canvas, "3"));
}

TEST_F(ReportPage, TwoCornersOnOnePagePoint)
{
    // Corner 2 on corner 1: the edge between them is not drawn and corner 2
    // gets no number; corner 1 is numbered last, by the closing edge.
    polyA.points[2] = polyA.points[1];
    TPageCanvas canvas;
    compose(canvas);
    const auto edges = opsOf(canvas, TPageCanvas::okLine, QColor(0, 0, 255));
    EXPECT_EQ(edges.size(), 2u);
    std::vector<QString> numbersOfA;
    bool inA = false;
    for (const TOp &op : canvas.ops()) {
        if (op.kind == TPageCanvas::okLine)
            inA = op.colour == QColor(0, 0, 255);
        else if (inA && op.kind == TPageCanvas::okText)
            numbersOfA.push_back(op.text);
    }
    EXPECT_EQ(numbersOfA, (std::vector<QString>{"3", "1"}));
}

TEST_F(ReportPage, CornerTablesOfTwelveCorners)
{
    twelveGonsCalculated();
    TPageCanvas canvas;
    compose(canvas);
    const QFontMetrics fm(pageFont(kTextFont));
    const auto endOf = [&](const TOp *op) {
        int w = 0;
        for (QChar c : op->text)
            w += fm.horizontalAdvance(c);
        return op->points[0].x() + w;
    };
    for (const auto &[title, poly, left] : {std::tuple{"APoints", &polyA, kL}, std::tuple{"BPoints", &polyB, kL + 1488}}) {
        SCOPED_TRACE(title);
        const TOp *t = textOp(canvas, title);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->points[0], QPoint(left, kLT));
        // Texts of the table in order: title, "x", "y", then three per row.
        auto it = canvas.ops().begin();
        while (&*it != t)
            ++it;
        std::vector<const TOp *> cells;
        for (; it != canvas.ops().end() && cells.size() < 3 + 36; ++it)
            cells.push_back(&*it);
        ASSERT_EQ(cells.size(), 39u);
        EXPECT_EQ(str(cells[1]->text), "x");
        EXPECT_EQ(endOf(cells[1]), left + 496);
        EXPECT_EQ(str(cells[2]->text), "y");
        EXPECT_EQ(endOf(cells[2]), left + 992);
        for (int k = 1; k <= 12; ++k) {
            SCOPED_TRACE(k);
            const TOp *n = cells[3 * k], *x = cells[3 * k + 1], *y = cells[3 * k + 2];
            const std::int32_t rowY = kLT + (k + 1) * kTextFont;
            EXPECT_EQ(str(n->text), std::to_string(k) + ".");
            EXPECT_EQ(endOf(n), left) << "numbers stand left of the table";
            EXPECT_EQ(str(x->text), rt::format3(poly->points[k].x));
            EXPECT_EQ(endOf(x), left + 496);
            EXPECT_EQ(str(y->text), rt::format3(poly->points[k].y));
            EXPECT_EQ(endOf(y), left + 992);
            for (const TOp *op : {n, x, y})
                EXPECT_EQ(op->points[0].y(), rowY);
        }
    }
}

TEST_F(ReportPage, RangeErrorsOfLargePages)
{
    // d = Trunc(3 f) must fit a byte: f = 85.333 gives 255, f = 86 gives 258.
    TPageCanvas fits;
    EXPECT_EQ(runError([&] { drawReportPage(fits, 85333, 10000, {}); }), "");
    TPageCanvas tooLarge;
    EXPECT_EQ(runError([&] { drawReportPage(tooLarge, 86000, 10000, {}); }), rt::kRangeCheck);

    // A corner whose plot position fits 32 bits, but its page position not.
    polyA.points[1] = {1e8, 8};
    ASSERT_NO_THROW(worldToPixelX(1e8));
    TPageCanvas far;
    EXPECT_EQ(runError([&] { drawReportPage(far, kW, kH, {}); }), rt::kRangeCheck);
}

// ---------------------------------------------------------------------------
// Whole pages printed through the window

struct TWord {
    QString text;
    double xMin, yMin, xMax, yMax; // printer pixels
};

class PrintedPage : public ReportPage {
protected:
    void SetUp() override
    {
        ReportPage::SetUp();
        QPrinter &printer = form->PrintDialog1.Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(720);
        // 496 x 702 points at 720 dpi: 4960 x 7020 printer pixels, no margins.
        printer.setPageLayout(QPageLayout(QPageSize(QSizeF(496, 702), QPageSize::Point), QPageLayout::Portrait, {}));
        printer.setOutputFileName(pdf);
        ASSERT_EQ(printer.width(), kW);
        ASSERT_EQ(printer.height(), kH);
        answers.printAnswer = true;
    }

    void print()
    {
        clickCommand(mcPrint);
        ASSERT_TRUE(answers.errorTexts.isEmpty()) << str(answers.errorTexts.join(", "));
        ASSERT_TRUE(QFileInfo::exists(pdf));
    }

    QByteArray run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            ADD_FAILURE() << str(program) << " failed (installed by tools/install-deps.sh): "
                          << p.readAllStandardError().toStdString();
            return {};
        }
        return p.readAllStandardOutput();
    }

    // The page's pixels in `area`, one per printer pixel, not antialiased.
    QImage render(const QRect &area)
    {
        const QString base = dir.filePath("page");
        run("pdftoppm", {"-r", "720", "-aa", "no", "-aaVector", "no", "-x", QString::number(area.x()), "-y",
                         QString::number(area.y()), "-W", QString::number(area.width()), "-H",
                         QString::number(area.height()), "-singlefile", pdf, base});
        QImage img(base + ".ppm");
        EXPECT_EQ(img.size(), area.size());
        return img.convertToFormat(QImage::Format_RGB32);
    }

    std::vector<TWord> words()
    {
        const QString out = QString::fromUtf8(run("pdftotext", {"-bbox", pdf, "-"}));
        static const QRegularExpression re(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        std::vector<TWord> found;
        for (auto m = re.globalMatch(out); m.hasNext();) {
            const auto w = m.next();
            // Points to printer pixels: 720 / 72.
            found.push_back({w.captured(5), w.captured(1).toDouble() * 10, w.captured(2).toDouble() * 10,
                             w.captured(3).toDouble() * 10, w.captured(4).toDouble() * 10});
        }
        return found;
    }

    // The words on the line whose text starts at y (within 3 pixels of the
    // cell's top, which lies above the words' boxes), joined by one blank.
    static QString lineAt(const std::vector<TWord> &ws, double top, double height)
    {
        QStringList line;
        for (const TWord &w : ws)
            if (w.yMin >= top - 3 && w.yMax <= top + height + 3)
                line << w.text;
        return line.join(' ');
    }

    static const TWord *word(const std::vector<TWord> &ws, const QString &text, double top = -1)
    {
        for (const TWord &w : ws)
            if (w.text == text && (top < 0 || (w.yMin >= top - 3 && w.yMin <= top + kTextFont)))
                return &w;
        return nullptr;
    }

    static bool isColour(QRgb p, QColor c) { return QColor(p) == c; }

    // How many pixels of `colour` in the rectangle.
    static int count(const QImage &img, const QRect &r, QColor colour)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.rect().contains(x, y) && isColour(img.pixel(x, y), colour);
        return n;
    }

    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
};

const QColor kWhite(255, 255, 255), kBlack(0, 0, 0), kGrey(192, 192, 192), kBlue(0, 0, 255), kRed(255, 0, 0);

TEST_F(PrintedPage, StartWorkspaceInPixels)
{
    print();
    // The plot with a margin of 50 printer pixels; image x = page x - 446.
    const QRect area(kL - 50, kPT - 50, kR - kL + 101, kPB - kPT + 101);
    const QImage img = render(area);
    const auto at = [&](int x, int y) { return img.pixel(x - area.x(), y - area.y()); };
    const auto pageRect = [&](int l, int t, int r, int b) { return QRect(l - area.x(), t - area.y(), r - l, b - t); };

    // A vertical grid line (i = 3, x 793) and a horizontal one (j = 24, y
    // 3774) in a part of the plot no polygon reaches: 5 pixels wide, grey.
    const int gx = kL + 297, gy = kPT + 2380;
    EXPECT_EQ(count(img, pageRect(gx - 6, 3820, gx + 7, 3821), kGrey), 5) << "vertical grid line";
    EXPECT_EQ(count(img, pageRect(700, gy - 6, 701, gy + 7), kGrey), 5) << "horizontal grid line";
    EXPECT_TRUE(isColour(at(gx, 3820), kGrey));
    EXPECT_TRUE(isColour(at(gx - 4, 3820), kWhite));
    EXPECT_TRUE(isColour(at(gx + 4, 3820), kWhite));

    // The frame: black, 5 wide, centred on its bounds, corners closed.
    for (const auto &[name, x, y] : {std::tuple{"left", kL, 3000}, std::tuple{"right", kR, 3000}}) {
        EXPECT_EQ(count(img, pageRect(x - 6, y, x + 7, y + 1), kBlack), 5) << name;
        EXPECT_TRUE(isColour(at(x, y), kBlack)) << name;
    }
    for (const auto &[name, x, y] : {std::tuple{"top", 700, kPT}, std::tuple{"bottom", 700, kPB}}) {
        EXPECT_EQ(count(img, pageRect(x, y - 6, x + 1, y + 7), kBlack), 5) << name;
        EXPECT_TRUE(isColour(at(x, y), kBlack)) << name;
    }
    EXPECT_TRUE(isColour(at(kL - 2, kPT - 2), kBlack)) << "outer corner of the frame";
    EXPECT_TRUE(isColour(at(kR + 2, kPB + 2), kBlack)) << "outer corner of the frame";
    EXPECT_TRUE(isColour(at(kL - 4, kPT - 4), kWhite));

    // The bottom edges of A and B: 10 wide, B drawn over A where they meet.
    const QPoint a1 = pageOf(polyA.points[1]), a2 = pageOf(polyA.points[2]);
    const QPoint b1 = pageOf(polyB.points[1]), b2 = pageOf(polyB.points[2]);
    ASSERT_EQ(a1.y(), a2.y());
    const int ey = a1.y();
    EXPECT_EQ(count(img, pageRect(1500, ey - 8, 1501, ey + 9), kBlue), 10) << "A's bottom edge";
    EXPECT_EQ(count(img, pageRect(3500, ey - 8, 3501, ey + 9), kRed), 10) << "B's bottom edge";
    EXPECT_TRUE(isColour(at((b1.x() + a2.x()) / 2, ey), kRed));
    // Lines end at their end point: A's edge from corner 1 rightwards starts
    // at corner 1, its closing edge 3 -> 1 comes from above right.
    EXPECT_TRUE(isColour(at(a1.x() - 3, ey + 3), kWhite)) << "nothing left of corner 1 below the edge";
    EXPECT_TRUE(isColour(at(a1.x() - 3, ey), kGrey)) << "left of corner 1 only the grid line under the edge";
    EXPECT_TRUE(isColour(at(b2.x() + 8, ey), kGrey)) << "right of B's corner 2 only the grid line under the edge";

    // Corner numbers, black, with their top-left at the corner: 1, 2 of both
    // (below the bottom edges) and 3 (at the top corners).
    for (const auto &[name, c] : {std::pair{"A1", a1}, std::pair{"A2", a2}, std::pair{"B1", b1}, std::pair{"B2", b2},
                                   std::pair{"A3", pageOf(polyA.points[3])}, std::pair{"B3", pageOf(polyB.points[3])}}) {
        const int n = count(img, pageRect(c.x() + 2, c.y() + 12, c.x() + 60, c.y() + kTextFont), kBlack);
        EXPECT_GT(n, 300) << name;
    }
}

TEST_F(PrintedPage, StartWorkspaceTexts)
{
    print();
    const std::vector<TWord> ws = words();
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    EXPECT_EQ(str(lineAt(ws, kT, kHeadingFont)), "Velmora Areolith");
    EXPECT_EQ(str(lineAt(ws, kDateY, kTextFont)), str("date : " + date));
    EXPECT_EQ(str(lineAt(ws, kScaleY, kTextFont)), "scale = 1.000");
    EXPECT_EQ(str(lineAt(ws, kViewY, kTextFont)), "LeftBottom = (0.000 , 0.000) RightTop = (40.000 , 25.000)");
    EXPECT_EQ(str(lineAt(ws, kResultsY, kTextFont)), "A-area = B-area = Overlap-area =");

    // The blanks, from the words' positions: two between the heading's
    // words, three after each empty result.
    TPageCanvas measure(&form->PrintDialog1.Printer());
    measure.setFontHeight(kHeadingFont);
    const TWord *velmora = word(ws, "Velmora"), *areolith = word(ws, "Areolith");
    ASSERT_TRUE(velmora && areolith);
    EXPECT_NEAR(velmora->xMin, kL, 2);
    EXPECT_NEAR(areolith->xMin - velmora->xMin, measure.textWidth("Velmora  "), 2);
    measure.setFontHeight(kTextFont);
    const TWord *barea = word(ws, "B-area", kResultsY), *ovarea = word(ws, "Overlap-area", kResultsY);
    ASSERT_TRUE(barea && ovarea);
    EXPECT_NEAR(barea->xMin, kL + measure.textWidth("A-area =    "), 2);
    EXPECT_NEAR(ovarea->xMin, kL + measure.textWidth("A-area =    B-area =    "), 2);

    // Heights: the heading's cell is 124 pixels, the others 89.
    EXPECT_NEAR(velmora->yMax - velmora->yMin, kHeadingFont, 4);
    EXPECT_NEAR(barea->yMax - barea->yMin, kTextFont, 4);

    // The tables of the triangles: title line, empty line, three rows.
    EXPECT_EQ(str(lineAt(ws, kLT, kTextFont)), "APoints x y BPoints x y");
    EXPECT_EQ(str(lineAt(ws, kLT + kTextFont, kTextFont)), "");
    EXPECT_EQ(str(lineAt(ws, kLT + 2 * kTextFont, kTextFont)), "1. 5.340 8.000 1. 17.340 8.000");
    EXPECT_EQ(str(lineAt(ws, kLT + 4 * kTextFont, kTextFont)), "3. 14.000 23.000 3. 26.000 23.000");
    EXPECT_EQ(str(lineAt(ws, kLT + 5 * kTextFont, kTextFont)), "");
}

TEST_F(PrintedPage, TwelveGonsWithTheirOverlap)
{
    twelveGonsCalculated();
    print();

    // Texts: the results as the fields show them, both tables of 12 rows.
    const std::vector<TWord> ws = words();
    EXPECT_EQ(str(lineAt(ws, kResultsY, kTextFont)),
              "A-area = " + text(form->Atext) + " B-area = " + text(form->Btext) + " Overlap-area = "
                  + text(form->OVtext));
    EXPECT_FALSE(form->OVtext->text().isEmpty());
    EXPECT_EQ(str(lineAt(ws, kLT, kTextFont)), "APoints x y BPoints x y");
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE(k);
        const std::string n = std::to_string(k) + ". ";
        EXPECT_EQ(str(lineAt(ws, kLT + (k + 1) * kTextFont, kTextFont)),
                  n + rt::format3(polyA.points[k].x) + " " + rt::format3(polyA.points[k].y) + " " + n
                      + rt::format3(polyB.points[k].x) + " " + rt::format3(polyB.points[k].y));
        // Right-aligned: numbers end at the table's left edge, coordinates
        // at 496 and 992 pixels right of it.
        const TWord *num = word(ws, QString::number(k) + ".", kLT + (k + 1) * kTextFont);
        const TWord *x = word(ws, QString::fromStdString(rt::format3(polyA.points[k].x)), kLT + (k + 1) * kTextFont);
        ASSERT_TRUE(num && x);
        EXPECT_NEAR(num->xMax, kL, 3);
        EXPECT_NEAR(x->xMax, kL + 496, 3);
    }
    EXPECT_EQ(str(lineAt(ws, kLT + 14 * kTextFont, kTextFont)), "") << "14 lines";

    // Pixels: a 28 x 28 black square on every overlap corner.
    const QRect area(kL - 50, kPT - 50, kR - kL + 101, kPB - kPT + 101);
    const QImage img = render(area);
    for (int k = 1; k <= overlapPoly.count; ++k) {
        SCOPED_TRACE(k);
        const QPoint c = pageOf(overlapPoly.points[k]) - area.topLeft();
        EXPECT_EQ(count(img, QRect(c.x() - 14, c.y() - 14, 28, 28), kBlack), 28 * 28);
        EXPECT_LT(count(img, QRect(c.x() - 15, c.y() - 15, 30, 30), kBlack), 30 * 30) << "no larger";
    }
    // Both polygons: the leftmost edge of A, the rightmost of B.
    const QPoint a = (pageOf(polyA.points[4]) + pageOf(polyA.points[5])) / 2 - area.topLeft();
    EXPECT_TRUE(isColour(img.pixel(a), kBlue));
    const QPoint b = (pageOf(polyB.points[10]) + pageOf(polyB.points[11])) / 2 - area.topLeft();
    EXPECT_TRUE(isColour(img.pixel(b), kRed));
}

TEST_F(PrintedPage, NoOverlapMarksWithoutAValidOverlap)
{
    twelveGonsCalculated();
    overlapValid = false; // as after entering a list
    print();
    const QRect area(kL - 50, kPT - 50, kR - kL + 101, kPB - kPT + 101);
    const QImage img = render(area);
    for (int k = 1; k <= overlapPoly.count; ++k) {
        const QPoint c = pageOf(overlapPoly.points[k]) - area.topLeft();
        EXPECT_LT(count(img, QRect(c.x() - 14, c.y() - 14, 28, 28), kBlack), 28 * 28 / 2) << k;
    }
}

TEST_F(PrintedPage, EdgesClippedAtTheFrame)
{
    LeftBottom.x += 10;
    RightTop.x += 10;
    showExtent();
    redrawPlot();
    print();
    const QRect area(0, kPT - 50, kR + 51, kPB - kPT + 101);
    const QImage img = render(area);
    const auto at = [&](int x, int y) { return img.pixel(x - area.x(), y - area.y()); };
    const QPoint c1 = pageOf(polyA.points[1]), c2 = pageOf(polyA.points[2]);
    ASSERT_LT(c1.x(), kL - 100);
    // The bottom edge 1 -> 2 is drawn from the frame on, nothing left of it.
    const int ey = c2.y();
    EXPECT_TRUE(isColour(at(kL + 20, ey), kBlue));
    EXPECT_TRUE(isColour(at(kL - 4, ey), kWhite));
    EXPECT_EQ(count(img, QRect(0, ey - area.y() - 8, kL - 3, 17), kBlue), 0) << "left of the frame";
    // The edge 3 -> 1 stops at the frame too: no blue left of it anywhere.
    EXPECT_EQ(count(img, QRect(0, 0, kL - 6, img.height()), kBlue), 0);
    // Corner 1 outside: no number; corner 2 numbered.
    EXPECT_EQ(count(img, QRect(0, 0, kL - 10, img.height()), kBlack), 0);
    EXPECT_GT(count(img, QRect(c2.x() + 2 - area.x(), ey + 12 - area.y(), 58, kTextFont - 12), kBlack), 300);
}

// ---------------------------------------------------------------------------
// What printing leaves

struct TState {
    QByteArray polyA, polyB, overlap;
    bool AshapeOK, BshapeOK, overlapValid;
    double scale;
    TPolyPoint RightTop, LeftBottom;
    const TPolygon *editPoly;
    TMainCmd mainCmd;
    QString lastMsg;
    int lastMsgKind;
    QStringList texts;
    QImage plot;
    QString caption;

    static TState now(const TForm1 &form)
    {
        TState s{};
        s.polyA = QByteArray(reinterpret_cast<const char *>(&::polyA), sizeof(TPolygon));
        s.polyB = QByteArray(reinterpret_cast<const char *>(&::polyB), sizeof(TPolygon));
        s.overlap = QByteArray(reinterpret_cast<const char *>(&overlapPoly), sizeof(TOverlapPoly));
        s.AshapeOK = ::AshapeOK;
        s.BshapeOK = ::BshapeOK;
        s.overlapValid = ::overlapValid;
        s.scale = ::scale;
        s.RightTop = ::RightTop;
        s.LeftBottom = ::LeftBottom;
        s.editPoly = ::editPoly;
        s.mainCmd = ::mainCmd;
        s.lastMsg = ::lastMsg;
        s.lastMsgKind = ::lastMsgKind;
        for (const QLabel *l : {form.msgbox, form.Atext, form.Btext, form.OVtext, form.proctext, form.xtoptext,
                                form.ytoptext, form.xbottext, form.ybottext, form.mouseXtext, form.mouseYtext})
            s.texts << l->text();
        for (int i = 1; i <= 24; ++i)
            s.texts << form.coordEdits[i]->text();
        for (const QComboBox *c : {form.AanglesSelect, form.Banglesselect, form.scalebox})
            s.texts << c->currentText();
        s.plot = plotBitmap;
        s.caption = form.windowTitle();
        return s;
    }
    bool operator==(const TState &o) const
    {
        return polyA == o.polyA && polyB == o.polyB && overlap == o.overlap && AshapeOK == o.AshapeOK
            && BshapeOK == o.BshapeOK && overlapValid == o.overlapValid && scale == o.scale
            && std::memcmp(&RightTop, &o.RightTop, sizeof RightTop) == 0
            && std::memcmp(&LeftBottom, &o.LeftBottom, sizeof LeftBottom) == 0 && editPoly == o.editPoly
            && mainCmd == o.mainCmd && lastMsg == o.lastMsg && lastMsgKind == o.lastMsgKind && texts == o.texts
            && plot == o.plot && caption == o.caption;
    }
};

TEST_F(PrintedPage, PrintingChangesNothing)
{
    twelveGonsCalculated();
    showMsg(mkError, "wrong shape");
    const TState before = TState::now(*form);
    guarded([&] { form->printReport(); });
    EXPECT_TRUE(answers.errorTexts.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(pdf));
    EXPECT_TRUE(TState::now(*form) == before);
    EXPECT_EQ(form->PrintDialog1.Printer().outputFileName(), pdf);
    EXPECT_EQ(form->PrintDialog1.Printer().width(), kW);
}

TEST_F(PrintedPage, CancelPrintsAndShowsNothing)
{
    answers.printAnswer = false;
    showMsg(mkInfo, "kept");
    const TState before = TState::now(*form);
    guarded([&] { form->printReport(); });
    EXPECT_TRUE(answers.errorTexts.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(TState::now(*form) == before);
}

TEST_F(PrintedPage, RangeErrorLeavesNoPage)
{
    const struct {
        const char *name;
        TPolyPoint corner;
        const char *error;
    } cases[] = {
        {"page position beyond 32 bits", {1e8, 8}, rt::kRangeCheck},
        {"plot position beyond 32 bits", {20, 1e9}, rt::kRangeCheck},
        {"plot position beyond 64 bits", {1e20, 8}, rt::kInvalidOp},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form->PrintDialog1.Printer().setOutputFileName(pdf);
        QFile::remove(pdf);
        const TPolyPoint kept = polyB.points[2];
        polyB.points[2] = c.corner;
        const TState before = TState::now(*form);
        answers.errorTexts.clear();
        clickCommand(mcPrint);
        EXPECT_EQ(answers.errorTexts, QStringList{c.error}) << c.name << ": one error box";
        EXPECT_FALSE(QFileInfo::exists(pdf)) << c.name;
        TState after = TState::now(*form);
        after.mainCmd = before.mainCmd; // the dispatch records the pressed button
        after.texts[0] = before.texts[0], after.lastMsg = before.lastMsg, after.lastMsgKind = before.lastMsgKind;
        EXPECT_TRUE(after == before) << c.name;
        polyB.points[2] = kept;
        move(form->PaintBox1, {400, 300}); // off the grid: the button comes up
    }

    // A file of that name stays as it was.
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    polyB.points[2] = {1e8, 8};
    answers.errorTexts.clear();
    guarded([&] { form->printReport(); });
    EXPECT_EQ(answers.errorTexts, QStringList{rt::kRangeCheck});
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old contents"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"report.pdf"}) << "no other file either";
}

TEST_F(PrintedPage, AFileThatCannotBeCreated)
{
    const QString name = dir.filePath("missing/report.pdf");
    form->PrintDialog1.Printer().setOutputFileName(name);
    guarded([&] { form->printReport(); });
    ASSERT_EQ(answers.errorTexts.size(), 1);
    EXPECT_TRUE(answers.errorTexts[0].startsWith("Cannot create file")) << str(answers.errorTexts[0]);
    EXPECT_TRUE(answers.errorTexts[0].contains(name));
    EXPECT_FALSE(QFileInfo::exists(name));
}

} // namespace
