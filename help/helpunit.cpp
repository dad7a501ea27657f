/*
 * Shows the help text as pages in a modal window. The stored lines are loaded into ListBox1 once,
 * and OpenHelp resets to page 1 and runs the dialog. The helpbox only copies its canvas image to
 * the screen, and every page and highlight is drawn into that image. On each page the first line
 * is the title, and the others are interpreted as help mark-up. A line naming a page in range
 * becomes a jump target: it highlights under the mouse and turns to that page on a click. Keys,
 * the page-1 button and held presses on the page-number field also turn pages.
 */
#include "helpunit.h"

#include "markup.h"
#include "markupPaint.h"
#include "storedText.h"
#include "textCodec.h"
#include "textSource.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

// Null until the program sets it; while it is null, openHelpWindow does nothing.
Thelpform *helpform = nullptr;

namespace {

const QColor kFace(240, 240, 240);
const QColor kPageBackground(240, 240, 192);
const QColor kBevelLight(240, 240, 240);
const QColor kBevelDark(0, 0, 0);
const QColor kTextColour(0, 0, 0);
const QColor kNavy(0, 0, 128);
const QColor kHighlightPen(0, 0, 160);

constexpr int kBevelWidth = 3;
constexpr int kInnerMargin = 5;     // page changes clear inside this margin; the bevel stays
constexpr int kHighlightRows = 20;  // a highlighted line covers rows 24 n to 24 n + 19
// Milliseconds between repeated page turns while a button is held on the page-number field.
constexpr int kRepeatInterval = 1000;

struct TPlace {
    int left, top, width, height;
};
constexpr TPlace kHelpbox{8, 56, 800, 610};
constexpr TPlace kSubtitle{8, 8, 561, 33};
constexpr TPlace kPage1Btn{680, 8, 33, 33};
constexpr TPlace kPagenrdisplay{720, 8, 57, 33};
constexpr int kFieldFont = 19;
constexpr int kLabelFont = 13;

// Control fonts: "MS Sans Serif" shown in Liberation Sans, heights in pixels.
QFont controlFont(int pixels)
{
    QFont f("Liberation Sans");
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    return f;
}

QLabel *sunkenField(QWidget *parent, const TPlace &place, Qt::Alignment align)
{
    auto *field = new QLabel(parent);
    field->setGeometry(place.left, place.top, place.width, place.height);
    field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    field->setFont(controlFont(kFieldFont));
    field->setTextFormat(Qt::PlainText);
    field->setAlignment(align | Qt::AlignVCenter);
    return field;
}

void caption(QWidget *parent, const QString &text, int x, int y)
{
    auto *label = new QLabel(text, parent);
    label->setFont(controlFont(kLabelFont));
    label->adjustSize();
    label->move(x, y);
}

// A line of 1-pixel width from `from` towards `to`, the end point excluded.
// Only horizontal and vertical lines occur.
void lineTo(QPainter &p, QPoint from, QPoint to, const QColor &colour)
{
    if (from == to)
        return;
    // The end point is stepped back one pixel towards from. For (799, 0) to (0, 0) the step is
    // (-1, 0), so last is (1, 0) and x 1 to 799 of row 0 are filled.
    const QPoint last = to - QPoint((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
    // A QRect built from two corners includes both, so the corners are ordered by min and max to
    // accept either direction.
    p.fillRect(QRect(QPoint(std::min(from.x(), last.x()), std::min(from.y(), last.y())),
                     QPoint(std::max(from.x(), last.x()), std::max(from.y(), last.y()))),
               colour);
}

} // namespace

QString UnscrambleLine(const QString &stored)
{
    // Latin-1 both ways: each character of a stored line stands for one byte.
    return QString::fromLatin1(UnscrambleBytes(stored.toLatin1().toStdString()));
}

// ---------------------------------------------------------------------------
// The paint area

THelpBox::THelpBox(QWidget *parent)
    : QWidget(parent)
{
    // Move events arrive without a button held, so hovering can highlight jump targets.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void THelpBox::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // Only the exposed part of the canvas is copied; no drawing goes straight to the widget.
    p.drawImage(event->rect(), canvas, event->rect());
}

void THelpBox::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved(event->position().toPoint().x(), event->position().toPoint().y());
}

void THelpBox::mousePressEvent(QMouseEvent *event)
{
    emit mousePressed(event->button(), event->position().toPoint().x(), event->position().toPoint().y());
}

void THelpBox::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseReleased(event->button(), event->position().toPoint().x(), event->position().toPoint().y());
}

void THelpBox::leaveEvent(QEvent *) { emit mouseLeft(); }

