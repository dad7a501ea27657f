#include "paintBox.h"

#include "paramUnit.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kHighlightColour(255, 0, 255);
}

TPaintBox::TPaintBox(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kPlotWidth, kPlotHeight);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::showPlot()
{
    m_shown = plotBitmap;
    m_highlightShown = false;
    m_cursorShown = false;
    update();
}

void TPaintBox::setHighlight(const QRect &rect)
{
    if (m_highlightShown)
        update(m_highlightRect);
    m_highlightRect = rect;
    m_highlightShown = true;
    update(rect);
}

void TPaintBox::clearHighlight()
{
    if (m_highlightShown)
        update(m_highlightRect);
    m_highlightShown = false;
}

void TPaintBox::setCursorMark(const QPoint &topLeft, const QImage &mark)
{
    if (m_cursorShown)
        update(QRect(m_cursorPos, m_cursorMark.size()));
    m_cursorMark = mark;
    m_cursorPos = topLeft;
    m_cursorShown = true;
    update(QRect(topLeft, mark.size()));
}

void TPaintBox::clearCursorMark()
{
    if (m_cursorShown)
        update(QRect(m_cursorPos, m_cursorMark.size()));
    m_cursorShown = false;
}

void TPaintBox::restoreRect(const QRect &rect)
{
    if (m_highlightShown && rect.contains(m_highlightRect))
        clearHighlight();
    if (m_cursorShown && rect.contains(QRect(m_cursorPos, m_cursorMark.size())))
        clearCursorMark();
}

void TPaintBox::paintMarks(QPainter &painter) const
{
    if (m_highlightShown) {
        // The outline runs through the second pixel from the rectangle's left
        // and top and the third from its right and bottom; a 2-pixel pen then
        // covers the rectangle's outer ring of the square.
        const int L = m_highlightRect.left();
        const int T = m_highlightRect.top();
        const int R = m_highlightRect.left() + m_highlightRect.width();
        const int B = m_highlightRect.top() + m_highlightRect.height();
        QPen pen(kHighlightColour, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QPoint outline[] = {{L + 1, T + 1}, {L + 1, B - 2}, {R - 2, B - 2}, {R - 2, T + 1}, {L + 1, T + 1}};
        painter.drawPolyline(outline, 5);
    }
    if (m_cursorShown)
        painter.drawImage(m_cursorPos, m_cursorMark);
}

QImage TPaintBox::shownImage() const
{
    QImage image = m_shown.isNull() ? QImage(kPlotWidth, kPlotHeight, QImage::Format_RGB32) : m_shown.copy();
    if (m_shown.isNull())
        image.fill(Qt::white);
    QPainter painter(&image);
    paintMarks(painter);
    return image;
}

void TPaintBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_shown.isNull())
        painter.fillRect(rect(), palette().window());
    else
        painter.drawImage(0, 0, m_shown);
    paintMarks(painter);
}

void TPaintBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit mouseMoved(event->modifiers(), p.x(), p.y());
}

void TPaintBox::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit mousePressed(event->button(), event->modifiers(), p.x(), p.y());
}

void TPaintBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit mouseReleased(event->button(), event->modifiers(), p.x(), p.y());
}
