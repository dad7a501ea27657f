// The workspace on its own: the mapping, the regular polygons and the resets,
// the plot's pixels, the coordinate editor and the status line, with plain
// Qt controls standing in for the main window's.
#include "paintBox.h"
#include "paramUnit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Tests the workspace's globals and functions directly: world-to-pixel mapping and its rounding,
// the scale list, the regular-polygon builders, the pixels of the plot bitmap and the marks drawn
// over it, parsing and applying the coordinate fields, and the status line's colours and memory.
// The Workspace fixture creates every control the code reads through the shared `ui` record, then
// calls createBitmaps and resetAll. Each test therefore starts from the 40-by-25 view at scale 1,
// with A and B as triangles. Tests change globals such as scale, LeftBottom, RightTop, polyA and
// polyB by hand, then call redrawPlot, applyScale or applyEdits and inspect labels, fields or
// pixels.
const QRgb kBackground = qRgb(255, 255, 240);
const QRgb kFineGrid = qRgb(240, 240, 255);
const QRgb kScaleLine = qRgb(224, 224, 255);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kPaleBlue = qRgb(192, 192, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kPaleRed = qRgb(255, 192, 192);
const QRgb kMagenta = qRgb(255, 0, 255);

// QColor::name gives the "#rrggbb" form, so a failed colour comparison prints two readable names
// instead of two integers.
std::string hex(QRgb c) { return QColor(c).name().toStdString(); }
std::string at(const QImage &img, int x, int y) { return hex(img.pixel(x, y)); }
std::string text(const QLabel *l) { return l->text().toStdString(); }

// Corners are stored from index 1 upward, the same numbering the tests below loop over, and count
// is the number of corners given; zero-initialising first leaves index 0 and every unused slot at
// zero.
TPolygon makePolygon(std::initializer_list<TPolyPoint> pts)
{
    TPolygon p{};
    int k = 0;
    for (const TPolyPoint &q : pts)
        p.points[++k] = q;
    p.count = static_cast<std::uint8_t>(k);
    return p;
}

// The controls the workspace reads and writes, in a plain window, registered
// in `ui`, then the start-up sequence: bitmaps, then resetAll.
class Workspace : public ::testing::Test {
protected:
    // Both corner-count lists start at "3", so index n - 3 means n corners, and index 3 of the
    // scale list is "1"; the tests rely on these positions. Fields 1 to 24 hold x and y of up to
    // twelve corners, two fields per corner.
    void SetUp() override
    {
        const QStringList counts = {"3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
        ui.AanglesSelect = make<QComboBox>();
        ui.AanglesSelect->addItems(counts);
        ui.Banglesselect = make<QComboBox>();
        ui.Banglesselect->addItems(counts);
        ui.scalebox = make<QComboBox>();
        ui.scalebox->addItems({"0.1", "0.2", "0.5", "1", "2", "5", "10"});
        for (QLabel **l : {&ui.xtoptext, &ui.ytoptext, &ui.xbottext, &ui.ybottext, &ui.msgbox, &ui.mouseXtext,
                           &ui.mouseYtext})
            *l = make<QLabel>();
        auto *a = make<QToolButton>();
        auto *b = make<QToolButton>();
        // QButtonGroup is exclusive by default, so checking one button unchecks the other, which
        // the StartState and switching tests observe.
        auto *group = new QButtonGroup(&window);
        for (QToolButton *t : {a, b}) {
            t->setCheckable(true);
            group->addButton(t);
        }
        ui.AtextBtn = a;
        ui.BtextBtn = b;
        ui.PaintBox1 = make<TPaintBox>();
        for (int i = 1; i <= 24; ++i)
            ui.coordEdits[i] = make<QLineEdit>();
        window.show();
        createBitmaps();
        resetAll();
        // Clearing the message record after start-up means each test sees only the messages its
        // own calls produce.
        lastMsg.clear();
        lastMsgKind = mkInfo;
    }

    // Every control is a child of window, which is destroyed after TearDown; resetting the shared
    // `ui` keeps no pointers to those widgets for the next test, and freeBitmaps pairs with
    // createBitmaps in SetUp.
    void TearDown() override
    {
        freeBitmaps();
        ui = TWorkspaceControls{};
    }

    template <typename W>
    W *make()
    {
        // Parenting to window hands ownership to it, so no test deletes a control itself.
        return new W(&window);
    }

    // Chooses item `index` of a list as the program does (no user event).
    static void select(QComboBox *box, int index) { box->setCurrentIndex(index); }

    // Collects the texts of the fields that are not explicitly hidden, in field order, so a
    // triangle yields six strings: x and y of corner 1, then corner 2, then corner 3.
    static std::vector<std::string> editorTexts()
    {
        std::vector<std::string> out;
        for (int i = 1; i <= 24; ++i)
            if (!ui.coordEdits[i]->isHidden())
                out.push_back(ui.coordEdits[i]->text().toStdString());
        return out;
    }

    QWidget window;
};

// ---------------------------------------------------------------------------
// Start state and mapping

TEST_F(Workspace, StartState)
{
    // The view spans 40 by 25 world units from the origin at scale 1, and the four labels show its
    // corners with three decimals.
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(text(ui.xtoptext), "40.000");
    EXPECT_EQ(text(ui.ytoptext), "25.000");
    EXPECT_EQ(text(ui.xbottext), "0.000");
    EXPECT_EQ(text(ui.ybottext), "0.000");
    EXPECT_TRUE(AshapeOK);
    EXPECT_TRUE(BshapeOK);
    EXPECT_EQ(editPoly, &polyA);
    EXPECT_TRUE(ui.AtextBtn->isChecked());
    EXPECT_FALSE(ui.BtextBtn->isChecked());
    // A is a triangle around (14, 13) with radius 10: its bottom corners sit at y = 13 - 5 = 8 and
    // x = 14 ∓ 8.660, and its top corner at y = 23.
    EXPECT_EQ(editorTexts(), (std::vector<std::string>{"5.340", "8.000", "22.660", "8.000", "14.000", "23.000"}));
    // Only the six fields of A's three corners are in use; the other eighteen are hidden.
    for (int i = 7; i <= 24; ++i)
        EXPECT_TRUE(ui.coordEdits[i]->isHidden()) << "field " << i;

    const auto shown = [](const TPolygon &p) {
        std::vector<std::string> out;
        for (int k = 1; k <= p.count; ++k)
            out.push_back(rt::format3(p.points[k].x) + "," + rt::format3(p.points[k].y));
        return out;
    };
    EXPECT_EQ(shown(polyA), (std::vector<std::string>{"5.340,8.000", "22.660,8.000", "14.000,23.000"}));
    // B is the same triangle moved 12 units right, centred on (26, 13).
    EXPECT_EQ(shown(polyB), (std::vector<std::string>{"17.340,8.000", "34.660,8.000", "26.000,23.000"}));
    // The single-precision radius and angles leave the bottom edge slightly off 8.
    EXPECT_NE(polyA.points[1].y, 8.0);
    EXPECT_NEAR(polyA.points[1].y, 7.9999996, 1e-6);
    // Corner 2 lies just above 8, so the bottom edge is level only to within about 1e-6.
    EXPECT_NEAR(polyA.points[2].y, 8.0000009, 1e-6);
}

TEST_F(Workspace, MappingCases)
{
    // At scale 1 one world unit is 20 pixels, and rows count down from 500 at the bottom; each row
    // sets a view and expects one column for worldX and one row for worldY.
    struct Row {
        const char *name;
        double scaleValue;
        TPolyPoint leftBottom;
        double worldX;
        std::int32_t column;
        double worldY;
        std::int32_t row;
    };
    // Fractions of a pixel are written as n / 20 so these rows pin down the rounding. Half a pixel
    // right gives column 1. 0.4 of a pixel up stays on row 500, while 0.6 up gives 499. -0.7 and
    // -1.6 pixels give 0 and -1, each one nearer zero than the nearest whole pixel.
    const Row rows[] = {
        {"left edge and bottom", 1, {0, 0}, 0, 0, 0, 500},
        {"right edge and top", 1, {0, 0}, 40, 800, 25, 0},
        {"centre of A", 1, {0, 0}, 14, 280, 13, 240},
        {"-0.7 pixels leans to 0", 1, {0, 0}, -0.7 / 20, 0, 25 + 0.7 / 20, 0},
        {"-1.6 pixels gives -1", 1, {0, 0}, -1.6 / 20, -1, 25 + 1.6 / 20, -1},
        {"half a pixel rounds up", 1, {0, 0}, 0.5 / 20, 1, 0.4 / 20, 500},
        {"0.6 pixels up rounds to 499", 1, {0, 0}, 0.4 / 20, 0, 0.6 / 20, 499},
        {"beyond the plot", 1, {0, 0}, 80, 1600, -25, 1000},
        {"scale 0.1", 0.1, {0, 0}, 4, 800, 2.5, 0},
        {"scale 10, panned", 10, {-100, 50}, 300, 800, 300, 0},
    };
    // At scale 0.1 a unit is 200 pixels, so x = 4 lands on column 800. At scale 10 with the view
    // at (-100, 50), x = 300 gives (300 + 100) * 2 = 800, and y = 300 gives row 500 - (300 - 50) *
    // 2 = 0.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        scale = r.scaleValue;
        LeftBottom = r.leftBottom;
        // RightTop follows the 40-by-25 view at the row's scale, the relation applyScale also
        // produces.
        RightTop = {LeftBottom.x + 40 * scale, LeftBottom.y + 25 * scale};
        EXPECT_EQ(worldToPixelX(r.worldX), r.column);
        EXPECT_EQ(worldToPixelY(r.worldY), r.row);
    }
    // resetAll restores the start view, where whole pixels map back to exact world values; for
    // example, column 280 is 280 / 20 = 14.
    resetAll();
    EXPECT_EQ(pixelToWorldX(280), 14.0);
    EXPECT_EQ(pixelToWorldY(240), 13.0);
    EXPECT_EQ(pixelToWorldX(0), 0.0);
    EXPECT_EQ(pixelToWorldY(500), 0.0);
    EXPECT_EQ(pixelToWorldX(800), 40.0);
    EXPECT_EQ(pixelToWorldY(0), 25.0);
}

TEST_F(Workspace, MappingRoundTripsEveryPixelAtEveryScale)
{
    // Each entry of the scale list, from 0.1 to 10, is applied through the list itself, as the
    // program would do it.
    for (int s = 0; s < ui.scalebox->count(); ++s) {
        select(ui.scalebox, s);
        applyScale();
        SCOPED_TRACE("scale " + ui.scalebox->currentText().toStdString());
        // Left of and above the plot the rounding leans toward zero, one pixel.
        for (int px = -50; px <= 850; ++px)
            ASSERT_EQ(worldToPixelX(pixelToWorldX(px)), px < 0 ? px + 1 : px) << px;
        // Rows follow the same rule; row -3, for example, is expected back as -2.
        for (int py = -50; py <= 550; ++py)
            ASSERT_EQ(worldToPixelY(pixelToWorldY(py)), py < 0 ? py + 1 : py) << py;
    }
}

TEST_F(Workspace, UnmappablePositionsAreCheckedErrors)
{
    // The checked conversion refuses them; drawing and hit-testing ask first.
    EXPECT_THROW(worldToPixelX(1e20), TRunError);
    // The limit holds on the negative side too. In the next case, 2e8 units at 20 pixels each are
    // 4e9 pixels, beyond the 32-bit range of about ±2.1e9.
    EXPECT_THROW(worldToPixelY(-1e20), TRunError);
    EXPECT_THROW(worldToPixelX(2e8), TRunError); // fits 64 bits, not 32
    QPoint p;
    // A failed conversion shows as a false return, for either coordinate.
    EXPECT_FALSE(pixelOfPoint({1e20, 10}, p));
    EXPECT_FALSE(pixelOfPoint({10, 1e20}, p));
    EXPECT_TRUE(pixelOfPoint({10, 10}, p));
    // (10, 10) is 200 pixels right of and 200 up from the bottom-left corner, so it lands on row
    // 500 - 200 = 300.
    EXPECT_EQ(p, QPoint(200, 300));
}

// ---------------------------------------------------------------------------
// Scale, regular polygons, resets

TEST_F(Workspace, ScaleBoxPutsTheViewBackToTheOrigin)
{
    struct Row {
        int index;
        const char *top[2];
    };
    // The top labels show 40 and 25 times the chosen scale; for example, index 2, scale 0.5, gives
    // 20 and 12.5.
    const Row rows[] = {{0, {"4.000", "2.500"}}, {1, {"8.000", "5.000"}}, {2, {"20.000", "12.500"}},
                        {3, {"40.000", "25.000"}}, {4, {"80.000", "50.000"}}, {5, {"200.000", "125.000"}},
                        {6, {"400.000", "250.000"}}};
    // Byte copies of both polygons, compared with memcmp, show that a scale change moves the view
    // but not a single corner.
    const TPolygon a = polyA, b = polyB;
    for (const Row &r : rows) {
        SCOPED_TRACE(ui.scalebox->itemText(r.index).toStdString());
        // Panning before each choice shows that applyScale puts LeftBottom back at the origin
        // rather than keeping the pan.
        LeftBottom = {7, -3}; // panned away
        select(ui.scalebox, r.index);
        applyScale();
        EXPECT_EQ(text(ui.xtoptext), r.top[0]);
        EXPECT_EQ(text(ui.ytoptext), r.top[1]);
        EXPECT_EQ(text(ui.xbottext), "0.000");
        EXPECT_EQ(text(ui.ybottext), "0.000");
        EXPECT_EQ(LeftBottom.x, 0.0);
        EXPECT_EQ(LeftBottom.y, 0.0);
        EXPECT_EQ(std::memcmp(&a, &polyA, sizeof a), 0) << "A unchanged";
        EXPECT_EQ(std::memcmp(&b, &polyB, sizeof b), 0) << "B unchanged";
    }
    select(ui.scalebox, 0);
    applyScale();
    EXPECT_EQ(RightTop.x, 4.0);
    EXPECT_EQ(RightTop.y, 2.5);
}

TEST_F(Workspace, RegularPolygonsForEveryCornerCount)
{
    for (int n = 3; n <= 12; ++n) {
        SCOPED_TRACE("n = " + std::to_string(n));
        // Index n - 3 picks n corners because both lists start at 3.
        select(ui.AanglesSelect, n - 3);
        select(ui.Banglesselect, n - 3);
        // Clearing both flags first shows that the builders set them again.
        AshapeOK = BshapeOK = false;
        makeRegularA();
        makeRegularB();
        EXPECT_TRUE(AshapeOK);
        EXPECT_TRUE(BshapeOK);
        for (const TPolygon *p : {&polyA, &polyB}) {
            // A is built around (14, 13) and B around (26, 13), each with radius 10 at the start
            // view.
            const double cx = p == &polyA ? 14 : 26;
            ASSERT_EQ(p->count, n);
            EXPECT_TRUE(CheckShape(*p));
            double signedArea = 0;
            for (int k = 1; k <= n; ++k) {
                // k % n + 1 is the next corner, wrapping corner n back to corner 1, so the
                // shoelace sum covers every edge; a positive sum means the corners run
                // counter-clockwise.
                const TPolyPoint &c = p->points[k], &d = p->points[k % n + 1];
                signedArea += c.x * d.y - d.x * c.y;
                EXPECT_NEAR(std::hypot(c.x - cx, c.y - 13), 10, 1e-5) << "corner " << k;
            }
            EXPECT_GT(signedArea, 0) << "counter-clockwise";
            // Corner 1 at the lower left, the edge 1-2 level at the bottom.
            EXPECT_NEAR(p->points[1].y, p->points[2].y, 2e-6);
            EXPECT_LT(p->points[1].x, p->points[2].x);
            // Every other corner lies clearly above the bottom edge, so corners 1 and 2 are the
            // lowest.
            for (int k = 3; k <= n; ++k)
                EXPECT_GT(p->points[k].y, p->points[1].y + 1e-3);
        }
    }
}

TEST_F(Workspace, FourCornersGiveTheAxisParallelSquare)
{
    // Index 1 means four corners. With radius 10 the half side is 10 / √2 ≈ 7.071, so x = 14 ∓
    // 7.071 and y = 13 ∓ 7.071, listed counter-clockwise from the lower left.
    select(ui.AanglesSelect, 1);
    makeRegularA();
    selectEditA();
    EXPECT_EQ(editorTexts(), (std::vector<std::string>{"6.929", "5.929", "21.071", "5.929", "21.071", "20.071",
                                                       "6.929", "20.071"}));
}

TEST_F(Workspace, ResetAAfterZoomAndPanUsesTheCurrentView)
{
    // At scale 2 a pixel is 0.1 world units.
    select(ui.scalebox, 4); // scale 2
    applyScale();
    LeftBottom = {13.5, -7.25};
    RightTop = {LeftBottom.x + 80, LeftBottom.y + 50};
    makeRegularA();
    // The centre is the world point under pixel (280, 240): x = 13.5 + 280 * 0.1 = 41.5. The
    // radius grows with the scale to 20.
    const double cx = pixelToWorldX(280), cy = pixelToWorldY(240);
    EXPECT_EQ(cx, 13.5 + 28);
    for (int k = 1; k <= polyA.count; ++k)
        EXPECT_NEAR(std::hypot(polyA.points[k].x - cx, polyA.points[k].y - cy), 20, 1e-5) << "corner " << k;
}

TEST_F(Workspace, ResetAllRestoresEverything)
{
    // Every setting resetAll covers is moved away first: both lists, the scale, the pan, a corner,
    // both flags and the edited polygon.
    select(ui.AanglesSelect, 5);
    select(ui.Banglesselect, 9);
    select(ui.scalebox, 6);
    applyScale();
    LeftBottom = {3, 4};
    polyA.points[1] = {100, 100};
    AshapeOK = BshapeOK = false;
    selectEditB();
    resetAll();
    EXPECT_EQ(ui.AanglesSelect->currentText(), "3");
    EXPECT_EQ(ui.Banglesselect->currentText(), "3");
    EXPECT_EQ(ui.scalebox->currentText(), "1");
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(LeftBottom.x, 0.0);
    EXPECT_EQ(RightTop.x, 40.0);
    EXPECT_EQ(RightTop.y, 25.0);
    EXPECT_TRUE(AshapeOK && BshapeOK);
    EXPECT_EQ(editPoly, &polyA);
    EXPECT_TRUE(ui.AtextBtn->isChecked());
    EXPECT_EQ(rt::format3(polyA.points[1].x), "5.340");
}

// ---------------------------------------------------------------------------
// Plot pixels

// Columns of a row that carry `colour`.
std::vector<int> columnsOf(const QImage &img, int y, QRgb colour)
{
    std::vector<int> out;
    // Only exact colour matches count, and the columns come out in ascending order.
    for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) == colour)
            out.push_back(x);
    return out;
}

