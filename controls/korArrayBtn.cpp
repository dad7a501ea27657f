#include "korArrayBtn.h"

#include <QBackingStore>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <optional>

namespace {

// The five colours every control draws with; owners cannot change them.
struct TBtnPaletteColors {
    QColor FaceColor;
    QColor DownFaceColor;
    QColor FrameColor;
    QColor LightColor;
    QColor ShadowColor;
};

const TBtnPaletteColors BtnPalette = {
    QColor(192, 192, 192),   // FaceColor: face of flat and highlighted buttons
    QColor(240, 240, 240),   // DownFaceColor: face of down buttons
    QColor(128, 128, 128),   // FrameColor: flat bevels, control frame
    QColor(255, 255, 255),   // LightColor: lit bevel and 3D frame edge
    QColor(32, 32, 32),      // ShadowColor: shaded bevel
};

// State byte layout.
constexpr std::uint8_t kGroupMask = 0x0F;
constexpr int kModeShift = 4;
constexpr std::uint8_t kModeMask = 0x30;
constexpr int kStatusShift = 6;
constexpr std::uint8_t kStatusMask = 0xC0;
constexpr std::uint8_t kExistingBtn = 0x50;   // group 0, bmLatch, stFlat
constexpr std::uint8_t kAbsentBtn = 0x00;     // group 0, bmPush, stHidden

constexpr int kMaxBtns = 48;
constexpr int kMinBtnSize = 10;
constexpr int kMaxBtnEdge = 2;
constexpr int kMinCorner = 10;
constexpr int kMaxCorner = 40;

// A byte property receives only 0..255; anything else cannot be stored.
std::uint8_t asByte(int v) { return rt::narrow<std::uint8_t>(v); }

// Button numbers given by the owner address btnState[0..48].
int checkedBtnNr(int BtnNr)
{
    if (BtnNr < 0 || BtnNr > kMaxBtns)
        rt::rangeError();
    return BtnNr;
}

// A line from (x0, y0) towards (x1, y1), horizontal or vertical, that covers
// its start pixel and stops short of its end pixel, as the bevels are defined.
void lineTo(QPainter &p, int x0, int y0, int x1, int y1, const QColor &c)
{
    if (x0 == x1 && y0 == y1)
        return;
    if (y0 == y1) {
        const int from = x1 > x0 ? x0 : x1 + 1;
        const int to = x1 > x0 ? x1 - 1 : x0;
        p.fillRect(QRect(QPoint(from, y0), QPoint(to, y0)), c);
    } else {
        const int from = y1 > y0 ? y0 : y1 + 1;
        const int to = y1 > y0 ? y1 - 1 : y0;
        p.fillRect(QRect(QPoint(x0, from), QPoint(x0, to)), c);
    }
}

// Ends the owner's access to the drawing surface when a drawing step is left,
// also when an onBtnPaint handler throws.
struct CanvasRelease {
    QPainter *&canvas;
    bool owned;
    bool *inPaint = nullptr;
    ~CanvasRelease()
    {
        if (owned)
            canvas = nullptr;
        if (inPaint)
            *inPaint = false;
    }
};

} // namespace

TKorArrayBtn::TKorArrayBtn(QWidget *parent) : QWidget(parent)
{
    // The stored values are set by the member initialisers (no property
    // writes): 2 x 2 buttons of 40 x 30, spacing 5, border 10, bs3D, edge 1.
    m_color = palette().color(QPalette::Window);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    ResetButtons();
    UpdateSize();
}

// ---- properties --------------------------------------------------------------

int TKorArrayBtn::Rows() const { return m_rows; }

void TKorArrayBtn::setRows(int v)
{
    m_rows = asByte(v);
    if (m_rows == 0)
        m_rows = 1;
    if (m_rows > kMaxBtns)
        m_rows = kMaxBtns;
    if (m_rows * m_columns > kMaxBtns)
        m_columns = 1;
    ResetButtons();
    UpdateSize();
    // the reset statuses reach the screen with the next repaint
    requestFullRepaint();
}

int TKorArrayBtn::Columns() const { return m_columns; }

void TKorArrayBtn::setColumns(int v)
{
    m_columns = asByte(v);
    if (m_columns == 0)
        m_columns = 1;
    if (m_columns > kMaxBtns)
        m_columns = kMaxBtns;
    if (m_columns * m_rows > kMaxBtns)
        m_rows = 1;
    ResetButtons();
    UpdateSize();
    // the reset statuses reach the screen with the next repaint
    requestFullRepaint();
}