// ---------------------------------------------------------------------------
// The window

Thelpform::Thelpform(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    // Lines stay scrambled in ListBox1 and are unscrambled one by one as they are drawn.
    for (int i = 0; i < helpStoredText.count; ++i)
        ListBox1 << QString::fromLatin1(helpStoredText.lines[i]);
    createControls();
    wireEvents();
    hide();
}

void Thelpform::createControls()
{
    setWindowTitle("helpform");
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);
    QPalette face = palette();
    face.setColor(QPalette::Window, kFace);
    setPalette(face);
    setAutoFillBackground(true);

    helpbox = new THelpBox(this);
    helpbox->setGeometry(kHelpbox.left, kHelpbox.top, kHelpbox.width, kHelpbox.height);
    helpbox->canvas = QImage(kHelpbox.width, kHelpbox.height, QImage::Format_RGB32);
    helpbox->canvas.fill(kPageBackground);

    subtitle = sunkenField(this, kSubtitle, Qt::AlignLeft);
    subtitle->setIndent(6);
    QPalette navy = subtitle->palette();
    navy.setColor(QPalette::WindowText, kNavy);
    subtitle->setPalette(navy);

    page1Btn = new QPushButton("1", this);
    page1Btn->setGeometry(kPage1Btn.left, kPage1Btn.top, kPage1Btn.width, kPage1Btn.height);
    page1Btn->setFont(controlFont(kFieldFont));
    // The window keeps the keyboard: its keys page, and Enter presses nothing.
    page1Btn->setFocusPolicy(Qt::NoFocus);
    page1Btn->setAutoDefault(false);

    pagenrdisplay = sunkenField(this, kPagenrdisplay, Qt::AlignHCenter);
    // OpenHelp sets its background colour, so the field must fill it.
    pagenrdisplay->setAutoFillBackground(true);

    caption(this, "page", 584, 16);
    caption(this, "UP", 632, 8);
    caption(this, "DOWN", 624, 32);

    Timer1.setInterval(kRepeatInterval);
    setFocusPolicy(Qt::StrongFocus);
}

void Thelpform::wireEvents()
{
    // The connections use this as their context, so they end with the dialog.
    connect(&Timer1, &QTimer::timeout, this, [this] { handle([&] { Timer1Timer(); }); });
    connect(page1Btn, &QPushButton::clicked, this, [this] { handle([&] { page1BtnClick(); }); });
    connect(helpbox, &THelpBox::mouseMoved, this, [this](int x, int y) { handle([&] { helpboxMouseMove(x, y); }); });
    connect(helpbox, &THelpBox::mousePressed, this,
            [this](Qt::MouseButton b, int x, int y) { handle([&] { helpboxMouseDown(b, x, y); }); });
    connect(helpbox, &THelpBox::mouseReleased, this,
            [this](Qt::MouseButton b, int x, int y) { handle([&] { helpboxMouseUp(b, x, y); }); });
    connect(helpbox, &THelpBox::mouseLeft, this, [this] { handle([&] { helpboxMouseLeave(); }); });
    // The page-number field is a plain label, so eventFilter takes its presses and releases.
    pagenrdisplay->installEventFilter(this);
}

int Thelpform::OpenHelp()
{
    // Each opening starts at page 1, whatever page showed when the window last closed.
    currentPage = 1;
    QPalette field = pagenrdisplay->palette();
    field.setColor(QPalette::Window, kPageBackground);
    pagenrdisplay->setPalette(field);
    pagenrdisplay->setText("1");
    // The viewer shows at most 255 pages.
    pageCount = static_cast<std::uint8_t>(std::min(pagesOfLines(static_cast<int>(ListBox1.size())), kMaxPages));
    unscrambling = true;
    m_guard.rearm();
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    // Blocks until the dialog closes; showEvent draws the first page.
    return exec();
}

void openHelpWindow()
{
    if (helpform)
        helpform->OpenHelp();
}

// ---------------------------------------------------------------------------
// Drawing

void Thelpform::helpboxPaint()
{
    QImage &c = helpbox->canvas;
    // A full repaint clears the bevel too, unlike a page turn, which clears only inside
    // kInnerMargin.
    c.fill(kPageBackground);
    const int w = c.width();
    const int h = c.height();
    {
        QPainter p(&c);
        // Three rings, each one pixel further in: dark top and left, light bottom and right.
        // Because lineTo leaves out end points, corners are not drawn twice.
        for (int i = 0; i < kBevelWidth; ++i) {
            const QPoint topRight(w - i - 1, i), topLeft(i, i), bottomLeft(i, h - i - 1), bottomRight(w - i - 1, h - i - 1);
            lineTo(p, topRight, topLeft, kBevelDark);
            lineTo(p, topLeft, bottomLeft, kBevelDark);
            lineTo(p, bottomLeft, bottomRight, kBevelLight);
            lineTo(p, bottomRight, topRight, kBevelLight);
        }
    }
    DrawPage();
}