// Same as columnsOf but down one column, giving the matching rows from top to bottom.
std::vector<int> rowsOf(const QImage &img, int x, QRgb colour)
{
    std::vector<int> out;
    for (int y = 0; y < img.height(); ++y)
        if (img.pixel(x, y) == colour)
            out.push_back(y);
    return out;
}

TEST_F(Workspace, FineGridIsDrawnOnceOnTheBackground)
{
    // The bitmap is one pixel wider and taller than 800 by 500, so the lines on column 800 and row
    // 500 fit inside it.
    ASSERT_EQ(gridBitmap.size(), QSize(801, 501));
    std::vector<int> expected;
    // Fine lines every 20 pixels from 0 to 800 inclusive, 41 in all.
    for (int x = 0; x <= 800; x += 20)
        expected.push_back(x);
    EXPECT_EQ(columnsOf(gridBitmap, 10, kFineGrid), expected);
    std::vector<int> expectedRows;
    for (int y = 0; y <= 500; y += 20)
        expectedRows.push_back(y);
    EXPECT_EQ(rowsOf(gridBitmap, 10, kFineGrid), expectedRows);
    // Column 10 and row 10 fall between grid lines, so these sample lines otherwise pass through
    // background.
    EXPECT_EQ(at(gridBitmap, 10, 10), hex(kBackground));
    EXPECT_EQ(at(gridBitmap, 800, 500), hex(kFineGrid));
}