int TKorArrayBtn::BtnWidth() const { return m_btnWidth; }

void TKorArrayBtn::setBtnWidth(int v)
{
    m_btnWidth = std::max<std::uint8_t>(asByte(v), kMinBtnSize);
    UpdateSize();
}

int TKorArrayBtn::BtnHeight() const { return m_btnHeight; }

void TKorArrayBtn::setBtnHeight(int v)
{
    m_btnHeight = std::max<std::uint8_t>(asByte(v), kMinBtnSize);
    UpdateSize();
}

int TKorArrayBtn::BtnEdge() const { return m_btnEdge; }

void TKorArrayBtn::setBtnEdge(int v)
{
    m_btnEdge = std::clamp<std::uint8_t>(asByte(v), 1, kMaxBtnEdge);
    RedrawAllBtns();
}

int TKorArrayBtn::BtnSpacing() const { return m_btnSpacing; }

void TKorArrayBtn::setBtnSpacing(int v)
{
    m_btnSpacing = asByte(v);
    UpdateSize();
}

int TKorArrayBtn::Border() const { return m_border; }

void TKorArrayBtn::setBorder(int v)
{
    m_border = asByte(v);
    UpdateSize();
}

TBtnShape TKorArrayBtn::BtnShape() const { return m_btnShape; }

void TKorArrayBtn::setBtnShape(TBtnShape v)
{
    m_btnShape = v;
    requestFullRepaint();
}

QColor TKorArrayBtn::Color() const { return m_color; }

void TKorArrayBtn::setColor(const QColor &c)
{
    m_color = c;
    requestFullRepaint();
}

// ---- state bytes -------------------------------------------------------------

std::uint8_t TKorArrayBtn::btnState(int n) const { return m_btnState[n]; }

TBtnMode TKorArrayBtn::GetBtnMode(int BtnNr) const
{
    return TBtnMode((m_btnState[BtnNr] & kModeMask) >> kModeShift);
}

int TKorArrayBtn::GetBtnGroup(int BtnNr) const { return m_btnState[BtnNr] & kGroupMask; }

TBtnStatus TKorArrayBtn::storedStatus(int BtnNr) const
{
    return TBtnStatus((m_btnState[BtnNr] & kStatusMask) >> kStatusShift);
}

void TKorArrayBtn::setStoredStatus(int BtnNr, TBtnStatus status)
{
    m_btnState[BtnNr] = std::uint8_t((m_btnState[BtnNr] & ~kStatusMask) | (status << kStatusShift));
}

void TKorArrayBtn::ResetButtons()
{
    const int count = btnCount();
    for (int n = 0; n <= kMaxBtns; ++n)
        m_btnState[n] = n < count ? kExistingBtn : kAbsentBtn;
}

void TKorArrayBtn::UpdateSize()
{
    if (m_rows == 0)
        m_rows = 1;
    if (m_columns == 0)
        m_columns = 1;
    resize(sizeHint());
}

QSize TKorArrayBtn::sizeHint() const
{
    return QSize(m_columns * (m_btnWidth + m_btnSpacing) - m_btnSpacing + 2 * m_border,
                 m_rows * (m_btnHeight + m_btnSpacing) - m_btnSpacing + 2 * m_border);
}

// ---- owner operations ----------------------------------------------------------

void TKorArrayBtn::SetBtnMode(int BtnNr, TBtnMode mode)
{
    checkedBtnNr(BtnNr);
    if (int(mode) > 3)
        rt::rangeError();
    m_btnState[BtnNr] = std::uint8_t((m_btnState[BtnNr] & ~kModeMask) | (mode << kModeShift));
}

TBtnStatus TKorArrayBtn::GetBtnStatus(int BtnNr) const { return storedStatus(checkedBtnNr(BtnNr)); }

void TKorArrayBtn::HideBtn(int BtnNr)
{
    checkedBtnNr(BtnNr);
    if (storedStatus(BtnNr) == stHidden)
        return;
    setStoredStatus(BtnNr, stHidden);
    if (m_hotBtn == BtnNr)
        m_hotBtn = kNoBtn;
    DrawBtn(BtnNr, stHidden);
}

void TKorArrayBtn::ReleaseBtn(int BtnNr)
{
    checkedBtnNr(BtnNr);
    if (storedStatus(BtnNr) != stDown)
        return;
    setStoredStatus(BtnNr, stFlat);
    DrawBtn(BtnNr, stFlat);
}

