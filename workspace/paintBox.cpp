#include "paintBox.h"

#include "paramUnit.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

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
    m_marks.clear();
    m_highlightShown = false;
    m_cursorShown = false;
    update();
}

void TPaintBox::addMark(TMarkKind kind, const QRect &rect)
{
    m_marks.push_back({kind, rect, QRegion(rect)});
    update(rect);
}

void TPaintBox::dropMarks(TMarkKind kind)
{
    std::erase_if(m_marks, [&](const TMark &m) {
        if (m.kind != kind)
            return false;
        update(m.shown);
        return true;
    });
}

void TPaintBox::setHighlight(const QRect &rect)
{
    m_highlightRect = rect;
    m_highlightShown = true;
    addMark(mtHighlight, rect);
}

void TPaintBox::eraseHighlight()
{
    if (!m_highlightRect.isNull())
        restoreRect(m_highlightRect);
}

void TPaintBox::setCursorMark(const QPoint &topLeft, const QImage &mark)
{
    m_cursorMark = mark;
    m_cursorPos = topLeft;
    m_cursorShown = true;
    addMark(mtCursor, QRect(topLeft, mark.size()));
}

void TPaintBox::clearCursorMark()
{
    dropMarks(mtCursor);
    m_cursorShown = false;
}

void TPaintBox::restoreRect(const QRect &rect)
{
    for (TMark &m : m_marks)
        m.shown -= rect;
    std::erase_if(m_marks, [](const TMark &m) { return m.shown.isEmpty(); });
    m_highlightShown = std::any_of(m_marks.begin(), m_marks.end(), [](const TMark &m) { return m.kind == mtHighlight; });
    m_cursorShown = std::any_of(m_marks.begin(), m_marks.end(), [](const TMark &m) { return m.kind == mtCursor; });
    update(rect);
}

void TPaintBox::paintMarks(QPainter &painter) const
{
    for (const TMark &m : m_marks) {
        painter.save();
        painter.setClipRegion(m.shown);
        if (m.kind == mtHighlight) {
            // The outline runs through the second pixel from the rectangle's
            // left and top and the third from its right and bottom; a 2-pixel
            // pen then covers the rectangle's outer ring of the square.
            const int L = m.rect.left();
            const int T = m.rect.top();
            const int R = m.rect.left() + m.rect.width();
            const int B = m.rect.top() + m.rect.height();
            QPen pen(kHighlightColour, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            const QPoint outline[] = {{L + 1, T + 1}, {L + 1, B - 2}, {R - 2, B - 2}, {R - 2, T + 1}, {L + 1, T + 1}};
            painter.drawPolyline(outline, 5);
        } else {
            painter.drawImage(m.rect.topLeft(), m_cursorMark);
        }
        painter.restore();
    }
}

QImage TPaintBox::plotImage() const
{
    if (!m_shown.isNull())
        return m_shown;
    QImage image(kPlotWidth, kPlotHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QImage TPaintBox::shownImage() const
{
    QImage image = plotImage().copy();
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

void TPaintBox::releaseLost(Qt::MouseButtons stillHeld, Qt::KeyboardModifiers shift)
{
    m_held.releaseLost(stillHeld,
                       [&](Qt::MouseButton b) { emit mouseReleased(b, shift, m_lastPos.x(), m_lastPos.y()); });
}

bool TPaintBox::event(QEvent *event)
{
    // A modal window that opens now takes the mouse: the releases of the
    // buttons held on the box go to it, so the box reports them at once.
    if (event->type() == QEvent::WindowBlocked)
        releaseLost(Qt::NoButton, QGuiApplication::keyboardModifiers());
    return QWidget::event(event);
}

void TPaintBox::mouseMoveEvent(QMouseEvent *event)
{
    // A button pressed here and no longer held was released where the
    // release could not reach the box.
    releaseLost(event->buttons(), event->modifiers());
    const QPoint p = event->position().toPoint();
    m_lastPos = p;
    emit mouseMoved(event->modifiers(), p.x(), p.y());
}

void TPaintBox::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    m_lastPos = p;
    m_held.press(event->button());
    emit mousePressed(event->button(), event->modifiers(), p.x(), p.y());
}

void TPaintBox::mouseReleaseEvent(QMouseEvent *event)
{
    // A release the box has already reported is not a second one.
    if (!m_held.release(event->button()))
        return;
    const QPoint p = event->position().toPoint();
    m_lastPos = p;
    emit mouseReleased(event->button(), event->modifiers(), p.x(), p.y());
}
