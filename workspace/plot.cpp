// The plot: all drawing of grid, scale lines, polygons and overlap marks
// happens here, off-screen on plotBitmap; the paint box only shows it.
#include "paramUnit.h"
#include "paintBox.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

QImage gridBitmap;
QImage plotBitmap;

namespace {

const QColor kBackground(255, 255, 240);
const QColor kFineGrid(240, 240, 255);
const QColor kScaleLine(224, 224, 255);
const QColor kCornerNumber(128, 128, 128);
const QColor kOverlapMark(0, 0, 0);
const QColor kAValid(0, 0, 255);
const QColor kAInvalid(192, 192, 255);
const QColor kBValid(255, 0, 0);
const QColor kBInvalid(255, 192, 192);

// The scale lines are always 2 pixels wide, the width the polygon outlines
// use, so every plot looks alike, the very first one included.
constexpr int kScaleLineWidth = 2;
constexpr int kOutlineWidth = 2;

// A painter for one of the plot bitmaps.
void beginPlotPainter(QPainter &painter, QImage &bitmap)
{
    painter.begin(&bitmap);
    setupPlotPainter(painter);
}

// A line of width 1 from a to b excluding b, for axis-parallel lines (Qt's
// aliased lines include their end point).
void lineExcludingEnd(QPainter &painter, QPoint a, QPoint b)
{
    if (a == b)
        return;
    const QPoint step((b.x() > a.x()) - (b.x() < a.x()), (b.y() > a.y()) - (b.y() < a.y()));
    painter.drawLine(a, b - step);
}

// Liang-Barsky clipping of the segment p0..p1 to the square |x|, |y| <= kDrawLimit.
// A corner far outside the plot (a typed 1e20, say) has no 32-bit pixel
// position; cutting its segments at the square keeps their direction, so the
// part that crosses the plot is drawn where it belongs.
bool clipToDrawLimit(Extended &x0, Extended &y0, Extended &x1, Extended &y1)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    // Measure from the end nearer the plot: a far end's pixel position carries
    // an absolute error of its size times the precision, which must not move
    // the visible part.
    if (std::max(std::fabs(x1), std::fabs(y1)) < std::max(std::fabs(x0), std::fabs(y0))) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    Extended t0 = 0, t1 = 1;
    const Extended dx = x1 - x0, dy = y1 - y0;
    const Extended p[4] = {-dx, dx, -dy, dy};
    const Extended q[4] = {x0 + kDrawLimit, kDrawLimit - x0, y0 + kDrawLimit, kDrawLimit - y0};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        const Extended t = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const Extended nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
    const Extended nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
    x0 = nx0, y0 = ny0, x1 = nx1, y1 = ny1;
    return true;
}

// P x Q = Px Qy - Py Qx with each product carried as a double plus its
// rounding error, so the difference stays accurate when the products nearly
// cancel, as they do for the line through two far corners that passes the view.
Extended crossAccurate(const TPolyPoint &P, const TPolyPoint &Q)
{
    const double a = P.x * Q.y, b = P.y * Q.x;
    if (!std::isfinite(a) || !std::isfinite(b))
        return Extended(P.x) * Q.y - Extended(P.y) * Q.x;
    const double ae = std::fma(P.x, Q.y, -a), be = std::fma(P.y, Q.x, -b);
    return (Extended(a) - b) + (Extended(ae) - be);
}