void Thelpform::DrawPage()
{
    // The old targets, hover and press belong to the page just cleared, so they are reset before
    // drawing.
    lineCounter = 0;
    lineTargets = {};
    hoveredLine = 0;
    m_pressedLine = 0;
    helpbox->unsetCursor();
    // A page without lines (the one after the last full page) has an empty title.
    subtitle->clear();
    // Index of the page's first stored line. Drawing stops after kPageLines lines or at the list's
    // end, so the last page may be short.
    const qsizetype first = qsizetype(currentPage - 1) * kPageLines;
    while (first + lineCounter < ListBox1.size() && lineCounter < kPageLines) {
        drawLine();
        ++lineCounter;
    }
    ++pagesDrawn;
    helpbox->update();
}

void Thelpform::drawLine()
{
    // lineCounter is the line's place on the page; place 0 is the title.
    const QString &stored = ListBox1[qsizetype(currentPage - 1) * kPageLines + lineCounter];
    const QString text = unscrambling ? UnscrambleLine(stored) : stored;
    if (lineCounter == 0) {
        subtitle->setText(text);
        return;
    }
    // A fresh carry per line: unlike the info window, an escape ending one help line never reaches
    // the next.
    TMarkupCarry carry;
    const std::vector<TDrawStep> steps =
        interpretLine(text.toLatin1().toStdString(), mdHelp, kBodyX, kLineHeight * lineCounter, markupWidths(), carry);
    QPainter p(&helpbox->canvas);
    paintSteps(p, steps, kTextColour);
    for (const TDrawStep &step : steps)
        if (step.kind == skTarget)
            lineTargets[lineCounter] = step.target >= 1 && step.target <= pageCount ? step.target : 0;
}

void Thelpform::clearInner()
{
    QImage &c = helpbox->canvas;
    QPainter p(&c);
    // The margin spares the three-pixel bevel, so a page turn needs no bevel redraw.
    p.fillRect(QRect(kInnerMargin, kInnerMargin, c.width() - 2 * kInnerMargin, c.height() - 2 * kInnerMargin),
               kPageBackground);
}

void Thelpform::showPageNumber() { pagenrdisplay->setText(QString::number(currentPage)); }

void Thelpform::goToPage(std::uint8_t page)
{
    clearInner();
    // Both the number shown and the page drawn read currentPage, so it is set first.
    currentPage = page;
    showPageNumber();
    DrawPage();
}

void Thelpform::TurnPage(std::uint8_t direction)
{
    // kRepeat keeps the last explicit direction, so each timer tick turns the way the press that
    // started the repeat did.
    if (direction != kRepeat)
        lastDirection = direction;
    // At either end nothing happens: forward stops at pageCount and backward at page 1.
    if (lastDirection == kForward && currentPage < pageCount)
        goToPage(currentPage + 1);
    else if (lastDirection == kBackward && currentPage >= 2)
        goToPage(currentPage - 1);
}

void Thelpform::FirstPage() { goToPage(1); }

// ---------------------------------------------------------------------------
// Jump targets

QRect Thelpform::lineRect(std::uint8_t line) const
{
    return QRect(kBodyX, kLineHeight * line, helpbox->canvas.width() - 2 * kBodyX, kHighlightRows);
}

// The line's 20 rows get the pen colour ORed with their inverted pixels: dark
// blue behind light text. The rows as drawn are kept to take the mark off again.
void Thelpform::highlightLine(std::uint8_t line)
{
    const QRect r = lineRect(line);
    // The rows are saved before the fill and pasted back by unhighlightLine. Only one line may
    // carry the mark, so the old mark comes off before a new one is made.
    m_unhighlighted = helpbox->canvas.copy(r);
    QPainter p(&helpbox->canvas);
    // Pen OR inverted pixel: the background (240, 240, 192) inverts to (15, 15, 63), which ORs
    // with (0, 0, 160) to give (15, 15, 191). Black text becomes white.
    p.setCompositionMode(QPainter::RasterOp_SourceOrNotDestination);
    p.fillRect(r, kHighlightPen);
    hoveredLine = line;
    helpbox->setCursor(Qt::PointingHandCursor);
    helpbox->update(r);
}

