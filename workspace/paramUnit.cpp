// Workspace state, the world<->pixel mapping, the regular polygons and the resets.
#include "paramUnit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLocale>

#include <cmath>
#include <numbers>

TWorkspaceControls ui;

bool AshapeOK = false;
bool BshapeOK = false;
double scale = 1.0;
TPolyPoint RightTop{0, 0};
TPolyPoint LeftBottom{0, 0};
TPolygon *editPoly = &polyA;

TMainCmd mainCmd = mcNone;
bool overlapValid = false;

// ---------------------------------------------------------------------------
// Mapping. W and H are the plot's fixed size (the bitmaps are never resized);
// every intermediate is extended precision and only the world results are
// kept as doubles.

namespace {

constexpr Extended plotW() { return kPlotWidth; }
constexpr Extended plotH() { return kPlotHeight; }

// The view window's extent; a degenerate window (possible only from a damaged
// polygon file) is a floating-point division by zero, not an infinite pixel.
Extended spanX() { return Extended(RightTop.x) - LeftBottom.x; }
Extended spanY() { return Extended(RightTop.y) - LeftBottom.y; }

} // namespace

double pixelToWorldX(std::int32_t px)
{
    return rt::keep(LeftBottom.x + (Extended(px) / (plotW() - 1)) * spanX());
}

double pixelToWorldY(std::int32_t py)
{
    return rt::keep(LeftBottom.y + ((plotH() - 1 - py) / (plotH() - 1)) * spanY());
}

Extended worldToPixelExactX(double x)
{
    return rt::divide((plotW() - 1) * (Extended(x) - LeftBottom.x), spanX()) + 0.5L;
}

Extended worldToPixelExactY(double y)
{
    return (plotH() - 1) * (1 - rt::divide(Extended(y) - LeftBottom.y, spanY())) + 0.5L;
}

std::int32_t worldToPixelX(double x) { return rt::trunc32(worldToPixelExactX(x)); }
std::int32_t worldToPixelY(double y) { return rt::trunc32(worldToPixelExactY(y)); }

bool pixelOfPoint(const TPolyPoint &p, QPoint &pixel)
{
    const Extended ex = worldToPixelExactX(p.x);
    const Extended ey = worldToPixelExactY(p.y);
    if (!(std::fabs(ex) < kDrawLimit && std::fabs(ey) < kDrawLimit))
        return false;
    pixel = QPoint(rt::trunc32(ex), rt::trunc32(ey));
    return true;
}

// ---------------------------------------------------------------------------

namespace {

double selectedNumber(const QComboBox *box)
{
    bool failure = false;
    return parseField(box->currentText(), failure);
}

void setCoordinateTexts(QLabel *x, QLabel *y, const TPolyPoint &p)
{
    x->setText(QString::fromStdString(rt::format3(p.x)));
    y->setText(QString::fromStdString(rt::format3(p.y)));
}

// The regular polygon of the corner count chosen in `countBox`, centred on the
// world point under pixel (centreColumn, 240) with a circumradius of 200
// pixels, corner 1 at the lower left and the corners counter-clockwise. The
// radius and the two angles are single-precision values, so the corners carry
// single-precision error (the bottom edge of the triangle is not exactly level).
void makeRegular(TPolygon &polygon, const QComboBox *countBox, std::int32_t centreColumn)
{
    const Extended cx = pixelToWorldX(centreColumn);
    const Extended cy = pixelToWorldY(240);
    const float r = static_cast<float>(Extended(pixelToWorldX(200)) - pixelToWorldX(0));
    const int n = countBox->currentText().toInt();
    polygon.count = rt::narrow<std::uint8_t>(n);
    const Extended pi = std::numbers::pi_v<long double>;
    const float step = static_cast<float>(2 * pi / n);
    const float start = static_cast<float>((n + 2) * pi / (2 * n));
    for (int i = 1; i <= n; ++i) {
        const Extended angle = Extended(i - 1) * step - start;
        polygon.points[i].x = rt::keep(std::cos(angle) * r + cx);
        polygon.points[i].y = rt::keep(std::sin(angle) * r + cy);
    }
}

void selectEdit(TPolygon &polygon, QAbstractButton *button)
{
    editPoly = &polygon;
    button->setChecked(true);
    showCoords();
}

} // namespace

void showExtent()
{
    setCoordinateTexts(ui.xtoptext, ui.ytoptext, RightTop);
    setCoordinateTexts(ui.xbottext, ui.ybottext, LeftBottom);
}

void makeRegularA()
{
    makeRegular(polyA, ui.AanglesSelect, 280);
    AshapeOK = true;
}

void makeRegularB()
{
    makeRegular(polyB, ui.Banglesselect, 520);
    BshapeOK = true;
}

void selectEditA() { selectEdit(polyA, ui.AtextBtn); }
void selectEditB() { selectEdit(polyB, ui.BtextBtn); }

void resetAll()
{
    // Every number text of the program uses "." whatever the user's locale.
    QLocale::setDefault(QLocale::c());
    // Program-side selections: QComboBox::activated, to which the window's
    // change handlers listen, is raised only by the user.
    ui.AanglesSelect->setCurrentIndex(0);
    ui.Banglesselect->setCurrentIndex(0);
    ui.scalebox->setCurrentIndex(3);
    LeftBottom = {0, 0};
    RightTop = {double(kPlotWidth / kGridStep), double(kPlotHeight / kGridStep)};
    scale = selectedNumber(ui.scalebox);
    showExtent();
    makeRegularA();
    makeRegularB();
    selectEditA();
    redrawPlot();
}

void applyScale()
{
    scale = selectedNumber(ui.scalebox);
    LeftBottom = {0, 0};
    RightTop = scaleViewRightTop(scale);
    showExtent();
    redrawPlot();
}