// Scale lines are 2 pixels wide: the pen straddles the grid line, covering
// the column (row) before it and the line itself.
std::vector<int> scaleColumns(const QImage &img) { return columnsOf(img, 30, kScaleLine); }

TEST_F(Workspace, ScaleLinesFollowTheViewsOffset)
{
    // Each expected line c becomes columns c - 1 and c; the -1 is dropped for c = 0 because it
    // lies outside the image.
    const auto lines = [](std::initializer_list<int> at) {
        std::vector<int> out;
        for (int c : at) {
            if (c > 0)
                out.push_back(c - 1);
            out.push_back(c);
        }
        return out;
    };
    struct Row {
        const char *name;
        int scaleIndex;
        double offsetX; // LeftBottom.x in units of scale
        std::vector<int> columns;
    };
    // Scale lines lie 100 pixels apart and only on columns of the fixed fine grid. Offsets of 0.05
    // and 0.2 (1 and 4 pixels) keep them at 0, 100, …. An offset of 0.8 (16 pixels) expects them
    // at 80, 180, …, and 0.3 and 0.7 (6 and 14 pixels) expect none. An offset of -1 (20 pixels the
    // other way) puts them at 20, 120, ….
    const Row rows[] = {
        {"start view", 3, 0, lines({0, 100, 200, 300, 400, 500, 600, 700, 800})},
        {"scale 0.1", 0, 0, lines({0, 100, 200, 300, 400, 500, 600, 700, 800})},
        {"scale 10", 6, 0, lines({0, 100, 200, 300, 400, 500, 600, 700, 800})},
        {"one pixel right", 3, 0.05, lines({0, 100, 200, 300, 400, 500, 600, 700, 800})},
        {"offset 0.2", 3, 0.2, lines({0, 100, 200, 300, 400, 500, 600, 700, 800})},
        {"offset 0.3: none", 3, 0.3, {}},
        {"offset 0.7: none", 3, 0.7, {}},
        {"offset 0.8: one grid line left", 3, 0.8, lines({80, 180, 280, 380, 480, 580, 680, 780})},
        {"a whole step left", 3, -1, lines({20, 120, 220, 320, 420, 520, 620, 720})},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        select(ui.scalebox, r.scaleIndex);
        applyScale();
        // Multiplying by scale makes an offset the same number of pixels at every scale; at scale
        // 1, 0.05 units is one pixel.
        LeftBottom.x = r.offsetX * scale;
        RightTop.x = LeftBottom.x + 40 * scale;
        LeftBottom.y = 0;
        RightTop.y = 25 * scale;
        // No polygon in the way of row 30.
        polyA = polyB = makePolygon({{-1e6, -1e6}, {-1e6 + 1, -1e6}, {-1e6, -1e6 + 1}});
        redrawPlot();
        // Row 30 is clear of fine-grid rows 20 and 40 and of the horizontal scale lines, so only
        // vertical scale lines carry that colour there.
        EXPECT_EQ(scaleColumns(plotBitmap), r.columns);
    }
}