// Cuts the world segment P..Q down to its part near the view (the view grown
// by ten times its size on every side). The cut ends are computed from the
// line's equation dx y - dy x = -(P x Q), which keeps them accurate however
// far P and Q lie; their pixel positions are then small.
bool clipNearView(const TPolyPoint &P, const TPolyPoint &Q, TPolyPoint &A, TPolyPoint &B)
{
    if (!std::isfinite(P.x) || !std::isfinite(P.y) || !std::isfinite(Q.x) || !std::isfinite(Q.y))
        return false;
    const Extended dx = Extended(Q.x) - P.x, dy = Extended(Q.y) - P.y;
    if (dx == 0 && dy == 0)
        return false;
    const Extended c = crossAccurate(P, Q);
    const Extended w = Extended(RightTop.x) - LeftBottom.x, h = Extended(RightTop.y) - LeftBottom.y;
    const Extended xmin = LeftBottom.x - 10 * w, xmax = RightTop.x + 10 * w;
    const Extended ymin = LeftBottom.y - 10 * h, ymax = RightTop.y + 10 * h;
    const auto yAt = [&](Extended x) { return (dy * x - c) / dx; };
    const auto xAt = [&](Extended y) { return (dx * y + c) / dy; };

    // Along the line's main direction first, within the segment and the box.
    Extended ax, ay, bx, by;
    if (std::fabs(dx) >= std::fabs(dy)) {
        ax = std::max<Extended>(std::min(P.x, Q.x), xmin);
        bx = std::min<Extended>(std::max(P.x, Q.x), xmax);
        if (ax > bx)
            return false;
        ay = yAt(ax), by = yAt(bx);
    } else {
        ay = std::max<Extended>(std::min(P.y, Q.y), ymin);
        by = std::min<Extended>(std::max(P.y, Q.y), ymax);
        if (ay > by)
            return false;
        ax = xAt(ay), bx = xAt(by);
    }
    // Then in the other direction.
    const auto clamp = [&](Extended &u, Extended &v, Extended lo, Extended hi, bool uIsX) {
        if (u < lo || u > hi) {
            const Extended bound = u < lo ? lo : hi;
            u = bound;
            v = uIsX ? yAt(bound) : xAt(bound);
        }
    };
    if (std::fabs(dx) >= std::fabs(dy)) {
        if ((ay < ymin && by < ymin) || (ay > ymax && by > ymax))
            return false;
        clamp(ay, ax, ymin, ymax, false);
        clamp(by, bx, ymin, ymax, false);
    } else {
        if ((ax < xmin && bx < xmin) || (ax > xmax && bx > xmax))
            return false;
        clamp(ax, ay, xmin, xmax, true);
        clamp(bx, by, xmin, xmax, true);
    }
    A = {static_cast<double>(ax), static_cast<double>(ay)};
    B = {static_cast<double>(bx), static_cast<double>(by)};
    return true;
}

bool withinDrawLimit(Extended x, Extended y) { return std::fabs(x) < kDrawLimit && std::fabs(y) < kDrawLimit; }

void drawWorldSegment(QPainter &painter, const TPolyPoint &a, const TPolyPoint &b)
{
    Extended x0 = worldToPixelExactX(a.x), y0 = worldToPixelExactY(a.y);
    Extended x1 = worldToPixelExactX(b.x), y1 = worldToPixelExactY(b.y);
    if (!withinDrawLimit(x0, y0) && !withinDrawLimit(x1, y1)) {
        // Both ends far away: their pixel positions are too coarse to place
        // the part that may cross the plot, so cut the segment in the world.
        TPolyPoint A, B;
        if (!clipNearView(a, b, A, B))
            return;
        x0 = worldToPixelExactX(A.x), y0 = worldToPixelExactY(A.y);
        x1 = worldToPixelExactX(B.x), y1 = worldToPixelExactY(B.y);
    }
    if (!clipToDrawLimit(x0, y0, x1, y1))
        return;
    painter.drawLine(QPoint(rt::trunc32(x0), rt::trunc32(y0)), QPoint(rt::trunc32(x1), rt::trunc32(y1)));
}

// |frac(t)| with frac(t) = t minus t truncated toward zero; the quotient in
// extended precision, the result as a double.
double scaleLineOffset(int i, double origin)
{
    const Extended t = (Extended(i) * scale + origin) / (5 * Extended(scale));
    return rt::keep(std::fabs(t - std::trunc(t)));
}

bool isScaleLine(int i, double origin)
{
    const double v = scaleLineOffset(i, origin);
    return v < 0.05 || v > 0.95;
}

// Each polygon in its bright colour when its shape is valid, pale otherwise.
const QColor &colourOfA() { return AshapeOK ? kAValid : kAInvalid; }
const QColor &colourOfB() { return BshapeOK ? kBValid : kBInvalid; }

} // namespace

QFont plotFont()
{
    // "arial" at a character cell (ascent plus descent) of 18 pixels; Liberation
    // Sans has Arial's metrics.
    static const QFont font = [] {
        QFont f("Liberation Sans");
        f.setStyleHint(QFont::SansSerif);
        return fontForCellHeight(f, 18);
    }();
    return font;
}

QFont fontForCellHeight(QFont font, int cellHeight)
{
    int size = cellHeight;
    for (; size > 1; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= cellHeight)
            break;
    }
    font.setPixelSize(size);
    return font;
}

