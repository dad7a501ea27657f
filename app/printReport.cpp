// The printed one-page report: heading, date, scale, view window and results,
// the plot drawn anew in printer pixels (grid, frame, both polygons clipped to
// the frame with their corner numbers, the overlap corners), and a corner table
// for each polygon.
//
// Every plot position is the screen plot's pixel position times the page
// factor f, a single-precision value; each product with f is formed exactly
// and truncated, and every sum is checked 32-bit arithmetic. A position that
// does not fit ends the command with the runtime's error before anything is
// printed (see printReport.h). That includes a polygon corner so far away that
// its plot position has no 32-bit value: the report refuses the page rather
// than cut such an edge somewhere, since the page shows exact positions only.
#include "printReport.h"

#include "Unit1.h"
#include "dialogs.h"
#include "paramUnit.h"

#include <QDate>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>

namespace {

const QColor kBlack(0, 0, 0);
const QColor kGrid(192, 192, 192);
const QColor kPolyA(0, 0, 255);
const QColor kPolyB(255, 0, 0);
const QColor kWhite(255, 255, 255);

// Heights and distances of the page in plot pixels (multiplied by f).
constexpr std::int32_t kHeadingHeight = 25;
constexpr std::int32_t kTextHeight = 18;
constexpr std::int32_t kHeadingStep = 30; // heading to date line
constexpr std::int32_t kLineStep = 25;    // date to scale, scale to view window
constexpr std::int32_t kBlockStep = 30;   // view window to results, results to plot
constexpr std::int32_t kMarkHalf = 3;     // half the side of an overlap corner mark
constexpr std::int32_t kTableGap = 40;    // plot to tables
constexpr std::int32_t kColumnX = 100;    // table's left edge to the end of its x column
constexpr std::int32_t kColumnY = 200;    // ... and to the end of its y column
constexpr std::int32_t kTableB = 300;     // left edge of the B table

QString num3(double v) { return QString::fromStdString(rt::format3(v)); }

// The page point of a plot pixel.
std::int32_t pageX(const TPageLayout &p, std::int32_t px) { return rt::add(p.L, pageProduct(p.f, px)); }
std::int32_t pageY(const TPageLayout &p, std::int32_t py) { return rt::add(p.PT, pageProduct(p.f, py)); }

// Trunc(k x f + 0.5), the nearest whole pen width.
std::int32_t penWidth(float f, std::int32_t k) { return rt::trunc32(Extended(k) * f + 0.5L); }

void writeRightAligned(TPageCanvas &canvas, std::int32_t xRight, std::int32_t y, const QString &text)
{
    canvas.textOut(rightAlignX(canvas, xRight, text), y, text);
}

// The edges of `poly` clipped to the frame; a corner is numbered when the edge
// that ends at it ends inside the frame, so corner 1 is numbered last.
void printPolygon(TPageCanvas &canvas, const TPageLayout &p, const TPageFrame &frame, const TPolygon &poly)
{
    const int n = poly.count;
    TArray<std::int32_t, 1, 12> X{}, Y{};
    for (int k = 1; k <= n; ++k) {
        X[k] = pageX(p, worldToPixelX(poly.points[k].x));
        Y[k] = pageY(p, worldToPixelY(poly.points[k].y));
    }
    const auto edgeTo = [&](int from, int to) {
        const std::uint8_t code = printClippedLine(canvas, frame, X[from], Y[from], X[to], Y[to]);
        if (code == 3 || code == 5)
            canvas.textOut(X[to], Y[to], QString::number(to));
    };
    for (int k = 2; k <= n; ++k)
        edgeTo(k - 1, k);
    if (n >= 1)
        edgeTo(n, 1);
}

} // namespace

// ---------------------------------------------------------------------------
// Page quantities

std::int32_t pageProduct(float f, std::int32_t n)
{
    // A float's 24-bit mantissa times a 32-bit integer is exact in extended precision.
    return rt::trunc32(Extended(f) * n);
}

TPageLayout pageLayout(std::int32_t W, std::int32_t H)
{
    TPageLayout p;
    p.W = W;
    p.H = H;
    p.L = rt::trunc32(W * 0.1L);
    p.T = rt::trunc32(H * 0.1L);
    p.f = static_cast<float>(0.8L * W / (kPlotWidth - 1));
    p.R = rt::add(p.L, pageProduct(p.f, kPlotWidth));
    return p;
}