TEST_F(Workspace, FirstPlotAfterStart)
{
    const QImage &img = plotBitmap;
    ASSERT_EQ(img.size(), QSize(801, 501));
    EXPECT_EQ(at(img, 10, 10), hex(kBackground));
    // Column 20 and row 20 are fine-grid lines, and they stay visible on the first plot.
    EXPECT_EQ(at(img, 20, 10), hex(kFineGrid));
    EXPECT_EQ(at(img, 10, 20), hex(kFineGrid));
    // Horizontal scale lines at rows 500, 400, ..., 0 (two rows each).
    std::vector<int> expectedRows;
    // Each horizontal scale line covers the row before it and the row itself, except row 0, which
    // has no row before it.
    for (int y : {0, 100, 200, 300, 400, 500}) {
        if (y > 0)
            expectedRows.push_back(y - 1);
        expectedRows.push_back(y);
    }
    EXPECT_EQ(rowsOf(img, 30, kScaleLine), expectedRows);

    // Corner squares: 8 x 8 pixels from (x-4, y-4), in the polygon's colour.
    for (const auto &[poly, colour] : {std::pair{&polyA, kBlue}, std::pair{&polyB, kRed}}) {
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE((poly == &polyA ? "A corner " : "B corner ") + std::to_string(k));
            const int x = worldToPixelX(poly->points[k].x), y = worldToPixelY(poly->points[k].y);
            EXPECT_EQ(at(img, x - 4, y - 4), hex(colour));
            EXPECT_EQ(at(img, x + 3, y + 3), hex(colour));
            EXPECT_EQ(at(img, x - 4, y + 3), hex(colour));
            EXPECT_EQ(at(img, x + 3, y - 4), hex(colour));
        }
    }
    // Right and bottom of a square are excluded: where no outline passes,
    // the pixels beyond it are background or grid.
    const int ax = worldToPixelX(polyA.points[1].x), ay = worldToPixelY(polyA.points[1].y);
    EXPECT_NE(at(img, ax - 5, ay - 4), hex(kBlue)) << "left of A's corner 1";
    EXPECT_NE(at(img, ax - 4, ay + 4), hex(kBlue)) << "below A's corner 1";
    const int bx = worldToPixelX(polyB.points[2].x), by = worldToPixelY(polyB.points[2].y);
    EXPECT_NE(at(img, bx + 4, by - 4), hex(kRed)) << "right of B's corner 2";
    EXPECT_NE(at(img, bx + 3, by + 4), hex(kRed)) << "below B's corner 2";
    const int tx = worldToPixelX(polyB.points[3].x), ty = worldToPixelY(polyB.points[3].y);
    EXPECT_NE(at(img, tx - 4, ty - 5), hex(kRed)) << "above B's corner 3";
    // A's bottom edge at row 340 runs from column 107 to 453 in blue, B's
    // from 347 to 693 in red, drawn over A.
    EXPECT_EQ(worldToPixelY(polyA.points[1].y), 340);
    EXPECT_EQ(at(img, 200, 340), hex(kBlue));
    EXPECT_EQ(at(img, 400, 340), hex(kRed));
    EXPECT_EQ(at(img, 600, 340), hex(kRed));
    // Corner numbers in grey to the right of each corner.
    int grey = 0;
    const int x1 = worldToPixelX(polyA.points[1].x);
    // Searches the box 5 to 15 columns right of the corner and 18 rows down from it for neutral
    // grey pixels darker than 200, which neither polygon colour nor the grid colours produce.
    for (int y = 340; y < 358; ++y)
        for (int x = x1 + 5; x < x1 + 16; ++x) {
            const QColor c = img.pixelColor(x, y);
            grey += c.red() == c.green() && c.green() == c.blue() && c.red() < 200;
        }
    EXPECT_GT(grey, 5) << "the number 1 beside A's corner 1";
}

