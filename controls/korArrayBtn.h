// TKorArrayBtn: a self-drawn grid of up to 48 equal buttons with a hover
// highlight and three click behaviours (momentary, latching, toggle). The
// control draws the bevels and faces; the owner paints captions in its
// onBtnPaint handler on Canvas(), placing them with GetBtnRect.
//
// Drawing model: the control keeps a backing image of its whole area. Drawing
// a single button (hover, press, release, HideBtn, ReleaseBtn) paints into the
// image at once and asks Qt to update only that rectangle; the paint event
// copies the image to the screen. Paint() is the full repaint: it rebuilds the
// image from the stored statuses and forgets the hover. It runs for the paint
// event that follows a show, a resize, a write of BtnShape, Color, Rows or
// Columns, and for any paint event that covers the whole control without all
// of it having been asked for by the control's own button drawing (an
// update()/repaint() without a rectangle, the window being exposed). Painting
// the control anywhere but on screen (grab(), render()) is not a repaint: it
// shows the image as it is and keeps the hover.
//
// A press on the control always meets its release: when the release cannot
// arrive (a modal window opened while the mouse button was held, or the
// button is found up at the next move), the control releases as if it had.
#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <cstdint>

#include "heldButtons.h"
#include "runtime.h"

class QPainter;

enum TBtnShape : std::uint8_t { bsFlat = 0, bs3D = 1 };
enum TBtnStatus : std::uint8_t { stHidden = 0, stFlat = 1, stDown = 2, stHI = 3 };
enum TBtnMode : std::uint8_t { bmPush = 0, bmLatch = 1, bmToggle = 2 };
struct TBtnRect { int Left, Top, Right, Bottom; };   // right and bottom excluded

class TKorArrayBtn : public QWidget {
    Q_OBJECT
public:
    explicit TKorArrayBtn(QWidget *parent = nullptr);

    // Byte-valued properties. A write outside 0..255 cannot be a byte and is a
    // range error; values inside are adjusted as each setter says.
    int Rows() const;       void setRows(int v);
    int Columns() const;    void setColumns(int v);
    int BtnWidth() const;   void setBtnWidth(int v);
    int BtnHeight() const;  void setBtnHeight(int v);
    int BtnEdge() const;    void setBtnEdge(int v);
    int BtnSpacing() const; void setBtnSpacing(int v);
    int Border() const;     void setBorder(int v);
    TBtnShape BtnShape() const; void setBtnShape(TBtnShape v);
    QColor Color() const;   void setColor(const QColor &c);
    // (Font: the QWidget font)

    // Owner operations; a button number outside 0..48 is a range error.
    void SetBtnMode(int BtnNr, TBtnMode mode);
    TBtnStatus GetBtnStatus(int BtnNr) const;
    void HideBtn(int BtnNr);
    void ReleaseBtn(int BtnNr);
    // Any byte is accepted: the rectangle of a button that does not exist
    // lies outside the grid.
    void GetBtnRect(int BtnNr, TBtnRect &rect) const;

    // The drawing surface for onBtnPaint handlers: a painter on the control's
    // backing image, valid only while an onBtnPaint signal is being handled.
    QPainter *Canvas() const;

    // The control as it shows itself now, but with the button under the
    // pointer at rest instead of lit: for pictures of the control.
    QImage restingImage() const;

    // Read-only views of the inner state, for tests and diagnostics.
    int hotBtn() const { return m_hotBtn; }
    int pressedBtn() const { return m_pressedBtn; }
    std::uint8_t btnState(int n) const;

    QSize sizeHint() const override;

signals:
    void onBtnChange(TKorArrayBtn *sender, int BtnNr, TBtnStatus status, Qt::MouseButton button);
    void onBtnPaint(TKorArrayBtn *sender, int BtnNr, TBtnStatus status);
    void OnEnter(TKorArrayBtn *sender);
    void OnLeave(TKorArrayBtn *sender);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int kNoBtn = 48;   // "no button" wherever a number is held

    TBtnMode GetBtnMode(int BtnNr) const;
    int GetBtnGroup(int BtnNr) const;
    TBtnStatus storedStatus(int BtnNr) const;
    void setStoredStatus(int BtnNr, TBtnStatus status);
    int btnCount() const { return m_rows * m_columns; }

    void ResetButtons();
    void UpdateSize();
    void DrawBtn(int BtnNr, TBtnStatus status);
    void Paint();
    void RedrawAllBtns();
    void ReleaseGroup(int BtnNr);
    int hitTest(int X, int Y) const;

    void MouseDown(Qt::MouseButton button);
    void MouseMove(int X, int Y);
    void MouseUp(Qt::MouseButton button);
    void MouseLeave();

    bool ensureImage();
    void requestFullRepaint();

    std::uint8_t m_hotBtn = kNoBtn;
    std::uint8_t m_rows = 2;
    std::uint8_t m_columns = 2;
    std::uint8_t m_btnWidth = 40;
    std::uint8_t m_btnHeight = 30;
    std::uint8_t m_btnEdge = 1;
    std::uint8_t m_btnSpacing = 5;
    std::uint8_t m_border = 10;
    TBtnShape m_btnShape = bs3D;
    // One packed byte per button: group in bits 0-3, TBtnMode in bits 4-5,
    // stored TBtnStatus (never stHI) in bits 6-7. Index 48 is "no button" and
    // always reads stHidden.
    TArray<std::uint8_t, 0, 48> m_btnState{};
    std::uint8_t m_pressedBtn = kNoBtn;
    THeldButtons m_held; // pressed on the control, releases not yet seen
    QColor m_color;

    QImage m_image;              // backing image of the whole control
    QImage m_underHover;         // the lit button's area as it was before it lit
    std::uint8_t m_hoverDrawn = kNoBtn; // the button shown lit in m_image
    QPainter *m_canvas = nullptr; // live only while drawing into m_image
    QRegion m_ownDirty;          // screen areas asked for by button drawing
    bool m_fullPending = true;   // the next paint event rebuilds the image
    bool m_inPaint = false;      // Paint() is rebuilding the whole image
};