bool pointInFrame(const TPageFrame &frame, std::int32_t x, std::int32_t y)
{
    return frame.Left <= x && x <= frame.Right && frame.Top <= y && y <= frame.Bottom;
}

// ---------------------------------------------------------------------------
// The drawing surface

QFont pageFont(std::int32_t cellHeight)
{
    // Liberation Sans has Arial's metrics. Texts are written glyph after
    // glyph at their design widths, as they are measured: without kerning,
    // and without hinting, which would round each width to whole pixels.
    QFont f("Liberation Sans");
    f.setStyleHint(QFont::SansSerif);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return fontForCellHeight(f, cellHeight);
}

TPageCanvas::TPageCanvas(const QPaintDevice *device)
    : m_device(device)
{
}

const QFont &TPageCanvas::font(std::int32_t height)
{
    auto it = m_fonts.find(height);
    if (it == m_fonts.end()) {
        it = m_fonts.emplace(height, pageFont(height)).first;
    }
    return it->second;
}

void TPageCanvas::setFontHeight(std::int32_t height) { m_fontHeight = height; }

void TPageCanvas::setPen(const QColor &colour, std::int32_t width)
{
    m_penColour = colour;
    m_penWidth = width;
    m_pathOpen = false;
}

void TPageCanvas::setBrush(const QColor &colour, bool solid)
{
    m_brushColour = colour;
    m_brushSolid = solid;
}

void TPageCanvas::moveTo(std::int32_t x, std::int32_t y)
{
    m_penPos = QPoint(x, y);
    m_pathOpen = false;
}

void TPageCanvas::lineTo(std::int32_t x, std::int32_t y)
{
    if (!m_pathOpen)
        m_ops.push_back({okLine, m_penColour, m_penWidth, {m_penPos}, {}});
    m_penPos = QPoint(x, y);
    m_ops.back().points.push_back(m_penPos);
    m_pathOpen = true;
}

void TPageCanvas::fillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    if (m_brushSolid)
        m_ops.push_back({okFill, m_brushColour, 0, {QPoint(left, top), QPoint(right, bottom)}, {}});
    m_pathOpen = false;
}

void TPageCanvas::textOut(std::int32_t x, std::int32_t y, const QString &text)
{
    if (m_brushSolid)
        fillRect(x, y, rt::add(x, textWidth(text)), rt::add(y, m_fontHeight));
    m_ops.push_back({okText, m_fontColour, m_fontHeight, {QPoint(x, y)}, text});
    m_pathOpen = false;
}

std::int32_t TPageCanvas::textWidth(const QString &text)
{
    if (m_fontHeight < 1)
        return 0;
    return QFontMetrics(font(m_fontHeight), m_device).horizontalAdvance(text);
}

