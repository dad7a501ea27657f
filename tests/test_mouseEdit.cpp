// Mouse editing on the real main window: snapping and readouts, the cursor
// mark and the corner highlight as the paint box shows them, the drag state
// machine, the shape check while dragging, and the pointer staying with the
// plot while a button is held.
#include "formFixture.h"

#include <QDialog>
#include <QMouseEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace formtest;

namespace {

const QRgb kMarkGreen = qRgb(0, 128, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kMagenta = qRgb(255, 0, 255);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kPaleBlue = qRgb(192, 192, 255);

// Pixels of the start view: A's corner 2 and B's corner 2.
const QPoint kA2(453, 340);
const QPoint kB2(693, 340);

TPolygon square(double l, double b, double r, double t)
{
    TPolygon p{};
    p.count = 4;
    p.points[1] = {l, b};
    p.points[2] = {r, b};
    p.points[3] = {r, t};
    p.points[4] = {l, t};
    return p;
}

int countPixels(const QImage &img, QRgb colour, QRect area = QRect())
{
    if (area.isNull())
        area = img.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += img.rect().contains(x, y) && img.pixel(x, y) == colour;
    return n;
}

// The cursor mark, pixel by pixel: a 5 x 5 square outline (rows and columns 3
// to 7) and four arms from the middle of each side to the edge, all green.
bool expectedMarkPixelIsGreen(int x, int y)
{
    const bool onSquare = x >= 3 && x <= 7 && y >= 3 && y <= 7 && (x == 3 || x == 7 || y == 3 || y == 7);
    const bool onArm = (x == 5 && (y <= 2 || y >= 8)) || (y == 5 && (x <= 2 || x >= 8));
    return onSquare || onArm;
}

class MouseEdit : public FormTest {
protected:
    void selectMode(TMainCmd cmd)
    {
        clickCommand(cmd);
        ASSERT_EQ(mainCmd, cmd);
    }
};

// ---------------------------------------------------------------------------
// Pointer, snapping, readouts, cursor mark

TEST(CursorMark, PixelForPixel)
{
    const QImage mark = makeCursorMark();
    ASSERT_EQ(mark.size(), QSize(11, 11));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(hex(mark.pixel(x, y)), hex(expectedMarkPixelIsGreen(x, y) ? kMarkGreen : kWhite))
                << "pixel " << x << "," << y;
}

TEST_F(MouseEdit, SnappingAndReadouts)
{
    struct Row {
        const char *name;
        QPoint pointer;
        Qt::KeyboardModifiers mods;
        QPoint snapped;
        const char *x;
        const char *y;
    };
    const Row rows[] = {
        {"example (283, 247)", {283, 247}, {}, {280, 250}, "14.000", "12.500"},
        {"halves go up", {285, 255}, {}, {290, 260}, "14.500", "12.000"},
        {"just below a half", {284, 254}, {}, {280, 250}, "14.000", "12.500"},
        {"corner of the plot", {800, 500}, {}, {800, 500}, "40.000", "0.000"},
        {"top left", {2, 4}, {}, {0, 0}, "0.000", "25.000"},
        {"Shift: no snapping", {283, 247}, Qt::ShiftModifier, {283, 247}, "14.150", "12.650"},
        {"Shift with Ctrl", {1, 499}, Qt::ShiftModifier | Qt::ControlModifier, {1, 499}, "0.050", "0.050"},
        {"Ctrl alone snaps", {3, 497}, Qt::ControlModifier, {0, 500}, "0.000", "0.000"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        movePlot(row.pointer.x(), row.pointer.y(), row.mods);
        EXPECT_EQ(QPoint(mouseX, mouseY), row.snapped);
        EXPECT_EQ(text(form->mouseXtext), row.x);
        EXPECT_EQ(text(form->mouseYtext), row.y);
        EXPECT_EQ(mouseAction, 1);
        const QPoint c = row.snapped;
        EXPECT_EQ(cursorRect, (TRect{c.x() - 6, c.y() - 6, c.x() + 6, c.y() + 6}));
    }
}

// The readouts are right-aligned; a number too wide for them is shown from
// its start, its minus sign in sight.
TEST_F(MouseEdit, ReadoutsShowTheStartOfNumbersTooWideForThem)
{
    // The rows of the readout's text (dark pixels inside its frame) in each column.
    const auto textColumns = [](QLabel *readout) {
        const QImage img = readout->grab().toImage();
        std::vector<std::vector<int>> rows(img.width());
        for (int y = 2; y < img.height() - 2; ++y)
            for (int x = 2; x < img.width() - 2; ++x)
                if (qGray(img.pixel(x, y)) < 100)
                    rows[x].push_back(y);
        return rows;
    };
    struct Row {
        const char *name;
        double left, bottom; // the view's left-bottom corner
        const char *x, *y;
        bool fromStart;      // the text starts at the left, with its minus sign
    };
    const Row rows[] = {
        {"fits: right-aligned", 0, 0, "0.000", "0.000", false},
        {"too wide: from its start", -1234567, -1234567, "-1234567.000", "-1234567.000", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LeftBottom = {row.left, row.bottom};
        RightTop = {row.left + 40, row.bottom + 25};
        movePlot(400, 250);
        movePlot(0, 500);
        for (QLabel *readout : {form->mouseXtext, form->mouseYtext}) {
            ASSERT_EQ(text(readout), readout == form->mouseXtext ? row.x : row.y);
            const auto columns = textColumns(readout);
            const auto inked = [](const std::vector<int> &c) { return !c.empty(); };
            const auto first = std::find_if(columns.begin(), columns.end(), inked);
            const auto last = std::find_if(columns.rbegin(), columns.rend(), inked);
            ASSERT_NE(first, columns.end());
            const int firstX = int(first - columns.begin());
            const int lastX = int(columns.rend() - last) - 1;
            if (row.fromStart) {
                EXPECT_LE(firstX, 6) << "the text starts at the left";
                // The minus sign: a short bar at the middle height of the
                // digits, not the foot of a cut-off digit.
                const int middle = readout->height() / 2;
                for (int y : *first)
                    EXPECT_LE(std::abs(y - middle), 2) << "row " << y;
            } else {
                EXPECT_GE(lastX, readout->width() - 8) << "the text ends at the right";
            }
        }
    }
}

TEST_F(MouseEdit, SnappingLeansTowardZeroOutsideThePlot)
{
    // Positions left of and above the plot arrive only while a button is held.
    pressPlot(600, 100);
    struct Row {
        const char *name;
        QPoint pointer;
        QPoint snapped;
    };
    const Row rows[] = {
        {"-7 gives 0", {-7, -7}, {0, 0}},
        {"-15 gives -10", {-15, -15}, {-10, -10}},
        {"-16 gives -10", {-16, -4}, {-10, 0}},
        {"-25 gives -20", {-25, 505}, {-20, 510}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        movePlot(row.pointer.x(), row.pointer.y());
        EXPECT_EQ(QPoint(mouseX, mouseY), row.snapped);
    }
    releasePlot(-25, 505);
}

TEST_F(MouseEdit, CursorMarkFollowsThePointerAndNeverReachesThePlotBitmap)
{
    const QImage plot = plotBitmap.copy();
    movePlot(283, 247);
    QImage img = shown();
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(hex(img.pixel(275 + x, 245 + y)), hex(expectedMarkPixelIsGreen(x, y) ? kMarkGreen : kWhite))
                << "mark pixel " << x << "," << y;
    EXPECT_EQ(countPixels(img, kMarkGreen), 4 * 4 + 12) << "one mark, nothing else green";

    // The next move erases the old mark by copying its rectangle back.
    movePlot(400, 100);
    img = shown();
    EXPECT_EQ(img.copy(274, 244, 12, 12), plot.copy(274, 244, 12, 12)) << "old place restored";
    EXPECT_EQ(hex(img.pixel(400, 95)), hex(kMarkGreen));
    EXPECT_EQ(countPixels(img, kMarkGreen), 4 * 4 + 12);
    EXPECT_EQ(plotBitmap, plot) << "the mark is never part of the plot bitmap";

    // The grabbed paint box shows the same.
    const QImage grabbed = form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(grabbed, img.convertToFormat(QImage::Format_RGB32));
}

TEST_F(MouseEdit, WithoutAModeNothingIsHighlighted)
{
    for (QPoint p : {QPoint(450, 340), QPoint(690, 340), QPoint(280, 40)}) {
        movePlot(p.x(), p.y());
        EXPECT_EQ(dragState, 0);
        EXPECT_EQ(selCorner, 0);
        EXPECT_FALSE(form->PaintBox1->highlightShown());
        EXPECT_EQ(countPixels(shown(), kMagenta), 0);
    }
    EXPECT_EQ(text(form->mouseXtext), "14.000") << "readouts still follow";
}

// ---------------------------------------------------------------------------
// Picking corners

TEST_F(MouseEdit, FindCorner)
{
    struct Row {
        const char *name;
        TMainCmd mode;
        QPoint pointer;
        Qt::KeyboardModifiers mods;
        int corner;
    };
    // polyA's corner 3 is moved to column 285 (x = 14.25), and corners 2 and 3
    // of B lie within reach of one point.
    const Row rows[] = {
        {"A corner 2, snapped 3 pixels off", mcModifyA, {452, 338}, {}, 2},
        {"A corner 1 at (107, 340)", mcShiftA, {108, 341}, {}, 1},
        {"4 pixels off with Shift", mcModifyA, {449, 344}, Qt::ShiftModifier, 2},
        {"5 pixels off with Shift", mcModifyA, {448, 340}, Qt::ShiftModifier, 0},
        {"column 285 from 283 snaps to 280", mcModifyA, {283, 40}, {}, 0},
        {"column 285 from 287 snaps to 290", mcModifyA, {287, 40}, {}, 0},
        {"column 285 with Shift", mcModifyA, {285, 40}, Qt::ShiftModifier, 3},
        {"B's corner 1 in a B mode", mcModifyB, {350, 340}, {}, 1},
        {"A's corner in a B mode", mcShiftB, {450, 340}, {}, 0},
        {"lowest of two near corners", mcModifyB, {600, 200}, Qt::ShiftModifier, 2},
    };
    polyA.points[3].x = 14.25;
    polyB.points[2] = {pixelToWorldX(602), pixelToWorldY(202)};
    polyB.points[3] = {pixelToWorldX(598), pixelToWorldY(198)};
    redrawPlot();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        selectMode(row.mode);
        movePlot(row.pointer.x(), row.pointer.y(), row.mods);
        EXPECT_EQ(selCorner, row.corner);
        EXPECT_EQ(dragState, row.corner ? 1 : 0);
        EXPECT_EQ(form->PaintBox1->highlightShown(), row.corner != 0);
    }
}

TEST_F(MouseEdit, HighlightLiesOverTheCursorMarkAndMovesWithTheCorner)
{
    selectMode(mcModifyA);
    movePlot(450, 340);
    ASSERT_EQ(selCorner, 2);
    QImage img = shown();
    // The highlight square around (453, 340): a 2-pixel magenta ring from
    // (448, 335) to (458, 345), drawn after the mark, so on top of it.
    for (QPoint p : {QPoint(448, 335), QPoint(448, 340), QPoint(458, 345), QPoint(453, 335), QPoint(449, 336)})
        EXPECT_EQ(hex(img.pixel(p)), hex(kMagenta)) << p.x() << "," << p.y();
    // Inside the ring the opaque mark shows; left of it its arm.
    EXPECT_EQ(hex(img.pixel(450, 340)), hex(kWhite)) << "the mark's white centre";
    EXPECT_EQ(hex(img.pixel(446, 340)), hex(kMarkGreen)) << "the mark's left arm";

    // A one-pixel move with Shift keeps the corner: the copy of the corner's
    // rectangle that erases the old highlight also erases the part of the new
    // mark inside it, and the highlight is drawn again over what is left.
    movePlot(451, 340, Qt::ShiftModifier);
    ASSERT_EQ(selCorner, 2);
    img = shown();
    EXPECT_EQ(hex(img.pixel(446, 340)), hex(kMarkGreen)) << "the mark's arm left of the corner's rectangle";
    EXPECT_EQ(hex(img.pixel(447, 340)), hex(kMarkGreen));
    EXPECT_EQ(hex(img.pixel(451, 340)), hex(plotBitmap.pixel(451, 340))) << "the mark's centre is erased";
    EXPECT_EQ(hex(img.pixel(451, 338)), hex(kBlue)) << "the corner's square shows through the mark's square";
    EXPECT_EQ(hex(img.pixel(448, 340)), hex(kMagenta));

    // Moving off the corner erases the highlight.
    movePlot(440, 340);
    EXPECT_EQ(selCorner, 0);
    EXPECT_EQ(dragState, 0);
    img = shown();
    EXPECT_EQ(countPixels(img, kMagenta), 0);
    EXPECT_EQ(hex(img.pixel(435, 340)), hex(kMarkGreen)) << "the mark's left arm";
    EXPECT_EQ(img.copy(448, 335, 12, 12), plotBitmap.copy(448, 335, 12, 12))
        << "the corner's rectangle shows the plot, the mark's right arm included";
    EXPECT_EQ(countPixels(plotBitmap, kMagenta), 0);
}

TEST_F(MouseEdit, NoHighlightIsLeftBehind)
{
    struct Row {
        const char *name;
        TMainCmd mode;     // mode at the hover
        TMainCmd nextMode; // mode chosen before coming back (mcNone: none)
        bool press;        // press and release on the corner
    };
    const Row rows[] = {
        {"mode changed from A to B", mcModifyA, mcShiftB, false},
        {"mode changed from B to A", mcShiftB, mcModifyA, false},
        {"release on the corner, then away", mcModifyA, mcNone, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        selectMode(row.mode);
        const QPoint corner = row.mode == mcModifyA ? QPoint(450, 340) : QPoint(690, 340);
        movePlot(corner.x(), corner.y());
        ASSERT_EQ(selCorner, 2);
        if (row.press) {
            pressPlot(corner.x(), corner.y());
            releasePlot(corner.x(), corner.y());
        }
        if (row.nextMode != mcNone)
            selectMode(row.nextMode);
        movePlot(600, 100);
        EXPECT_EQ(countPixels(shown(), kMagenta), 0);
        EXPECT_EQ(shown().copy(0, 150, 801, 351), plotBitmap.copy(0, 150, 801, 351));
    }
}

// ---------------------------------------------------------------------------
// Drags

struct DragStep {
    enum Kind { Move, Press, Release } kind;
    QPoint at;
    int state;    // dragState after the step
    bool moved;   // the polygon differs from the one before the step
};

TEST_F(MouseEdit, DragSequences)
{
    using S = DragStep;
    struct Row {
        const char *name;
        TMainCmd mode;
        std::vector<DragStep> steps;
    };
    const Row rows[] = {
        {"Modify-A: hover, press, first move nothing, second move moves, release",
         mcModifyA,
         {{S::Move, {450, 340}, 1, false},
          {S::Press, {450, 340}, 2, false},
          {S::Move, {460, 330}, 3, false},
          {S::Move, {500, 300}, 3, true},
          {S::Move, {510, 300}, 3, true},
          {S::Release, {510, 300}, 0, false},
          {S::Move, {600, 300}, 0, false}}},
        {"press and release without moving",
         mcModifyA,
         {{S::Move, {450, 340}, 1, false}, {S::Press, {450, 340}, 2, false}, {S::Release, {450, 340}, 0, false},
          {S::Move, {460, 340}, 0, false}}},
        {"press away from any corner",
         mcModifyA,
         {{S::Move, {600, 100}, 0, false}, {S::Press, {600, 100}, 0, false}, {S::Move, {450, 340}, 1, false},
          {S::Move, {500, 300}, 0, false}, {S::Release, {500, 300}, 0, false}}},
        {"hovering with the button held still highlights",
         mcShiftA,
         {{S::Press, {600, 100}, 0, false}, {S::Move, {450, 340}, 1, false}, {S::Move, {110, 340}, 1, false},
          {S::Release, {110, 340}, 0, false}}},
        {"Shift-B drag",
         mcShiftB,
         {{S::Move, {690, 340}, 1, false},
          {S::Press, {690, 340}, 2, false},
          {S::Move, {700, 340}, 3, false},
          {S::Move, {710, 340}, 3, true},
          {S::Release, {710, 340}, 0, false}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        clickCommand(mcReset); // the start polygons again
        selectMode(row.mode);
        TPolygon &polygon = row.mode == mcModifyA || row.mode == mcShiftA ? polyA : polyB;
        int i = 0;
        for (const DragStep &step : row.steps) {
            SCOPED_TRACE("step " + std::to_string(++i));
            const TPolygon before = polygon;
            switch (step.kind) {
            case S::Move: movePlot(step.at.x(), step.at.y()); break;
            case S::Press: pressPlot(step.at.x(), step.at.y()); break;
            case S::Release: releasePlot(step.at.x(), step.at.y()); break;
            }
            EXPECT_EQ(dragState, step.state);
            EXPECT_EQ(std::memcmp(&before, &polygon, sizeof polygon) != 0, step.moved);
            if (step.state == 0) {
                EXPECT_EQ(selCorner, 0);
            }
        }
    }
}

TEST_F(MouseEdit, ModifyMovesOneCornerAndTheEditorFollows)
{
    selectMode(mcModifyA);
    const TPolygon before = polyA;
    movePlot(450, 340);
    pressPlot(450, 340);
    movePlot(460, 330);
    movePlot(503, 298); // snaps to (500, 300)
    EXPECT_EQ(polyA.points[2].x, 25.0);
    EXPECT_EQ(polyA.points[2].y, 10.0);
    EXPECT_EQ(std::memcmp(&polyA.points[1], &before.points[1], sizeof(TPolyPoint)), 0);
    EXPECT_EQ(std::memcmp(&polyA.points[3], &before.points[3], sizeof(TPolyPoint)), 0);
    EXPECT_EQ(form->coordEdits[3]->text().toStdString(), "25.000");
    EXPECT_EQ(form->coordEdits[4]->text().toStdString(), "10.000");
    EXPECT_TRUE(AshapeOK);
    EXPECT_EQ(text(form->msgbox), "");

    // While dragging the plot is redrawn at each move: the mark is covered by
    // it and only the highlight is drawn again, around the moved corner.
    QImage img = shown();
    EXPECT_EQ(countPixels(img, kMarkGreen), 0) << "no cursor mark while dragging";
    EXPECT_EQ(hex(img.pixel(495, 295)), hex(kMagenta));
    EXPECT_EQ(hex(img.pixel(505, 305)), hex(kMagenta));
    EXPECT_EQ(countPixels(img, kMagenta), countPixels(img, kMagenta, QRect(495, 295, 12, 12)));
    EXPECT_EQ(hex(plotBitmap.pixel(500, 300)), hex(kBlue)) << "the corner square at its new place";
    EXPECT_EQ(countPixels(plotBitmap, kMagenta), 0);

    // The release leaves nothing highlighted: moving away shows the bare plot
    // with the cursor mark only.
    releasePlot(500, 300);
    EXPECT_EQ(countPixels(shown(), kMagenta), 0);
    movePlot(700, 100);
    img = shown();
    EXPECT_EQ(countPixels(img, kMagenta), 0);
    EXPECT_EQ(img.copy(0, 0, 600, 501), plotBitmap.copy(0, 0, 600, 501));
}

TEST_F(MouseEdit, ShiftBDragOfCorner2)
{
    BshapeOK = false;
    showMsg(mkError, "kept");
    clickCommand(mcShiftB);
    showMsg(mkError, "kept");
    const TPolygon before = polyB;
    ASSERT_EQ(worldToPixelX(polyB.points[2].x), kB2.x());
    ASSERT_EQ(worldToPixelY(polyB.points[2].y), kB2.y());
    movePlot(691, 342);
    ASSERT_EQ(selCorner, 2);
    pressPlot(691, 342);
    movePlot(700, 340);
    movePlot(710, 340);
    EXPECT_EQ(polyB.points[2].x, 35.5);
    EXPECT_EQ(polyB.points[2].y, 8.0);
    const double dx = 35.5 - before.points[2].x, dy = 8.0 - before.points[2].y;
    EXPECT_NEAR(dx, 0.84, 0.01);
    for (int k : {1, 3}) {
        EXPECT_NEAR(polyB.points[k].x - before.points[k].x, dx, 1e-12) << "corner " << k;
        EXPECT_NEAR(polyB.points[k].y - before.points[k].y, dy, 1e-12) << "corner " << k;
    }
    EXPECT_FALSE(BshapeOK) << "the shape flag is not touched";
    EXPECT_EQ(text(form->msgbox), "kept");
    EXPECT_EQ(textColour(form->msgbox), QColor(255, 0, 0));
    EXPECT_EQ(form->coordEdits[3]->text().toStdString(), "35.500") << "the editor shows B";
    releasePlot(710, 340);
}

TEST_F(MouseEdit, ShapeErrorTurnsThePolygonPaleAndClearsWhenValidAgain)
{
    polyA = square(10, 5, 20, 15); // corners at pixels (200, 400), (400, 400), (400, 200), (200, 200)
    redrawPlot();
    selectMode(mcModifyA);
    struct Row {
        const char *name;
        QPoint to;
        bool ok;
        const char *msg;
        QRgb colour;
    };
    const Row rows[] = {
        {"edges cross", {100, 300}, false, "A-shape error", kPaleBlue},
        {"still crossing", {120, 300}, false, "A-shape error", kPaleBlue},
        {"straight angle at corner 1", {200, 500}, false, "A-shape error", kPaleBlue},
        {"convex again", {410, 410}, true, "", kBlue},
    };
    movePlot(400, 400);
    pressPlot(400, 400);
    movePlot(400, 410);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        movePlot(row.to.x(), row.to.y());
        EXPECT_EQ(AshapeOK, row.ok);
        EXPECT_EQ(text(form->msgbox), row.msg);
        EXPECT_EQ(textColour(form->msgbox), row.ok ? QColor(0, 0, 0) : QColor(255, 0, 0));
        EXPECT_EQ(hex(plotBitmap.pixel(200, 200)), hex(row.colour)) << "corner 4's square";
        EXPECT_EQ(hex(plotBitmap.pixel(row.to)), hex(row.colour)) << "the moved corner's square";
    }
    releasePlot(410, 410);
    // The B polygon has a shape error of its own.
    polyB = square(25, 5, 35, 15);
    redrawPlot();
    clickCommand(mcModifyB);
    movePlot(500, 400);
    pressPlot(500, 400);
    movePlot(510, 400);
    movePlot(720, 100);
    EXPECT_FALSE(BshapeOK);
    EXPECT_EQ(text(form->msgbox), "B-shape error");
    EXPECT_TRUE(AshapeOK);
    releasePlot(720, 100);
}

TEST_F(MouseEdit, ThePlotKeepsThePointerWhileAButtonIsHeld)
{
    selectMode(mcModifyA);
    movePlot(450, 340);
    pressPlot(450, 340);
    movePlot(460, 340);
    // Over another control of the window, and beyond the window's left edge.
    struct Row {
        const char *name;
        QPoint at;
        TPolyPoint corner;
    };
    const Row rows[] = {
        {"over the coordinate box", {-125, 200}, {-6, 15}},
        {"left of the window", {-255, 100}, {-12.5, 20}},
        {"below the window", {300, 700}, {15, -10}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        movePlot(row.at.x(), row.at.y());
        EXPECT_EQ(dragState, 3);
        EXPECT_EQ(polyA.points[2].x, row.corner.x);
        EXPECT_EQ(polyA.points[2].y, row.corner.y);
    }
    releasePlot(300, 700);
    EXPECT_EQ(dragState, 0) << "the release outside still ends the drag";
    EXPECT_EQ(selCorner, 0);
}

// A's first corner typed as 1e308: every shape check of A then overflows.
// The error box of the general handler is modal and takes the mouse, so the
// release of the drag's button goes to it. The failing step still shows the
// moved corner, the pale polygon and the shape error; its fault is shown in
// one box, and the drag ends with it: the moves after the box, with no
// button held, move nothing and open no more boxes.
TEST_F(MouseEdit, AFailingDragStepShowsOneBoxAndEndsTheDrag)
{
    typeInto(1, "1e308");
    click(form->EditOKBtn);
    ASSERT_EQ(answers.errorTexts, QStringList{"Floating point overflow"});
    ASSERT_FALSE(AshapeOK);

    answers.modalErrorBox = true;
    answers.whileErrorBoxOpen = [this] { releasePlot(500, 300); };
    selectMode(mcModifyA);
    movePlot(450, 340);
    pressPlot(450, 340);
    movePlot(460, 330);
    movePlot(500, 300);
    EXPECT_EQ(answers.errorTexts, (QStringList{"Floating point overflow", "Floating point overflow"}));
    EXPECT_EQ(dragState, 0) << "the box ended the drag";
    EXPECT_EQ(selCorner, 0);
    // The step is whole: corner, fields, flag, message and plot agree.
    EXPECT_EQ(polyA.points[2].x, 25.0);
    EXPECT_EQ(polyA.points[2].y, 10.0);
    EXPECT_EQ(form->coordEdits[3]->text().toStdString(), "25.000");
    EXPECT_FALSE(AshapeOK);
    EXPECT_EQ(text(form->msgbox), "A-shape error");
    EXPECT_EQ(textColour(form->msgbox), QColor(255, 0, 0));
    EXPECT_EQ(hex(plotBitmap.pixel(500, 300)), hex(kPaleBlue)) << "the moved corner, drawn pale";

    const TPolygon after = polyA;
    const QImage plot = plotBitmap.copy();
    for (QPoint p : {QPoint(600, 250), QPoint(650, 200), QPoint(450, 340), QPoint(500, 300)})
        movePlot(p.x(), p.y());
    EXPECT_EQ(answers.errorTexts.size(), 2) << "no box per move";
    EXPECT_EQ(std::memcmp(&after, &polyA, sizeof polyA), 0) << "moves without a button move nothing";
    EXPECT_EQ(plotBitmap, plot);
    EXPECT_EQ(dragState, 1) << "hovering goes on: the corner is highlighted again";
}

// A drag whose release cannot reach the plot ends all the same: when a modal
// window opens during it (the release goes to that window), and when a move
// arrives with no button held (the release went elsewhere).
TEST_F(MouseEdit, ADragEndsWhenItsReleaseCannotArrive)
{
    struct Row {
        const char *name;
        std::function<void()> loseTheRelease;
        bool stillHeldForQt; // the test's pointer still counts the button as held
    };
    const Row rows[] = {
        {"a modal window opens",
         [this] {
             QDialog box(form.get());
             QTimer::singleShot(0, &box, [&] {
                 releasePlot(510, 300);
                 box.reject();
             });
             box.exec();
         },
         false},
        {"a move arrives with no button held",
         [this] {
             const QPointF at(510, 300);
             QMouseEvent move(QEvent::MouseMove, at, form->PaintBox1->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                              Qt::NoModifier);
             QCoreApplication::sendEvent(form->PaintBox1, &move);
         },
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        clickCommand(mcReset);
        selectMode(mcModifyA);
        movePlot(450, 340);
        pressPlot(450, 340);
        movePlot(460, 330);
        movePlot(500, 300);
        ASSERT_EQ(dragState, 3);
        ASSERT_EQ(polyA.points[2].x, 25.0);
        row.loseTheRelease();
        movePlot(600, 200);
        EXPECT_EQ(dragState, 0);
        EXPECT_EQ(polyA.points[2].x, 25.0) << "the corner stays where the drag left it";
        EXPECT_EQ(polyA.points[2].y, 10.0);
        EXPECT_EQ(countPixels(shown(), kMagenta), 0) << "no highlight left behind";
        movePlot(500, 300);
        EXPECT_EQ(dragState, 1) << "hovering over the corner highlights it again";
        EXPECT_TRUE(answers.errorTexts.isEmpty());
        if (row.stillHeldForQt)
            releasePlot(500, 300);
    }
}

TEST_F(MouseEdit, ACornerFarOutsideTheViewIsNeverPickedAndFailsNothing)
{
    // A typed 1e20 has no 32-bit pixel position: hovering and dragging in its
    // polygon's mode go on working without an error.
    polyA.points[3] = {1e20, 1e20};
    redrawPlot();
    selectMode(mcModifyA);
    movePlot(280, 40);
    EXPECT_EQ(selCorner, 0);
    movePlot(450, 340);
    EXPECT_EQ(selCorner, 2);
    pressPlot(450, 340);
    movePlot(460, 340);
    movePlot(470, 350);
    EXPECT_EQ(polyA.points[2].x, 23.5);
    releasePlot(470, 350);
    EXPECT_TRUE(answers.errorTexts.isEmpty()) << answers.errorTexts.join("; ").toStdString();
}

} // namespace