TEST_F(Workspace, WrongShapesArePale)
{
    struct Row {
        const char *name;
        bool a, b;
        QRgb colourA, colourB;
    };
    // A false flag turns that polygon's corners and outline pale, while the other polygon keeps
    // its full colour.
    const Row rows[] = {{"both valid", true, true, kBlue, kRed},
                        {"A wrong", false, true, kPaleBlue, kRed},
                        {"B wrong", true, false, kBlue, kPaleRed},
                        {"both wrong", false, false, kPaleBlue, kPaleRed}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        AshapeOK = r.a;
        BshapeOK = r.b;
        redrawPlot();
        // The centre pixel of each corner 3's square is checked; the two top corners lie well
        // apart.
        const int ax = worldToPixelX(polyA.points[3].x), ay = worldToPixelY(polyA.points[3].y);
        const int bx = worldToPixelX(polyB.points[3].x), by = worldToPixelY(polyB.points[3].y);
        EXPECT_EQ(at(plotBitmap, ax, ay), hex(r.colourA));
        EXPECT_EQ(at(plotBitmap, bx, by), hex(r.colourB));
        // Column 200 of row 340 lies only on A's bottom edge, since B's edge starts at column 347.
        EXPECT_EQ(at(plotBitmap, 200, 340), hex(r.colourA)) << "outline";
    }
}

TEST_F(Workspace, FarCornersKeepTheDirectionOfTheirEdges)
{
    // Corners whose pixel positions do not fit 32 bits: the visible parts of
    // their edges are drawn where they belong and nothing fails.
    polyA = makePolygon({{10, 10}, {1e20, 2e19}, {1e20, 1e20}});
    polyB = makePolygon({{-1e20, -1e20}, {1e300, -1e300}, {30, 20}});
    ASSERT_NO_THROW(redrawPlot());
    // A row counts as found when any matching pixel in the column lies within one row of it.
    const auto near = [](const std::vector<int> &ys, int y) {
        for (int v : ys)
            if (std::abs(v - y) <= 1)
                return true;
        return false;
    };
    // A's first edge leaves (200, 300) with slope 1/5 upwards, its last one
    // comes in at 45 degrees.
    for (int x : {300, 400, 500})
        EXPECT_TRUE(near(rowsOf(plotBitmap, x, kBlue), 300 - (x - 200) / 5)) << "column " << x;
    // Column 300 on the incoming 45-degree edge expects row 300 - 100 = 200.
    for (int x : {250, 300, 350})
        EXPECT_TRUE(near(rowsOf(plotBitmap, x, kBlue), 300 - (x - 200))) << "column " << x;
    // (10, 10) is pixel (200, 300), so its square starts at (196, 296).
    EXPECT_EQ(at(plotBitmap, 200 - 4, 300 - 4), hex(kBlue)) << "the visible corner's square";
    // B's edge from (30, 20) towards (-1e20, -1e20) runs at 45 degrees.
    for (int x : {500, 400})
        EXPECT_TRUE(near(rowsOf(plotBitmap, x, kRed), 100 + (600 - x))) << "column " << x;
}

