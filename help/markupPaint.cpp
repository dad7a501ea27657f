#include "markupPaint.h"

#include "paramUnit.h"

#include <QFontMetrics>
#include <QPainter>

#include <array>
#include <map>
#include <memory>

namespace {

// A font of the mark-up with the metrics the painter needs, measured once.
struct TFontCache {
    QFont font;
    int ascent = 0;
    int cellHeight = 0;
    std::array<int, 256> widths{};
};

const TFontCache &cacheFor(const TMarkupFont &font)
{
    static std::map<std::pair<int, int>, std::unique_ptr<TFontCache>> caches;
    std::unique_ptr<TFontCache> &entry = caches[{font.height, font.style}];
    if (!entry) {
        entry = std::make_unique<TFontCache>();
        // "arial" is shown in Liberation Sans, which has Arial's metrics.
        QFont f("Liberation Sans");
        f.setStyleHint(QFont::SansSerif);
        f.setBold(font.style == fsBold);
        f.setItalic(font.style == fsItalic);
        entry->font = fontForCellHeight(f, font.height);
        const QFontMetrics metrics(entry->font);
        entry->ascent = metrics.ascent();
        entry->cellHeight = metrics.height();
        for (int c = 0; c < 256; ++c)
            entry->widths[c] = metrics.horizontalAdvance(QChar(c));
    }
    return *entry;
}

// A line of the box, 2 pixels wide: the pixel rows (or columns) on either side
// of the line's coordinate, reaching one pixel beyond both ends so that bars
// and lines meet in closed corners.
void fillHorizontal(QPainter &p, int x1, int x2, int y)
{
    p.fillRect(QRect(x1 - 1, y - 1, x2 - x1 + 2, kBoxLineWidth), kBoxLineColour);
}

void fillVertical(QPainter &p, int x, int y1, int y2)
{
    p.fillRect(QRect(x - 1, y1 - 1, kBoxLineWidth, y2 - y1 + 2), kBoxLineColour);
}

void paintText(QPainter &p, const TDrawStep &step, const QColor &textColour)
{
    const TFontCache &cache = cacheFor(step.font);
    const int top = step.y + step.offset;
    if (step.opaque) {
        int width = 0;
        for (const char ch : step.text)
            width += cache.widths[static_cast<unsigned char>(ch)];
        p.fillRect(QRect(step.x, top, width, cache.cellHeight), kMarkedBackground);
    }
    p.setFont(cache.font);
    p.setPen(textColour);
    int x = step.x;
    for (const char ch : step.text) {
        const auto c = static_cast<unsigned char>(ch);
        p.drawText(QPoint(x, top + cache.ascent), QString(QChar(c)));
        x += cache.widths[c];
    }
}

} // namespace

QFont markupQFont(const TMarkupFont &font) { return cacheFor(font).font; }

int markupCharWidth(unsigned char ch, const TMarkupFont &font) { return cacheFor(font).widths[ch]; }

const TCharWidth &markupWidths()
{
    static const TCharWidth widths = markupCharWidth;
    return widths;
}

void paintSteps(QPainter &painter, const std::vector<TDrawStep> &steps, const QColor &textColour)
{
    for (const TDrawStep &step : steps) {
        switch (step.kind) {
        case skText:
            paintText(painter, step, textColour);
            break;
        case skBar:
            fillVertical(painter, step.x, step.y, step.y2);
            break;
        case skLines:
            fillHorizontal(painter, step.x, step.x2, step.y);
            fillHorizontal(painter, step.x, step.x2, step.y2);
            break;
        case skTab:
        case skTarget:
            break;
        }
    }
}