void TKorArrayBtn::GetBtnRect(int BtnNr, TBtnRect &rect) const
{
    const unsigned n = asByte(BtnNr);
    const unsigned c = n % m_columns;
    const unsigned r = n / m_columns;
    rect.Left = int(c) * (m_btnWidth + m_btnSpacing) + m_border;
    rect.Right = rect.Left + m_btnWidth;
    rect.Top = int(r) * (m_btnHeight + m_btnSpacing) + m_border;
    rect.Bottom = rect.Top + m_btnHeight;
}

QPainter *TKorArrayBtn::Canvas() const { return m_canvas; }

// ---- drawing -------------------------------------------------------------------

// Makes the backing image match the control's size. A new image holds only
// the background until the full repaint that a resize always brings.
bool TKorArrayBtn::ensureImage()
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = size() * dpr;
    if (m_image.size() == pixels && m_image.devicePixelRatio() == dpr)
        return true;
    if (m_canvas)   // an owner resized us from inside onBtnPaint: keep the live image
        return false;
    m_image = QImage(pixels, QImage::Format_RGB32);
    m_image.setDevicePixelRatio(dpr);
    m_image.fill(m_color);
    m_fullPending = true;
    m_hoverDrawn = kNoBtn;
    return true;
}

QImage TKorArrayBtn::restingImage() const
{
    if (m_hoverDrawn == kNoBtn)
        return m_image;
    QImage image = m_image.copy();
    TBtnRect r;
    GetBtnRect(m_hoverDrawn, r);
    QPainter p(&image);
    p.drawImage(QPoint(r.Left, r.Top), m_underHover);
    return image;
}

void TKorArrayBtn::requestFullRepaint()
{
    m_fullPending = true;
    update();
}

void TKorArrayBtn::DrawBtn(int BtnNr, TBtnStatus status)
{
    ensureImage();
    // Paint() keeps one painter open over all its buttons; single drawings
    // from mouse handlers and owner operations open their own.
    std::optional<QPainter> own;
    if (!m_canvas) {
        own.emplace(&m_image);
        own->setFont(font());
        m_canvas = &*own;
    }
    const CanvasRelease release{m_canvas, own.has_value()};
    QPainter &p = *m_canvas;

    TBtnRect r;
    GetBtnRect(BtnNr, r);
    const QRect rect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
    // Ask for the screen update first, so that a failing onBtnPaint handler
    // still leaves the screen showing the image.
    const QRect screen = rect.intersected(this->rect());
    if (!m_inPaint && !screen.isEmpty()) {
        m_ownDirty += screen;
        update(screen);
    }
    // What lies under a hover highlight is the button at rest, kept for
    // restingImage().
    if (status == stHI) {
        const qreal dpr = m_image.devicePixelRatio();
        m_underHover = m_image.copy(QRect((QPointF(rect.topLeft()) * dpr).toPoint(), (QSizeF(rect.size()) * dpr).toSize()));
        m_underHover.setDevicePixelRatio(dpr);
        m_hoverDrawn = std::uint8_t(BtnNr);
    } else if (BtnNr == m_hoverDrawn) {
        m_hoverDrawn = kNoBtn;
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(BtnPalette.FrameColor, 1));
    p.setBrush(Qt::SolidPattern);

    if (status == stHidden) {
        p.fillRect(rect, m_color);
    } else {
        QColor face, upperLeft, lowerRight;
        switch (status) {
        case stDown:
            face = BtnPalette.DownFaceColor;
            upperLeft = BtnPalette.ShadowColor;
            lowerRight = BtnPalette.LightColor;
            break;
        case stHI:
            face = BtnPalette.FaceColor;
            upperLeft = BtnPalette.LightColor;
            lowerRight = BtnPalette.ShadowColor;
            break;
        default:
            face = BtnPalette.FaceColor;
            upperLeft = BtnPalette.FrameColor;
            lowerRight = BtnPalette.FrameColor;
            break;
        }
        p.setBrush(face);
        if (m_btnShape == bs3D) {
            p.fillRect(rect, face);
            for (int i = 0; i < m_btnEdge; ++i) {
                const int left = r.Left + i, top = r.Top + i;
                const int right = r.Right - 1 - i, bottom = r.Bottom - 1 - i;
                // pen path: (right, top) -> (left, top) -> (left, bottom)
                //           -> (right, bottom) -> (right, top)
                lineTo(p, right, top, left, top, upperLeft);
                lineTo(p, left, top, left, bottom, upperLeft);
                lineTo(p, left, bottom, right, bottom, lowerRight);
                lineTo(p, right, bottom, right, top, lowerRight);
            }
            p.setPen(QPen(lowerRight, 1));
        } else {
            const int k = std::clamp(m_btnHeight / 2, kMinCorner, kMaxCorner);
            const qreal w = m_btnEdge;
            QPen pen(upperLeft, w);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            // The outline's outer edge runs along (left + 1, top + 1) ..
            // (right, bottom) exclusive; the pen is centred on the path.
            const QRectF outline(r.Left + 1 + w / 2, r.Top + 1 + w / 2,
                                 r.Right - r.Left - 1 - w, r.Bottom - r.Top - 1 - w);
            p.drawRoundedRect(outline, k / 2.0, k / 2.0);
        }
        emit onBtnPaint(this, BtnNr, status);
    }
}