TEST_F(Workspace, EdgesBetweenTwoFarCornersCrossTheViewWhereTheyBelong)
{
    // Both ends far outside: the edge's line still has to cross the plot at
    // the right rows, although the ends' pixel positions are huge. The
    // corners are exact doubles on the line y = y0 + slope x.
    struct Row {
        const char *name;
        TPolyPoint leftBottom; // the view
        TPolyPoint p, q;       // the far corners
        double slope, y0;
    };
    const Row rows[] = {
        {"slope 0.2 through the origin", {-20, -12.5}, {1e20, 2e19}, {-1e20, -2e19}, 0.2, 0},
        {"slope -0.5 through the origin", {-20, -12.5}, {-4e19, 2e19}, {6e20, -3e20}, -0.5, 0},
        {"slope 1 at 1e150", {-20, -12.5}, {-1e150, -1e150}, {1e150, 1e150}, 1, 0},
        {"level", {-20, -12.5}, {-7e22, 3}, {9e21, 3}, 0, 3},
        {"y = x + 2048", {-20, 2036}, {1e19, 1e19 + 2048}, {-1e19, -1e19 + 2048}, 1, 2048},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        LeftBottom = r.leftBottom;
        // scale is still 1 from SetUp, so the view is 40 by 25 units and a unit is 20 pixels.
        RightTop = {LeftBottom.x + 40, LeftBottom.y + 25};
        // The third corner far away too, where its edges miss the view.
        polyA = makePolygon({r.p, r.q, {r.q.x, 1e30}});
        // B is moved far away so that only A's blue edges reach the plot.
        polyB = makePolygon({{-1e6, -1e6}, {-1e6 + 1, -1e6}, {-1e6, -1e6 + 1}});
        ASSERT_NO_THROW(redrawPlot());
        int checked = 0;
        // Columns whose expected y is not at least one unit inside the view are skipped. For y = x
        // + 2048 with the view starting at 2036, column 40 is x = -18, giving y = 2030, which is
        // below the view. Columns 200, 400 and 600 give 2038, 2048 and 2058 and are checked.
        for (int column : {40, 200, 400, 600, 760}) {
            const double y = r.y0 + r.slope * pixelToWorldX(column);
            if (y < LeftBottom.y + 1 || y > RightTop.y - 1)
                continue;
            const int row = worldToPixelY(y);
            // 1000 exceeds any row distance in a 501-row image, so it remains only if the column
            // holds no blue pixel.
            int nearest = 1000;
            for (int v : rowsOf(plotBitmap, column, kBlue))
                nearest = std::min(nearest, std::abs(v - row));
            EXPECT_LE(nearest, 1) << "column " << column << ", row " << row;
            ++checked;
        }
        // Requiring at least two checked columns makes each row test a real crossing, not just the
        // absence of a failure.
        EXPECT_GE(checked, 2);
    }
}

TEST_F(Workspace, HighlightAndMarksStayOffThePlotBitmap)
{
    const TPolyPoint corner = polyA.points[1];
    const int x = worldToPixelX(corner.x), y = worldToPixelY(corner.y);
    // cornerRect is expected to be built from x-5, y-5, x+7 and y+7 around the corner's pixel; the
    // loops below scan that same 12-by-12 area of plotBitmap.
    EXPECT_EQ(cornerRect(corner), (TRect{x - 5, y - 5, x + 7, y + 7}));
    // copy() makes a deep copy, so any later change to plotBitmap would show in the comparison.
    const QImage before = plotBitmap.copy();
    highlightCorner(corner);
    // shownImage is what the paint box displays, with marks drawn over plotBitmap.
    QImage shown = ui.PaintBox1->shownImage();
    // The square outline: pen 2 pixels wide through (x-4, y-4) and (x+5, y+5).
    EXPECT_EQ(at(shown, x - 5, y - 5), hex(kMagenta));
    EXPECT_EQ(at(shown, x + 5, y + 5), hex(kMagenta));
    EXPECT_EQ(at(shown, x - 5, y + 5), hex(kMagenta));
    EXPECT_EQ(at(shown, x + 5, y - 5), hex(kMagenta));
    // The centre and the pixel one step beyond each side stay free, because only the outline is
    // magenta.
    EXPECT_NE(at(shown, x, y), hex(kMagenta));
    EXPECT_NE(at(shown, x + 6, y), hex(kMagenta));
    EXPECT_NE(at(shown, x - 6, y), hex(kMagenta));
    EXPECT_EQ(plotBitmap, before) << "the highlight is never part of plotBitmap";
    for (int yy = y - 5; yy < y + 7; ++yy)
        for (int xx = x - 5; xx < x + 7; ++xx)
            ASSERT_NE(at(plotBitmap, xx, yy), hex(kMagenta));

    unhighlightCorner(corner);
    // Unhighlighting brings the displayed image back to plotBitmap exactly.
    EXPECT_EQ(ui.PaintBox1->shownImage(), plotBitmap);

    highlightCorner(corner);
    ui.PaintBox1->setCursorMark({100, 100}, makeCursorMark());
    showPlot();
    EXPECT_FALSE(ui.PaintBox1->highlightShown());
    EXPECT_FALSE(ui.PaintBox1->cursorMarkShown());
    EXPECT_EQ(ui.PaintBox1->shownImage(), plotBitmap) << "showPlot covers both marks";
}