void Thelpform::unhighlightLine()
{
    if (hoveredLine == 0)
        return;
    const QRect r = lineRect(hoveredLine);
    QPainter p(&helpbox->canvas);
    p.drawImage(r.topLeft(), m_unhighlighted);
    hoveredLine = 0;
    helpbox->unsetCursor();
    helpbox->update(r);
}

void Thelpform::helpboxMouseMove(int, int Y)
{
    const int line = Y >= 0 ? Y / kLineHeight : 0;
    const std::uint8_t target = line >= 1 && line <= kBodyLines ? lineTargets[line] : 0;
    const std::uint8_t hover = target != 0 ? static_cast<std::uint8_t>(line) : 0;
    // Nothing is redrawn while the pointer stays on one line or moves only over lines without
    // targets.
    if (hover == hoveredLine)
        return;
    unhighlightLine();
    if (hover != 0)
        highlightLine(hover);
}

void Thelpform::helpboxMouseDown(Qt::MouseButton Button, int, int)
{
    // Only a left press over a highlighted line arms a jump.
    m_pressedLine = Button == Qt::LeftButton ? hoveredLine : 0;
}

void Thelpform::helpboxMouseUp(Qt::MouseButton Button, int X, int Y)
{
    // The release position is applied first, so the pointer must be over the pressed line when
    // released for the jump to happen.
    helpboxMouseMove(X, Y);
    const std::uint8_t line = m_pressedLine;
    m_pressedLine = 0;
    if (Button == Qt::LeftButton && line != 0 && line == hoveredLine)
        goToPage(lineTargets[line]);
}

void Thelpform::helpboxMouseLeave() { unhighlightLine(); }

// ---------------------------------------------------------------------------
// Paging by keys, button and mouse

void Thelpform::FormKeyDown(int Key)
{
    switch (Key) {
    case Qt::Key_PageDown: TurnPage(kForward); break;
    case Qt::Key_PageUp: TurnPage(kBackward); break;
    case Qt::Key_Home: FirstPage(); break;
    // Escape closes with an accepted result.
    case Qt::Key_Escape: done(QDialog::Accepted); break;
    default: break;
    }
}

void Thelpform::page1BtnClick() { FirstPage(); }

void Thelpform::pagenrdisplayMouseDown(Qt::MouseButton Button)
{
    switch (Button) {
    case Qt::RightButton: TurnPage(kBackward); break;
    case Qt::LeftButton:
    case Qt::MiddleButton: TurnPage(kForward); break;
    // Other buttons neither turn a page nor start the repeat.
    default: return;
    }
    // The first turn happens at the press; the timer repeats it while this button stays down.
    m_repeatButton = Button;
    Timer1.start();
}

void Thelpform::pagenrdisplayMouseUp() { stopRepeat(); }

void Thelpform::Timer1Timer()
{
    // A release that never came (the button was let go elsewhere) ends the repeat.
    if (!(QGuiApplication::mouseButtons() & m_repeatButton)) {
        stopRepeat();
        return;
    }
    TurnPage(kRepeat);
}

void Thelpform::stopRepeat()
{
    Timer1.stop();
    // With NoButton stored, a tick still in the queue finds no button held and stops the repeat.
    m_repeatButton = Qt::NoButton;
}

// ---------------------------------------------------------------------------
// Events

bool Thelpform::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pagenrdisplay) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const Qt::MouseButton b = static_cast<QMouseEvent *>(event)->button();
            // A double click counts as another press, so it turns two pages. Returning true keeps
            // the event from the label.
            handle([&] { pagenrdisplayMouseDown(b); });
            return true;
        }
        case QEvent::MouseButtonRelease:
            handle([&] { pagenrdisplayMouseUp(); });
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Thelpform::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
    case Qt::Key_Home:
    case Qt::Key_Escape:
        // Escape is taken here so that QDialog's own handling, which rejects, never runs.
        handle([&] { FormKeyDown(event->key()); });
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool Thelpform::event(QEvent *event)
{
    // A modal window over this one takes the mouse: the release of a held
    // button would go to it.
    if (event->type() == QEvent::WindowBlocked)
        stopRepeat();
    return QDialog::event(event);
}

void Thelpform::changeEvent(QEvent *event)
{
    // A switch to another window ends the repeat, since the button's release may go elsewhere.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        stopRepeat();
    QDialog::changeEvent(event);
}

void Thelpform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing repaints the whole canvas, bevel and current page, after the base class has
    // handled the show.
    handle([&] { helpboxPaint(); });
}

void Thelpform::hideEvent(QHideEvent *event)
{
    // Closing ends any repeat and restores the highlighted line's pixels.
    stopRepeat();
    unhighlightLine();
    QDialog::hideEvent(event);
}