void TKorArrayBtn::Paint()
{
    m_hotBtn = kNoBtn;
    m_hoverDrawn = kNoBtn;
    m_fullPending = false;
    if (!ensureImage())
        return;
    QPainter p(&m_image);
    p.setFont(font());
    m_canvas = &p;
    m_inPaint = true;
    const CanvasRelease release{m_canvas, true, &m_inPaint};

    const int w = width(), h = height();
    p.fillRect(QRect(0, 0, w, h), m_color);
    if (m_border > 0) {
        const QColor c1 = m_btnShape == bs3D ? BtnPalette.LightColor : BtnPalette.FrameColor;
        const QColor c2 = BtnPalette.FrameColor;
        lineTo(p, w - 1, 0, 0, 0, c1);
        lineTo(p, 0, 0, 0, h - 1, c1);
        lineTo(p, 0, h - 1, w - 1, h - 1, c2);
        lineTo(p, w - 1, h - 1, w - 1, 0, c2);
    }
    const int count = btnCount();
    for (int n = 0; n < count; ++n)
        if (storedStatus(n) != stHidden)
            DrawBtn(n, storedStatus(n));
}

void TKorArrayBtn::RedrawAllBtns()
{
    const int count = btnCount();
    for (int n = 0; n < count; ++n)
        DrawBtn(n, storedStatus(n));
}

void TKorArrayBtn::ReleaseGroup(int BtnNr)
{
    const int g = GetBtnGroup(BtnNr);
    const int count = btnCount();
    for (int i = 0; i < count; ++i) {
        if (i != BtnNr && GetBtnGroup(i) == g && storedStatus(i) == stDown) {
            setStoredStatus(i, stFlat);
            DrawBtn(i, stFlat);
        }
    }
}

