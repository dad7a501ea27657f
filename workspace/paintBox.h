// The plot's paint surface. Its paint event copies plotBitmap and draws the
// transient marks over it: the corner highlight and the cursor mark. The marks
// are kept as state here, never drawn into plotBitmap, so an export or a
// redraw never carries them. showPlot covers both until they are set again.
//
// The marks behave as if drawn straight onto the screen: each new mark lies
// over the ones before it, and copying a rectangle of plotBitmap back covers
// whatever part of any mark lies inside it, so a partly covered mark shows
// only its uncovered part.
//
// A press on the box always meets its release: when the release cannot arrive
// (a modal window opened while the mouse button was held, or the button is
// found up at the next move), the box reports the release itself.
#pragma once

#include "heldButtons.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <vector>

class TPaintBox : public QWidget
{
    Q_OBJECT

public:
    explicit TPaintBox(QWidget *parent = nullptr);

    // Show plotBitmap as it is now; both marks are covered.
    void showPlot();

    // The corner highlight: a magenta square outline, 2 pixels wide, drawn
    // inside the 12 x 12 rectangle `rect` (a corner's cornerRect).
    void setHighlight(const QRect &rect);
    // Copies the rectangle of the last highlight back from plotBitmap.
    void eraseHighlight();
    bool highlightShown() const { return m_highlightShown; }

    // The cursor mark: `mark` drawn opaque with its top-left pixel at `topLeft`.
    void setCursorMark(const QPoint &topLeft, const QImage &mark);
    void clearCursorMark();
    bool cursorMarkShown() const { return m_cursorShown; }
    QPoint cursorMarkPos() const { return m_cursorPos; }

    // Copying a rectangle of plotBitmap back onto the box covers the part of
    // every mark that lies inside it.
    void restoreRect(const QRect &rect);

    // What the box shows now: plotBitmap as last shown plus the visible marks.
    QImage shownImage() const;
    // The same without the marks.
    QImage plotImage() const;

signals:
    void mouseMoved(Qt::KeyboardModifiers shift, int x, int y);
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum TMarkKind { mtHighlight, mtCursor };
    struct TMark {
        TMarkKind kind;
        QRect rect;     // the highlight's rectangle, or the cursor mark's pixels
        QRegion shown;  // the part of rect not covered since it was drawn
    };

    void paintMarks(QPainter &painter) const;
    // Reports the release of every button pressed on the box that is not
    // in `stillHeld`.
    void releaseLost(Qt::MouseButtons stillHeld, Qt::KeyboardModifiers shift);
    void addMark(TMarkKind kind, const QRect &rect);
    void dropMarks(TMarkKind kind);

    QImage m_shown; // plotBitmap as of the last showPlot
    // Where the highlight was drawn last, kept until it is erased even when
    // other marks or copies have covered all of it since: erasing copies this
    // whole rectangle back, as copying from the bitmap does on a screen.
    QRect m_highlightRect;
    bool m_highlightShown = false;
    QImage m_cursorMark;
    QPoint m_cursorPos;
    bool m_cursorShown = false;
    std::vector<TMark> m_marks; // in drawing order, the last one on top
    THeldButtons m_held;            // pressed on the box, releases not yet seen
    QPoint m_lastPos;               // of the last mouse event
};