void setupBitmap(QImage &bitmap)
{
    bitmap = QImage(kPlotWidth, kPlotHeight, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
}

void createBitmaps()
{
    setupBitmap(gridBitmap);
    setupBitmap(plotBitmap);
    drawFineGrid();
}

void freeBitmaps()
{
    gridBitmap = QImage();
    plotBitmap = QImage();
}

void setupPlotPainter(QPainter &painter)
{
    // No antialiasing, so lines and fills hit whole pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(plotFont());
    painter.setBackgroundMode(Qt::TransparentMode);
}

void paintFineGrid(QPainter &painter)
{
    const int W = painter.device()->width(), H = painter.device()->height();
    painter.fillRect(0, 0, W, H, kBackground);
    painter.setPen(QPen(kFineGrid, 1));
    for (int x = 0; x < W; x += kGridStep)
        lineExcludingEnd(painter, {x, 0}, {x, H});
    for (int y = 0; y < H; y += kGridStep)
        lineExcludingEnd(painter, {0, y}, {W, y});
}

void paintScaleLines(QPainter &painter)
{
    const int W = painter.device()->width(), H = painter.device()->height();
    painter.setPen(QPen(kScaleLine, kScaleLineWidth, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i <= kGridColumns; ++i)
        if (isScaleLine(i, LeftBottom.x))
            painter.drawLine(QPoint(kGridStep * i, 0), QPoint(kGridStep * i, H));
    for (int i = 0; i <= kGridRows; ++i)
        if (isScaleLine(i, LeftBottom.y))
            painter.drawLine(QPoint(0, H - 1 - kGridStep * i), QPoint(W, H - 1 - kGridStep * i));
}

void paintPlot(QPainter &painter)
{
    paintFineGrid(painter);
    paintScaleLines(painter);
    paintPolygon(painter, polyA, colourOfA());
    paintPolygon(painter, polyB, colourOfB());
}

void drawFineGrid()
{
    QPainter painter;
    beginPlotPainter(painter, gridBitmap);
    paintFineGrid(painter);
}

void drawScaleGrid()
{
    plotBitmap = gridBitmap; // shares until the painter below writes
    QPainter painter;
    beginPlotPainter(painter, plotBitmap);
    paintScaleLines(painter);
}

void drawPolygon(const TPolygon &polygon, const QColor &colour)
{
    QPainter painter;
    beginPlotPainter(painter, plotBitmap);
    paintPolygon(painter, polygon, colour);
}

void paintPolygon(QPainter &painter, const TPolygon &polygon, const QColor &colour)
{
    const int n = polygon.count;
    const int ascent = QFontMetrics(painter.font()).ascent();

    // Outline first, numbers over it, the corner squares last (they cover the
    // ends of the outline at every corner).
    painter.setPen(QPen(colour, kOutlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int k = 1; k <= n; ++k)
        drawWorldSegment(painter, polygon.points[k], polygon.points[k < n ? k + 1 : 1]);

    painter.setPen(kCornerNumber);
    for (int k = 1; k <= n; ++k) {
        QPoint p;
        if (pixelOfPoint(polygon.points[k], p))
            painter.drawText(QPoint(p.x() + 5, p.y() + ascent), QString::number(k));
    }

    for (int k = 1; k <= n; ++k) {
        QPoint p;
        if (pixelOfPoint(polygon.points[k], p))
            painter.fillRect(QRect(p.x() - 4, p.y() - 4, 8, 8), colour);
    }
}

void redrawPlot()
{
    drawScaleGrid();
    drawPolygon(polyA, colourOfA());
    drawPolygon(polyB, colourOfB());
    showPlot();
}

void showPlot()
{
    if (ui.PaintBox1)
        ui.PaintBox1->showPlot();
}

TRect cornerRect(const TPolyPoint &point)
{
    const std::int32_t x = worldToPixelX(point.x), y = worldToPixelY(point.y);
    return {x - 5, y - 5, x + 7, y + 7};
}

void highlightCorner(const TPolyPoint &point)
{
    if (ui.PaintBox1)
        ui.PaintBox1->setHighlight(cornerRect(point).toQRect());
}

void unhighlightCorner(const TPolyPoint &point)
{
    if (ui.PaintBox1)
        ui.PaintBox1->restoreRect(cornerRect(point).toQRect());
}

void MarkOverlapCorners()
{
    // The filled ellipse inscribed in (X-4, Y-4, X+4, Y+4), row by row: the
    // pixels whose centres lie inside it. Qt's own ellipse raster is not
    // symmetric at this size.
    static constexpr int kDotInset[8] = {2, 1, 0, 0, 0, 0, 1, 2};
    {
        QPainter painter;
        beginPlotPainter(painter, plotBitmap);
        for (int k = 1; k <= overlapPoly.count; ++k) {
            QPoint p;
            if (!pixelOfPoint(overlapPoly.points[k], p))
                continue;
            for (int row = 0; row < 8; ++row)
                painter.fillRect(p.x() - 4 + kDotInset[row], p.y() - 4 + row, 8 - 2 * kDotInset[row], 1, kOverlapMark);
        }
    }
    showPlot();
}

namespace {

class TPlotOverlapDisplay : public TOverlapDisplay
{
public:
    void showProcTime(const std::string &text) override
    {
        if (ui.proctext)
            ui.proctext->setText(QString::fromStdString(text));
    }
    void MarkOverlapCorners() override { ::MarkOverlapCorners(); }
};

} // namespace

TOverlapDisplay &plotOverlapDisplay()
{
    static TPlotOverlapDisplay display;
    return display;
}