TEST_F(Workspace, OverlapMarksAreDotsOnPlotBitmap)
{
    overlapPoly.count = 2;
    overlapPoly.points[1] = {10, 10};
    overlapPoly.points[2] = {1e20, 5}; // unmappable: not drawn, no failure
    ASSERT_NO_THROW(MarkOverlapCorners());
    // A dot 8 pixels across, centred on (200, 300): columns 196 to 203.
    EXPECT_EQ(columnsOf(plotBitmap, 300, qRgb(0, 0, 0)), (std::vector<int>{196, 197, 198, 199, 200, 201, 202, 203}));
    EXPECT_EQ(rowsOf(plotBitmap, 200, qRgb(0, 0, 0)), (std::vector<int>{296, 297, 298, 299, 300, 301, 302, 303}));
    // The dot is round: its top and bottom rows are only four pixels wide.
    EXPECT_EQ(columnsOf(plotBitmap, 296, qRgb(0, 0, 0)), (std::vector<int>{198, 199, 200, 201}));
    EXPECT_EQ(columnsOf(plotBitmap, 303, qRgb(0, 0, 0)), (std::vector<int>{198, 199, 200, 201}));
    // The dots go straight onto plotBitmap, so the displayed image matches it without any overlay.
    EXPECT_EQ(ui.PaintBox1->shownImage(), plotBitmap);
    redrawPlot();
    EXPECT_TRUE(columnsOf(plotBitmap, 300, qRgb(0, 0, 0)).empty()) << "a redraw removes the dots";
}

// ---------------------------------------------------------------------------
// Coordinate editor

TEST(ParseField, NumberGrammar)
{
    struct Row {
        const char *text;
        bool failure;
        double value;
    };
    // Leading and trailing spaces are allowed, but a tab is not. Signs, exponents and a point with
    // digits on only one side are accepted. Commas, words, hexadecimal, nan and infinity, stray
    // characters, non-ASCII digits and values too large for a double all fail.
    const Row rows[] = {
        {"4", false, 4},
        {" 4 ", false, 4},
        {"+4.5", false, 4.5},
        {"-0.5", false, -0.5},
        {".5", false, 0.5},
        {"5.", false, 5},
        {"1e3", false, 1000},
        {"1E-3", false, 0.001},
        {"  -2.5e+2  ", false, -250},
        {"1234.567", false, 1234.567},
        {"1e308", false, 1e308},
        {"1e-400", false, 0}, // below the smallest double: reads as 0
        {"", true, 0},
        {"   ", true, 0},
        {"4,5", true, 0},
        {"abc", true, 0},
        {"4a", true, 0},
        {"nan", true, 0},
        {"inf", true, 0},
        {"-infinity", true, 0},
        {"0x10", true, 0},
        {"1e", true, 0},
        {"e5", true, 0},
        {".", true, 0},
        {"-", true, 0},
        {"+-1", true, 0},
        {"1.2.3", true, 0},
        {"4 5", true, 0},
        {"1e400", true, 0}, // beyond the double range
        {"-1e99999", true, 0},
        {"\t4", true, 0},
        {"\u0664", true, 0}, // an Arabic-Indic digit four
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("\"") + r.text + "\"");
        // The flag starts at the opposite of the expected outcome, so the test sees parseField set
        // it in both directions.
        bool failure = !r.failure;
        const double v = parseField(QString::fromUtf8(r.text), failure);
        EXPECT_EQ(failure, r.failure);
        if (!r.failure) {
            EXPECT_EQ(v, r.value);
        }
    }
}

TEST(ParseField, RoundTripsEveryShownCoordinate)
{
    // The seed is fixed and printed, so a failing sequence can be repeated.
    std::mt19937_64 rng(20261212);
    std::printf("seed 20261212\n");
    std::uniform_real_distribution<double> dist(-1e6, 1e6);
    for (int i = 0; i < 10000; ++i) {
        const double v = dist(rng);
        // format3 gives three decimals, the same form the editor shows.
        const std::string shown = rt::format3(v);
        bool failure = true;
        const double back = parseField(QString::fromStdString(shown), failure);
        ASSERT_FALSE(failure) << shown;
        // Comparing with std::stod of the same text requires parseField to produce exactly the
        // same double, not merely a close one.
        ASSERT_EQ(back, std::stod(shown)) << shown;
    }
}

class Editor : public Workspace {
protected:
    // Clears the field, then sends the text as key clicks, so it passes through the line edit's
    // own input handling as if typed.
    static void type(int field, const QString &t)
    {
        ui.coordEdits[field]->clear();
        QTest::keyClicks(ui.coordEdits[field], t);
    }
};

TEST_F(Editor, TypedCornerIsAppliedAndStaysAsTyped)
{
    // Field 1 is x of corner 1 of A, the polygon being edited at start.
    type(1, "4");
    applyEdits();
    EXPECT_EQ(lastMsg.toStdString(), "edit OK");
    EXPECT_EQ(lastMsgKind, mkInfo);
    EXPECT_EQ(polyA.points[1].x, 4.0);
    // y is reread from the shown "8.000", so it becomes exactly 8 rather than the single-precision
    // value.
    EXPECT_EQ(polyA.points[1].y, 8.0);
    // The field keeps the typed text; applyEdits does not reformat it to three decimals.
    EXPECT_EQ(ui.coordEdits[1]->text(), "4");
    const int x = worldToPixelX(4), y = worldToPixelY(8);
    EXPECT_EQ(at(plotBitmap, x - 4, y - 4), hex(kBlue)) << "the plot is redrawn";
}

TEST_F(Editor, OkWithoutTypingAppliesTheShownTexts)
{
    // Before applying, corner 1's x is the computed value, which differs from 5.34; afterwards
    // every corner holds the value of its three-decimal text.
    EXPECT_NE(polyA.points[1].x, 5.34);
    applyEdits();
    EXPECT_EQ(polyA.points[1].x, 5.34);
    EXPECT_EQ(polyA.points[1].y, 8.0);
    EXPECT_EQ(polyA.points[2].y, 8.0);
    EXPECT_EQ(polyA.points[3].x, 14.0);
    EXPECT_EQ(polyA.points[3].y, 23.0);
}