void TPageCanvas::replay(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBackgroundMode(Qt::TransparentMode);
    for (const TOp &op : m_ops) {
        switch (op.kind) {
        case okLine: {
            // Flat ends: a segment covers its start and stops at its end point.
            painter.setPen(QPen(op.colour, op.size, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            painter.setBrush(Qt::NoBrush);
            QPainterPath path(op.points.front());
            for (std::size_t i = 1; i < op.points.size(); ++i)
                path.lineTo(op.points[i]);
            if (op.points.size() > 2 && op.points.back() == op.points.front())
                path.closeSubpath();
            if (path.length() > 0)
                painter.drawPath(path);
            break;
        }
        case okFill:
            painter.fillRect(QRect(op.points[0], op.points[1] - QPoint(1, 1)), op.colour);
            break;
        case okText:
            if (op.size >= 1 && !op.text.isEmpty()) {
                const QFont &f = font(op.size);
                painter.setFont(f);
                painter.setPen(op.colour);
                const int ascent = QFontMetrics(f, painter.device()).ascent();
                painter.drawText(op.points[0] + QPoint(0, ascent), op.text);
            }
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// The report's drawing operations

std::int32_t rightAlignX(TPageCanvas &canvas, std::int32_t xRight, const QString &s)
{
    const std::uint16_t target = rt::narrow<std::uint16_t>(xRight);
    if (s.size() > 255)
        rt::rangeError();
    std::uint16_t total = 0;
    for (const QChar c : s)
        total = rt::narrow<std::uint16_t>(total + canvas.textWidth(QString(c)));
    return std::int32_t(target) - total;
}

std::uint8_t printClippedLine(TPageCanvas &canvas, const TPageFrame &frame, std::int32_t x1, std::int32_t y1,
                              std::int32_t x2, std::int32_t y2)
{
    const float a = float(rt::sub(x2, x1));
    const float b = float(rt::sub(y2, y1));
    std::uint8_t code = 0;
    int found = 0;
    TArray<QPoint, 1, 2> crossing{};
    bool draw = false;
    QPoint from, to;

    for (int i = 1; i <= 4 && !draw; ++i) {
        // The side: its vector (ex, ey) and the offsets (wx, wy) from (x1, y1)
        // to its start corner; top, bottom, left, right.
        const bool horizontal = i <= 2;
        const float ex = horizontal ? float(rt::sub(frame.Left, frame.Right)) : 0.0f;
        const float ey = horizontal ? 0.0f : float(rt::sub(frame.Top, frame.Bottom));
        const float wx = float(rt::sub(i == 4 ? frame.Right : frame.Left, x1));
        const float wy = float(rt::sub(i == 2 ? frame.Bottom : frame.Top, y1));

        const float den = float(Extended(a) * ey - Extended(ex) * b);
        if (den == 0) // parallel to the side
            continue;
        const float t = float((Extended(a) * wy - Extended(b) * wx) / den);
        if (t < 0 || t > 1) // misses the side
            continue;
        const float s = float((Extended(ey) * wx - Extended(ex) * wy) / den);
        if (s < 0) {
            code |= 4;
        } else if (s > 1) {
            code |= 1;
        } else {
            code |= 2;
            const QPoint p(rt::add(x1, rt::trunc32(Extended(s) * a + 0.5L)),
                           rt::add(y1, rt::trunc32(Extended(s) * b + 0.5L)));
            // A frame corner lies on two sides: crossing it is one crossing,
            // not two, or a segment that enters at a corner and leaves through
            // another side would be drawn from the corner to itself.
            if (found == 0 || crossing[found] != p)
                crossing[++found] = p;
        }

        switch (code) {
        case 2:
            if (found == 2) {
                from = crossing[1], to = crossing[2], draw = true;
            }
            break;
        case 3:
            from = crossing[found], to = QPoint(x2, y2), draw = true;
            break;
        case 5:
            from = QPoint(x1, y1), to = QPoint(x2, y2), draw = true;
            break;
        case 6:
            from = QPoint(x1, y1), to = crossing[found], draw = true;
            break;
        default:
            break;
        }
    }
    if (draw) {
        canvas.moveTo(from.x(), from.y());
        canvas.lineTo(to.x(), to.y());
    }
    return code;
}

void printCornerList(TPageCanvas &canvas, const QString &title, const TPolygon &poly, std::int32_t x,
                     std::int32_t xRight, std::int32_t yRight, std::int32_t y)
{
    const std::int32_t h = canvas.fontHeight();
    canvas.textOut(x, y, title);
    writeRightAligned(canvas, xRight, y, "x");
    writeRightAligned(canvas, yRight, y, "y");
    y = rt::add(y, h);
    for (int k = 1; k <= poly.count; ++k) {
        y = rt::add(y, h);
        writeRightAligned(canvas, x, y, QString::number(k) + ".");
        writeRightAligned(canvas, xRight, y, num3(poly.points[k].x));
        writeRightAligned(canvas, yRight, y, num3(poly.points[k].y));
    }
}

TPageLayout drawReportPage(TPageCanvas &canvas, std::int32_t W, std::int32_t H, const TReportTexts &texts)
{
    TPageLayout p = pageLayout(W, H);
    const float f = p.f;

    // The text lines.
    canvas.setFontColour(kBlack);
    std::int32_t y = p.T;
    canvas.setFontHeight(pageProduct(f, kHeadingHeight));
    canvas.textOut(p.L, y, "Velmora  Areolith");
    y = rt::add(y, pageProduct(f, kHeadingStep));
    canvas.setFontHeight(pageProduct(f, kTextHeight));
    canvas.textOut(p.L, y, "date : " + texts.date);
    y = rt::add(y, pageProduct(f, kLineStep));
    canvas.textOut(p.L, y, "scale = " + num3(scale));
    y = rt::add(y, pageProduct(f, kLineStep));
    canvas.textOut(p.L, y,
                   "LeftBottom = (" + num3(LeftBottom.x) + " , " + num3(LeftBottom.y) + ")   " + "RightTop = ("
                       + num3(RightTop.x) + " , " + num3(RightTop.y) + ")");
    y = rt::add(y, pageProduct(f, kBlockStep));
    canvas.textOut(p.L, y,
                   "A-area = " + texts.Atext + "   " + "B-area = " + texts.Btext + "   " + "Overlap-area = "
                       + texts.OVtext);

    p.PT = rt::add(y, pageProduct(f, kBlockStep));
    p.PB = rt::add(p.PT, pageProduct(f, kPlotHeight));
    const TPageFrame frame{p.L, p.PT, p.R, p.PB};

    // The screen plot's 20-pixel grid, 41 vertical and 26 horizontal lines.
    canvas.setPen(kGrid, penWidth(f, 1));
    for (std::int32_t i = 0; i <= kGridColumns; ++i) {
        const std::int32_t x = pageX(p, kGridStep * i);
        canvas.moveTo(x, p.PT);
        canvas.lineTo(x, p.PB);
    }
    for (std::int32_t i = 0; i <= kGridRows; ++i) {
        const std::int32_t gy = pageY(p, kGridStep * i);
        canvas.moveTo(p.L, gy);
        canvas.lineTo(p.R, gy);
    }

    // The frame.
    canvas.setPen(kBlack, penWidth(f, 1));
    canvas.moveTo(p.L, p.PT);
    canvas.lineTo(p.L, p.PB);
    canvas.lineTo(p.R, p.PB);
    canvas.lineTo(p.R, p.PT);
    canvas.lineTo(p.L, p.PT);

    // The polygons; corner numbers without a background.
    canvas.setBrush(kWhite, false);
    canvas.setPen(kPolyA, penWidth(f, 2));
    printPolygon(canvas, p, frame, polyA);
    canvas.setPen(kPolyB, penWidth(f, 2));
    printPolygon(canvas, p, frame, polyB);

    // The overlap corners inside the frame, as black squares.
    canvas.setBrush(kBlack, true);
    const std::int32_t d = rt::narrow<std::uint8_t>(pageProduct(f, kMarkHalf));
    if (overlapValid) {
        for (int k = 1; k <= overlapPoly.count; ++k) {
            const std::int32_t X = pageX(p, worldToPixelX(overlapPoly.points[k].x));
            const std::int32_t Y = pageY(p, worldToPixelY(overlapPoly.points[k].y));
            if (pointInFrame(frame, X, Y))
                canvas.fillRect(rt::sub(X, d), rt::sub(Y, d), rt::add(X, d), rt::add(Y, d));
        }
    }

    // The corner tables.
    canvas.setBrush(kWhite, false);
    p.LT = rt::add(p.PB, pageProduct(f, kTableGap));
    printCornerList(canvas, "APoints", polyA, p.L, rt::add(p.L, pageProduct(f, kColumnX)),
                    rt::add(p.L, pageProduct(f, kColumnY)), p.LT);
    const std::int32_t L2 = rt::add(p.L, pageProduct(f, kTableB));
    printCornerList(canvas, "BPoints", polyB, L2, rt::add(L2, pageProduct(f, kColumnX)),
                    rt::add(L2, pageProduct(f, kColumnY)), p.LT);
    return p;
}

// ---------------------------------------------------------------------------
// Printing

void printPage(TPageCanvas &page, QPrinter &printer)
{
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    const QString cannotPrint = toFile
        ? QString("Cannot create file \"%1\".").arg(QDir::toNativeSeparators(printer.outputFileName()))
        : QString("Cannot print on \"%1\".").arg(printer.printerName());
    QPainter painter;
    if (!painter.begin(&printer))
        throw TRunError(cannotPrint.toStdString());
    page.replay(painter);
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw TRunError(cannotPrint.toStdString());
}

void TForm1::printReport()
{
    if (!PrintDialog1.Execute(this))
        return;
    QPrinter &printer = PrintDialog1.Printer();
    const TReportTexts texts{QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat), Atext->text(),
                             Btext->text(), OVtext->text()};
    TPageCanvas page(&printer);
    drawReportPage(page, printer.width(), printer.height(), texts);
    printPage(page, printer);
}
