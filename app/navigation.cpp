// The navigation pad, its timer and the window's keys.
//
// While an arrow of the pad is held the view window moves step by step in the
// arrow's direction: one step at the press, then after 230, 210, ... 90 ms and
// every 90 ms from then on. A step is one grid cell (20 pixels' worth of world
// units), or a single pixel's worth while Shift is held. Only the view moves;
// the polygons keep their world coordinates.
#include "Unit1.h"
#include "navigation.h"

#include <QPainter>

const TArray<std::uint8_t, 0, 8> navDirTable{{ndNone, ndUp, ndNone, ndLeft, ndNone, ndRight, ndNone, ndDown, ndNone}};

// (x, y) stored as (x / 2) << 4 | (y / 2).
const TArray<TArray<std::uint8_t, 1, kArrowPoints>, 0, 8> navArrows{{
    {},
    {{0x51, 0x15, 0x45, 0x49, 0x69, 0x65, 0x95, 0x51}}, // 1 up
    {},
    {{0x15, 0x59, 0x56, 0x96, 0x94, 0x54, 0x51, 0x15}}, // 3 left
    {},
    {{0x95, 0x51, 0x54, 0x14, 0x16, 0x56, 0x59, 0x95}}, // 5 right
    {},
    {{0x59, 0x95, 0x65, 0x61, 0x41, 0x45, 0x15, 0x59}}, // 7 down
    {},
}};

QPoint navArrowPoint(int BtnNr, int i)
{
    const std::uint8_t b = navArrows[BtnNr][i];
    return QPoint((b >> 4) * 2, (b & 0x0F) * 2);
}

namespace {

const QColor kArrowDown(0, 192, 0);
const QColor kArrowUp(224, 224, 224);
constexpr int kArrowPenWidth = 2;

constexpr int kFineStep = 1;  // pixels, with Shift held

// The key combinations of the image export: the letter with Ctrl and neither
// Shift nor Alt.
bool exactlyCtrl(Qt::KeyboardModifiers Shift)
{
    return (Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier;
}

} // namespace

void TForm1::navBtnBtnPaint(TKorArrayBtn *, int BtnNr, TBtnStatus)
{
    QPainter *canvas = navBtn->Canvas();
    TBtnRect r;
    navBtn->GetBtnRect(BtnNr, r);
    const QColor colour = navBtn->GetBtnStatus(BtnNr) == stDown ? kArrowDown : kArrowUp;
    canvas->setRenderHint(QPainter::Antialiasing, false);
    canvas->setPen(QPen(colour, kArrowPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    canvas->setBrush(Qt::NoBrush);
    QPoint outline[kArrowPoints];
    for (int i = 1; i <= kArrowPoints; ++i)
        outline[i - 1] = QPoint(r.Left, r.Top) + navArrowPoint(BtnNr, i);
    canvas->drawPolyline(outline, kArrowPoints);
}

void TForm1::navBtnBtnChange(TKorArrayBtn *, int BtnNr, TBtnStatus status, Qt::MouseButton)
{
    switch (status) {
    case stDown:
        overlapValid = false;
        navDir = navDirTable[BtnNr];
        navtimer.setInterval(kNavFirstInterval);
        navtimer.start();
        // The first step comes at the press.
        navtimerTimer();
        break;
    case stFlat:
        // The next tick finds no direction and stops the timer; no step
        // follows the release.
        navDir = ndNone;
        break;
    default:
        break;
    }
}

void TForm1::navBtnEnter(TKorArrayBtn *) { showMsg(mkHint, "move coordinate system"); }

void TForm1::navtimerTimer()
{
    const int step = shiftHeld ? kFineStep : kGridStep;
    // dx > 0; dy < 0, since pixel rows count downwards and world y upwards.
    const double dx = rt::keep(Extended(pixelToWorldX(step)) - pixelToWorldX(0));
    const double dy = rt::keep(Extended(pixelToWorldY(step)) - pixelToWorldY(0));
    switch (navDir) {
    case ndNone:
        navtimer.stop();
        return;
    case ndRight:
        LeftBottom.x = rt::keep(Extended(LeftBottom.x) + dx);
        RightTop.x = rt::keep(Extended(RightTop.x) + dx);
        break;
    case ndUp:
        LeftBottom.y = rt::keep(Extended(LeftBottom.y) - dy);
        RightTop.y = rt::keep(Extended(RightTop.y) - dy);
        break;
    case ndLeft:
        LeftBottom.x = rt::keep(Extended(LeftBottom.x) - dx);
        RightTop.x = rt::keep(Extended(RightTop.x) - dx);
        break;
    case ndDown:
        LeftBottom.y = rt::keep(Extended(LeftBottom.y) + dy);
        RightTop.y = rt::keep(Extended(RightTop.y) + dy);
        break;
    default:
        rt::rangeError();
    }
    showExtent();
    redrawPlot();
    // The steps come faster while the arrow is held; setting the interval
    // restarts the timer's count.
    if (navtimer.interval() > kNavShortenAbove)
        navtimer.setInterval(navtimer.interval() - kNavIntervalStep);
}

void TForm1::FormKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    if (Key == Qt::Key_Shift) {
        shiftHeld = true;
        return;
    }
    if (!exactlyCtrl(Shift))
        return;
    switch (Key) {
    case Qt::Key_F:
        exportPlotFile();
        break;
    case Qt::Key_K:
        copyPlotImage();
        break;
    case Qt::Key_P:
        copyWindowImage();
        break;
    default:
        break;
    }
}

void TForm1::FormKeyUp(int Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Shift)
        shiftHeld = false;
}