TEST_F(Editor, AnyFaultyFieldChangesNothing)
{
    struct Row {
        const char *name;
        int field;
        const char *typed;
    };
    // Each row puts the fault in a different field, from the first to the last of a triangle, with
    // valid changes typed into every earlier field.
    const Row rows[] = {{"comma", 1, "4,5"}, {"empty", 2, ""}, {"letters", 3, "x"}, {"last field", 6, "1e999"},
                        {"nan", 4, "nan"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        resetAll();
        AshapeOK = false; // flags are left alone on an error as well
        redrawPlot();
        // The copies are taken after the redraw, so the comparisons cover only what applyEdits
        // does.
        const TPolygon a = polyA, b = polyB;
        const QImage plot = plotBitmap.copy();
        for (int i = 1; i < r.field; ++i)
            type(i, "1"); // valid changes before the faulty field
        type(r.field, r.typed);
        applyEdits();
        EXPECT_EQ(lastMsg.toStdString(), "edit error");
        EXPECT_EQ(lastMsgKind, mkError);
        EXPECT_EQ(std::memcmp(&a, &polyA, sizeof a), 0);
        EXPECT_EQ(std::memcmp(&b, &polyB, sizeof b), 0);
        EXPECT_FALSE(AshapeOK);
        EXPECT_EQ(plotBitmap, plot);
        EXPECT_EQ(ui.coordEdits[r.field]->text(), r.typed) << "the typed text stays";
    }
}

TEST_F(Editor, CrossingCornersAreAppliedAndBothShapesChecked)
{
    // Corner 3 below the bottom edge: a valid triangle in the other orientation;
    // swapping corners 1 and 2 of a square makes the edges cross.
    select(ui.AanglesSelect, 1);
    makeRegularA();
    selectEditA();
    BshapeOK = false; // B is checked again too
    // Fields 1 and 3 are x of corners 1 and 2. Swapping 6.929 and 21.071 swaps those two corners,
    // which share y = 5.929, so edges 2-3 and 4-1 cross.
    type(1, "21.071");
    type(3, "6.929");
    applyEdits();
    EXPECT_EQ(lastMsg.toStdString(), "edit OK");
    EXPECT_FALSE(AshapeOK);
    // B was set false above and comes back true, so applyEdits checks both shapes, not only the
    // edited one.
    EXPECT_TRUE(BshapeOK);
    EXPECT_EQ(at(plotBitmap, worldToPixelX(polyA.points[3].x), worldToPixelY(polyA.points[3].y)), hex(kPaleBlue));
}

TEST_F(Editor, TwelveCornersAreAllParsed)
{
    // Index 9 means twelve corners, which uses all 24 fields; field 24 is y of corner 12.
    select(ui.Banglesselect, 9);
    makeRegularB();
    selectEditB();
    EXPECT_EQ(editorTexts().size(), 24u);
    // A fault in the last field is caught, and the corrected text is accepted on the next apply.
    type(24, "oops");
    applyEdits();
    EXPECT_EQ(lastMsg.toStdString(), "edit error");
    type(24, "13");
    applyEdits();
    EXPECT_EQ(lastMsg.toStdString(), "edit OK");
    EXPECT_EQ(polyB.points[12].y, 13.0);
}

TEST_F(Editor, LongProgramTextsAreShownWholeAndApplied)
{
    // The corner is set directly and then shown: three decimals round -9876.5432 to -9876.543, and
    // applying the shown texts stores that rounded value.
    polyA.points[1] = {1234.567, -9876.5432};
    showCoords();
    EXPECT_EQ(ui.coordEdits[1]->text(), "1234.567");
    EXPECT_EQ(ui.coordEdits[2]->text(), "-9876.543");
    applyEdits();
    EXPECT_EQ(polyA.points[1].x, 1234.567);
    EXPECT_EQ(polyA.points[1].y, -9876.543);
}

TEST_F(Editor, SwitchingPolygonsShowsTheirRows)
{
    // Index 2 means five corners, so ten fields are shown.
    select(ui.Banglesselect, 2);
    makeRegularB();
    selectEditB();
    EXPECT_TRUE(ui.BtextBtn->isChecked());
    EXPECT_FALSE(ui.AtextBtn->isChecked());
    EXPECT_EQ(editorTexts().size(), 10u);
    type(1, "99"); // not applied: overwritten by the next showCoords
    selectEditA();
    EXPECT_EQ(editorTexts(), (std::vector<std::string>{"5.340", "8.000", "22.660", "8.000", "14.000", "23.000"}));
    for (int i = 7; i <= 24; ++i)
        EXPECT_TRUE(ui.coordEdits[i]->isHidden()) << "field " << i;
}

// ---------------------------------------------------------------------------
// Status line

TEST_F(Workspace, StatusLineRemembersErrorsAndInfosNotHints)
{
    struct Step {
        TMsgKind kind;
        const char *text;
        const char *shown;
        QRgb colour;
    };
    // mkHint shows grey text without remembering it. mkRestore ignores its own text and shows the
    // last info or error again, in that message's colour. mkError shows red and is remembered like
    // an info. An empty info is remembered too, so the last restore shows nothing.
    const Step steps[] = {
        {mkInfo, "welcome", "welcome", qRgb(0, 0, 0)},
        {mkHint, "save to file", "save to file", qRgb(128, 128, 128)},
        {mkRestore, "", "welcome", qRgb(0, 0, 0)},
        {mkError, "wrong shape", "wrong shape", qRgb(255, 0, 0)},
        {mkHint, "Reset all", "Reset all", qRgb(128, 128, 128)},
        {mkRestore, "ignored", "wrong shape", qRgb(255, 0, 0)},
        {mkInfo, "", "", qRgb(0, 0, 0)},
        {mkHint, "load from file", "load from file", qRgb(128, 128, 128)},
        {mkRestore, "", "", qRgb(0, 0, 0)},
    };
    int n = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        showMsg(s.kind, s.text);
        EXPECT_EQ(text(ui.msgbox), s.shown);
        // The label's WindowText colour carries the message kind.
        EXPECT_EQ(hex(ui.msgbox->palette().color(QPalette::WindowText).rgb()), hex(s.colour));
    }
}

} // namespace
