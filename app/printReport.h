// The printed one-page report: its page quantities, the drawing surface the
// page is composed on, and the report's drawing operations.
//
// The page is composed first on a TPageCanvas, which records every line, fill
// and text in printer pixels and measures texts with the printer's fonts; only
// a page composed without an error is then painted on the printer. So a range
// error on the way (a position that does not fit 32 bits, a mark or a text
// too large) ends the command before any document is begun: no partial page
// reaches the printer or a PDF file.
#pragma once

#include "OvUnit.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class QPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

// ---------------------------------------------------------------------------
// Page quantities, in printer pixels from the top-left of the printable area.

// Trunc(f x n): the product of the single-precision page factor and an
// integer, formed exactly, truncated toward zero into 32 bits (checked).
std::int32_t pageProduct(float f, std::int32_t n);

struct TPageLayout {
    std::int32_t W = 0, H = 0; // the printer's page in printer pixels
    std::int32_t L = 0;        // left edge of everything
    std::int32_t T = 0;        // top of the first text line
    float f = 0;               // printer pixels per plot pixel
    std::int32_t R = 0;        // plot frame right
    std::int32_t PT = 0;       // plot frame top, below the text lines
    std::int32_t PB = 0;       // plot frame bottom
    std::int32_t LT = 0;       // top of the corner tables
};

// W, H, L, T, f and R of a page of W x H printer pixels.
TPageLayout pageLayout(std::int32_t W, std::int32_t H);

// The plot frame: all four bounds belong to it.
struct TPageFrame {
    std::int32_t Left, Top, Right, Bottom;
};

bool pointInFrame(const TPageFrame &frame, std::int32_t x, std::int32_t y);

// ---------------------------------------------------------------------------
// The drawing surface of the page

// The page's font "arial" at a character cell height (ascent plus descent)
// of `cellHeight` printer pixels.
QFont pageFont(std::int32_t cellHeight);

// The drawing surface of the page: pen, brush, font, lines, filled rectangles
// and texts, recorded in printer pixels. Texts are measured with the fonts of
// `device` (the printer); without a device, with the screen's.
class TPageCanvas {
public:
    enum TOpKind : std::uint8_t { okLine, okFill, okText };

    // One thing drawn. okLine: a path through `points` (each segment ends
    // short of its end point; a path that ends where it began is closed)
    // with a pen of `size` pixels. okFill: the rectangle from points[0] to
    // points[1], right and bottom excluded. okText: `text` with its top-left
    // at points[0] in a font of cell height `size`.
    struct TOp {
        TOpKind kind;
        QColor colour;
        std::int32_t size;
        std::vector<QPoint> points;
        QString text;
    };

    explicit TPageCanvas(const QPaintDevice *device = nullptr);

    // Font "arial"; the height is the character cell height (ascent plus
    // descent) in pixels.
    void setFontHeight(std::int32_t height);
    std::int32_t fontHeight() const { return m_fontHeight; }
    void setFontColour(const QColor &colour) { m_fontColour = colour; }
    void setPen(const QColor &colour, std::int32_t width);
    // A solid brush fills rectangles and the background of texts; a
    // transparent one (solid = false) neither.
    void setBrush(const QColor &colour, bool solid);

    void moveTo(std::int32_t x, std::int32_t y);
    void lineTo(std::int32_t x, std::int32_t y);
    void fillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    void textOut(std::int32_t x, std::int32_t y, const QString &text);
    // Width of `text` in the current font.
    std::int32_t textWidth(const QString &text);

    const std::vector<TOp> &ops() const { return m_ops; }
    // Paints everything recorded, in order.
    void replay(QPainter &painter);

private:
    const QFont &font(std::int32_t height);

    const QPaintDevice *m_device;
    std::map<std::int32_t, QFont> m_fonts;
    std::vector<TOp> m_ops;
    std::int32_t m_fontHeight = 0;
    QColor m_fontColour{0, 0, 0};
    QColor m_penColour{0, 0, 0};
    std::int32_t m_penWidth = 1;
    QColor m_brushColour{255, 255, 255};
    bool m_brushSolid = true;
    QPoint m_penPos;
    bool m_pathOpen = false; // the last op is a path that ends at m_penPos
};

// ---------------------------------------------------------------------------
// The report's drawing operations.

// The x at which `s` must start to end at `xRight`, every character measured
// by itself. xRight must lie in 0..65535, s hold at most 255 characters and
// the widths add up to at most 65535; anything else is a range error.
std::int32_t rightAlignX(TPageCanvas &canvas, std::int32_t xRight, const QString &s);

// Draws the part of the segment (x1, y1)-(x2, y2) inside `frame`, computed in
// single precision, and returns its position code: 5 both ends inside,
// 3 start outside and end inside, 6 start inside and end outside, 2 crossing
// the frame twice; any other code (0, 1, 4, 7) draws nothing.
std::uint8_t printClippedLine(TPageCanvas &canvas, const TPageFrame &frame, std::int32_t x1, std::int32_t y1,
                              std::int32_t x2, std::int32_t y2);

// A polygon's corner table: the title at (x, y), then the corners two lines
// further down, their numbers ending at x and their coordinates at xRight and
// yRight.
void printCornerList(TPageCanvas &canvas, const QString &title, const TPolygon &poly, std::int32_t x,
                     std::int32_t xRight, std::int32_t yRight, std::int32_t y);

// What the page shows of the main window: the date and the result fields.
struct TReportTexts {
    QString date;
    QString Atext;
    QString Btext;
    QString OVtext;
};

// Composes the whole page for a printer page of W x H pixels from the
// workspace (polygons, scale, view, overlap) and `texts`.
TPageLayout drawReportPage(TPageCanvas &canvas, std::int32_t W, std::int32_t H, const TReportTexts &texts);

// Paints a composed page as one document on `printer`. A PDF file is written
// under a temporary name and takes the chosen name only when complete.
void printPage(TPageCanvas &page, QPrinter &printer);