void TKorArrayBtn::paintEvent(QPaintEvent *event)
{
    // On screen Qt paints into the window's backing store. Rendering anywhere
    // else (grab(), render()) shows the image as it stands and is no repaint
    // of the control.
    const QPaintDevice *target = QWidget::redirected(nullptr);
    QBackingStore *store = window()->backingStore();
    const bool grabbing = target && (!store || target != store->paintDevice());
    const QRegion asked = event->region();
    const bool wholeAsked = QRegion(rect()).subtracted(asked).isEmpty();
    const bool ownOnly = asked.subtracted(m_ownDirty).isEmpty();
    ensureImage();
    if (m_fullPending || (!grabbing && wholeAsked && !ownOnly)) {
        Paint();
        if (!wholeAsked && !grabbing) {
            // the rest of the screen still shows the old image
            m_ownDirty += rect();
            update();
        }
    }
    if (!grabbing)
        m_ownDirty -= asked;

    QPainter p(this);
    const qreal dpr = m_image.devicePixelRatio();
    for (const QRect &r : asked)
        p.drawImage(r, m_image, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
}

// ---- mouse -----------------------------------------------------------------------

int TKorArrayBtn::hitTest(int X, int Y) const
{
    const int x = X - m_border;
    const int y = Y - m_border;
    const int cw = m_btnWidth + m_btnSpacing;
    const int ch = m_btnHeight + m_btnSpacing;
    // C++ remainders and quotients truncate toward zero, so left of and above
    // the first button fx and fy are 0 or negative and fail the bevel test.
    const int fx = x % cw;
    const int fy = y % ch;
    if (x < m_columns * cw && y < m_rows * ch && m_btnEdge < fx && fx < m_btnWidth - m_btnEdge &&
        m_btnEdge < fy && fy < m_btnHeight - m_btnEdge) {
        const int n = (y / ch) * m_columns + x / cw;
        if (storedStatus(n) != stHidden)
            return n;
    }
    return kNoBtn;
}

void TKorArrayBtn::MouseMove(int X, int Y)
{
    const int hit = hitTest(X, Y);
    if (hit == m_hotBtn)
        return;
    setCursor(hit != kNoBtn ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const int old = m_hotBtn;
    // A hot button that has become hidden meanwhile (a write of Rows or
    // Columns) must not be drawn back.
    if (old != kNoBtn && storedStatus(old) != stDown && storedStatus(old) != stHidden)
        DrawBtn(old, stFlat);
    if (hit != kNoBtn && storedStatus(hit) != stDown)
        DrawBtn(hit, stHI);
    m_hotBtn = std::uint8_t(hit);
}

void TKorArrayBtn::MouseDown(Qt::MouseButton button)
{
    m_pressedBtn = kNoBtn;
    if (m_hotBtn == kNoBtn)
        return;
    const int hot = m_hotBtn;
    const TBtnStatus old = storedStatus(hot);
    // The button to release at the mouse-up is known before the owner hears
    // of the press: should its handler open a modal window, which swallows
    // the mouse-up, the release that stands in for it finds the button.
    switch (GetBtnMode(hot)) {
    case bmPush:
        m_pressedBtn = std::uint8_t(hot);
        break;
    case bmToggle:
        if (old == stDown)
            m_pressedBtn = std::uint8_t(hot);
        break;
    default:   // bmLatch and 3
        break;
    }
    if (old == stFlat) {
        setStoredStatus(hot, stDown);
        DrawBtn(hot, stDown);
        ReleaseGroup(hot);
        emit onBtnChange(this, hot, stDown, button);
    }
}

void TKorArrayBtn::MouseUp(Qt::MouseButton button)
{
    if (m_pressedBtn == kNoBtn)
        return;
    const int n = m_pressedBtn;
    // A button hidden while it was held (by the owner, or by a write of Rows
    // or Columns) stays hidden: releasing it would show it again.
    if (storedStatus(n) == stHidden)
        return;
    setStoredStatus(n, stFlat);
    DrawBtn(n, stFlat);
    emit onBtnChange(this, n, stFlat, button);
}

void TKorArrayBtn::MouseLeave()
{
    if (m_hotBtn != kNoBtn) {
        const int old = m_hotBtn;
        if (storedStatus(old) != stDown && storedStatus(old) != stHidden)
            DrawBtn(old, stFlat);
        m_hotBtn = kNoBtn;
    }
    emit OnLeave(this);
}

void TKorArrayBtn::mousePressEvent(QMouseEvent *event)
{
    m_held.press(event->button());
    MouseDown(event->button());
}

// The second press of a double click is a press like any other.
void TKorArrayBtn::mouseDoubleClickEvent(QMouseEvent *event) { mousePressEvent(event); }

void TKorArrayBtn::mouseMoveEvent(QMouseEvent *event)
{
    // A button pressed here and no longer held was released where the
    // release could not reach the control.
    m_held.releaseLost(event->buttons(), [this](Qt::MouseButton b) { MouseUp(b); });
    const QPoint pos = event->position().toPoint();
    MouseMove(pos.x(), pos.y());
}

// Qt grabs the mouse while a button is held, so the release arrives here even
// with the pointer outside the control.
void TKorArrayBtn::mouseReleaseEvent(QMouseEvent *event)
{
    // A release the control has already stood in for is not a second one.
    if (m_held.release(event->button()))
        MouseUp(event->button());
}

bool TKorArrayBtn::event(QEvent *event)
{
    // A modal window that opens now takes the mouse: the releases of the
    // buttons held on the control go to it. They are released here instead,
    // so that no push button stays down.
    if (event->type() == QEvent::WindowBlocked)
        m_held.releaseLost(Qt::NoButton, [this](Qt::MouseButton b) { MouseUp(b); });
    return QWidget::event(event);
}

void TKorArrayBtn::enterEvent(QEnterEvent *) { emit OnEnter(this); }

void TKorArrayBtn::leaveEvent(QEvent *) { MouseLeave(); }

void TKorArrayBtn::showEvent(QShowEvent *)
{
    m_fullPending = true;
    m_ownDirty = QRegion();
}

void TKorArrayBtn::resizeEvent(QResizeEvent *)
{
    ensureImage();
    m_fullPending = true;
}
