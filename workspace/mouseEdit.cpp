// Mouse editing on the plot: the paint box's three mouse handlers and the
// editing state machine behind them.
//
// A drag is: hover until a corner is highlighted, press on it, move once (the
// drag starts, nothing moves yet), and from then on every move puts the corner
// (or, in the shift modes, the whole polygon with it) on the snapped pointer
// position and redraws the plot; releasing the button ends it. The paint box
// grabs the mouse while a button is held, so moves and the release outside it
// still arrive here.
#include "paintBox.h"
#include "paramUnit.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>

std::uint8_t mouseAction = 0;
std::int32_t mouseX = 0;
std::int32_t mouseY = 0;
std::uint8_t dragState = 0;
std::uint8_t selCorner = 0;
TRect cursorRect{0, 0, 10, 10};

namespace {

// mouseAction: the kind of event being handled.
enum TMouseAction : std::uint8_t { maButtonDown = 0, maMove = 1, maButtonUp = 2 };

// dragState.
enum TDragState : std::uint8_t {
    dsIdle = 0,        // nothing highlighted
    dsHighlighted = 1, // corner selCorner is highlighted under the pointer
    dsPressed = 2,     // the button went down on the highlighted corner
    dsDragging = 3,    // moves move the corner or the polygon
};

constexpr int kSnapRaster = 10; // pixels; Shift turns snapping off
constexpr int kReach = 5;       // a corner is picked when both distances are below this

// The cursor mark: 11 x 11 pixels, white, with a 5 x 5 green square outline in
// the middle and a green arm from the middle of each side to the edge.
constexpr int kMarkSize = 11;
constexpr int kMarkCentre = 5;
constexpr int kSquareFirst = 3;
constexpr int kSquareLast = 7;
const QColor kMarkGreen(0, 128, 0);

// The polygon the current mode edits, nullptr when no editing mode is on.
TPolygon *modePolygon()
{
    switch (mainCmd) {
    case mcModifyA:
    case mcShiftA:
        return &polyA;
    case mcModifyB:
    case mcShiftB:
        return &polyB;
    default:
        return nullptr;
    }
}

// The cursor mark as the hidden picture control holds it.
QImage cursorMark()
{
    if (ui.Image1 && !ui.Image1->pixmap().isNull())
        return ui.Image1->pixmap().toImage();
    return makeCursorMark();
}

// Positions snap to the nearest multiple of the raster, halves going up;
// the division truncates toward zero, so left of and above the plot the
// position leans toward zero (-7 gives 0, -15 gives -10).
std::int32_t snap(std::int32_t v)
{
    return rt::mul(rt::add(v, kSnapRaster / 2) / kSnapRaster, kSnapRaster);
}

// The pointer readouts are right-aligned; a number too wide for them is
// shown from its start instead, so that its sign stays in sight.
void showReadout(QLabel *readout, const QString &text)
{
    if (!readout)
        return;
    readout->setText(text);
    const int room = readout->contentsRect().width() - 2 * std::max(readout->indent(), 0);
    const bool fits = readout->fontMetrics().horizontalAdvance(text) <= room;
    readout->setAlignment((fits ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

// Erases the highlight where it was drawn last, which is not always where its
// corner is now: the mode may have changed to the other polygon since, or the
// corner may have moved.
void unhighlight()
{
    if (ui.PaintBox1)
        ui.PaintBox1->eraseHighlight();
}

// Hovering in an editing mode: the highlight follows the corner under the pointer.
void hoverOver(const TPolygon &polygon)
{
    if (selCorner != 0)
        unhighlight();
    selCorner = rt::narrow<std::uint8_t>(findCorner(polygon));
    if (selCorner > 0) {
        dragState = dsHighlighted;
        highlightCorner(polygon.points[selCorner]);
    } else {
        dragState = dsIdle;
    }
}

// One drag step of "Modify-A" / "Modify-B": the corner goes to the pointer and
// the polygon's shape is checked at once. A check that fails on a fault shows
// the shape error and the pale polygon like any failed check, and the fault
// is raised only after that.
void moveCorner(TPolygon &polygon, bool &shapeOK, const char *shapeError)
{
    polygon.points[selCorner] = {pixelToWorldX(mouseX), pixelToWorldY(mouseY)};
    showCoords();
    std::exception_ptr fault;
    shapeOK = checkShapeOf(polygon, fault);
    if (shapeOK)
        showMsg(mkInfo, QString());
    else
        showMsg(mkError, shapeError);
    redrawPlot();
    highlightCorner(polygon.points[selCorner]);
    if (fault)
        std::rethrow_exception(fault);
}

// One drag step of "Shift-A" / "Shift-B": the shape does not change, so there
// is no check and no message.
void movePolygon(TPolygon &polygon)
{
    shiftPolygon(polygon, selCorner, mouseX, mouseY);
    showCoords();
    redrawPlot();
    highlightCorner(polygon.points[selCorner]);
}

void dragStep()
{
    switch (mainCmd) {
    case mcModifyA:
        moveCorner(polyA, AshapeOK, "A-shape error");
        break;
    case mcShiftA:
        movePolygon(polyA);
        break;
    case mcModifyB:
        moveCorner(polyB, BshapeOK, "B-shape error");
        break;
    case mcShiftB:
        movePolygon(polyB);
        break;
    default:
        break;
    }
}

} // namespace

void mouseEdit()
{
    switch (mouseAction) {
    case maButtonDown:
        if (dragState == dsHighlighted)
            dragState = dsPressed;
        break;
    case maButtonUp:
        // The drag or the press ends with nothing highlighted: the highlight
        // is erased with the selection, so no square is left behind on a
        // corner the pointer has moved away from.
        if (selCorner != 0)
            unhighlight();
        dragState = dsIdle;
        selCorner = 0;
        break;
    case maMove:
        switch (dragState) {
        case dsIdle:
        case dsHighlighted:
            if (const TPolygon *polygon = modePolygon())
                hoverOver(*polygon);
            break;
        case dsPressed:
            dragState = dsDragging;
            break;
        case dsDragging:
            dragStep();
            break;
        }
        break;
    }
}

int findCorner(const TPolygon &polygon)
{
    for (int k = 1; k <= polygon.count; ++k) {
        // A corner too far out to have a pixel position is never near the pointer.
        QPoint pixel;
        if (!pixelOfPoint(polygon.points[k], pixel))
            continue;
        if (std::abs(std::int64_t(pixel.x()) - mouseX) < kReach && std::abs(std::int64_t(pixel.y()) - mouseY) < kReach)
            return k;
    }
    return 0;
}

void shiftPolygon(TPolygon &polygon, int k, std::int32_t px, std::int32_t py)
{
    const Extended dx = Extended(pixelToWorldX(px)) - polygon.points[k].x;
    const Extended dy = Extended(pixelToWorldY(py)) - polygon.points[k].y;
    for (int i = 1; i <= polygon.count; ++i) {
        polygon.points[i].x = rt::keep(polygon.points[i].x + dx);
        polygon.points[i].y = rt::keep(polygon.points[i].y + dy);
    }
    // Corner k lands exactly on the pointer's world position, whatever the
    // rounding of the sums above.
    polygon.points[k] = {pixelToWorldX(px), pixelToWorldY(py)};
}

QImage makeCursorMark()
{
    QImage mark(kMarkSize, kMarkSize, QImage::Format_RGB32);
    mark.fill(Qt::white);
    const QRgb green = kMarkGreen.rgb();
    for (int i = kSquareFirst; i <= kSquareLast; ++i) {
        mark.setPixel(i, kSquareFirst, green);
        mark.setPixel(i, kSquareLast, green);
        mark.setPixel(kSquareFirst, i, green);
        mark.setPixel(kSquareLast, i, green);
    }
    for (int i = 0; i < kSquareFirst; ++i) {
        mark.setPixel(kMarkCentre, i, green);
        mark.setPixel(kMarkCentre, kMarkSize - 1 - i, green);
        mark.setPixel(i, kMarkCentre, green);
        mark.setPixel(kMarkSize - 1 - i, kMarkCentre, green);
    }
    return mark;
}

void PaintBox1MouseMove(Qt::KeyboardModifiers shift, int X, int Y)
{
    if (ui.PaintBox1)
        ui.PaintBox1->restoreRect(cursorRect.toQRect());
    if (!shift.testFlag(Qt::ShiftModifier)) {
        X = snap(X);
        Y = snap(Y);
    }
    showReadout(ui.mouseXtext, QString::fromStdString(rt::format3(pixelToWorldX(X))));
    showReadout(ui.mouseYtext, QString::fromStdString(rt::format3(pixelToWorldY(Y))));
    const int half = kMarkSize / 2;
    if (ui.PaintBox1)
        ui.PaintBox1->setCursorMark(QPoint(X - half, Y - half), cursorMark());
    cursorRect = {X - half - 1, Y - half - 1, X + half + 1, Y + half + 1};
    mouseX = X;
    mouseY = Y;
    mouseAction = maMove;
    mouseEdit();
}

void PaintBox1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    mouseAction = maButtonDown;
    mouseEdit();
}

void PaintBox1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    mouseAction = maButtonUp;
    mouseEdit();
}
