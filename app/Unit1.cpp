#include "Unit1.h"

#include "InfoUnit.h"
#include "application.h"
#include "clockUnit.h"
#include "helpunit.h"
#include "paintBox.h"
#include "polyRecord.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QValidator>

#include <algorithm>
#include <type_traits>

namespace {

// The command grid: one row per button, in button-number order (row * 6 +
// column), with the caption drawn on the button, the hint shown while the
// pointer rests on it, and the action a press runs. The four mouse modes only
// choose the polygon here; mouse editing follows mainCmd.
struct TCommandRow {
    TMainCmd cmd;
    const char *caption;
    const char *hint;
    void (*action)(TForm1 &form);
};

constexpr TCommandRow cmdTable[kCommandCount] = {
    {mcLoad, "Load", "load from file", [](TForm1 &f) { f.loadPolygonFile(); }},
    {mcPrint, "Print", "print polygons", [](TForm1 &f) { f.printReport(); }},
    {mcResetA, "Reset-A", "set A to original size", [](TForm1 &) { makeRegularA(); selectEditA(); redrawPlot(); }},
    {mcModifyA, "Modify-A", "change A-points", [](TForm1 &) { selectEditA(); }},
    {mcShiftA, "Shift-A", "shift A-polygon", [](TForm1 &) { selectEditA(); }},
    {mcHelp, "help", "show help information", [](TForm1 &) { openHelpWindow(); }},
    {mcSave, "Save", "save to file", [](TForm1 &f) { f.savePolygonFile(); }},
    {mcReset, "Reset", "Reset all", [](TForm1 &) { resetAll(); showMsg(mkInfo, ""); }},
    {mcResetB, "Reset-B", "set B to original size", [](TForm1 &) { makeRegularB(); selectEditB(); redrawPlot(); }},
    {mcModifyB, "Modify-B", "change B-points", [](TForm1 &) { selectEditB(); }},
    {mcShiftB, "Shift-B", "shift B-polygon", [](TForm1 &) { selectEditB(); }},
    {mcInfo, "info", "show product information", [](TForm1 &) { openInfoWindow(); }},
};

// Row n must be the command with button number n, or a reordered table would
// run one command under another's caption.
constexpr bool rowsInButtonOrder()
{
    for (int n = 0; n < kCommandCount; ++n)
        if (cmdTable[n].cmd != n)
            return false;
    return true;
}
static_assert(rowsInButtonOrder(), "cmdTable rows must be in button-number order");

const TCommandRow &commandRow(int BtnNr)
{
    if (BtnNr < 0 || BtnNr >= kCommandCount)
        rt::rangeError();
    return cmdTable[BtnNr];
}

// The font of the captions: the grid's face at a character cell of 18
// pixels, or smaller where the widest caption would not fit between the
// bevels with a pixel to spare (the bold captions of a pressed button are
// wider). One size for all captions of a kind, so that they match.
QFont captionFont(const TKorArrayBtn &grid, bool bold)
{
    QFont f = grid.font();
    f.setBold(bold);
    f = fontForCellHeight(f, 18);
    const int room = grid.BtnWidth() - 2 * (grid.BtnEdge() + 1);
    for (int size = f.pixelSize(); size > 1; --size) {
        f.setPixelSize(size);
        const QFontMetrics fm(f);
        int widest = 0;
        for (const TCommandRow &row : cmdTable)
            widest = std::max({widest, fm.horizontalAdvance(row.caption), fm.boundingRect(row.caption).width()});
        if (widest <= room)
            break;
    }
    return f;
}

} // namespace

namespace {

// Colours of the window.
const QColor kButtonFace(240, 240, 240);
const QColor kBlack(0, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kGrey(128, 128, 128);
const QColor kCornerNumbers(192, 0, 0);
const QColor kFrameYellow(255, 255, 224);
const QColor kSilver(192, 192, 192);

// "MS Sans Serif" and "Arial" are both shown in Liberation Sans; heights are
// character heights in pixels.
QFont windowFont(int pixels, bool bold)
{
    QFont f("Liberation Sans");
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void setTextColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

QLabel *makeLabel(QWidget *parent, const QString &text, int x, int y, const QFont &font,
                  const QColor &colour = kBlack)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    setTextColour(label, colour);
    label->adjustSize();
    label->move(x, y);
    return label;
}

// A sunken text field that the program writes and the user cannot edit.
QLabel *makeSunken(QWidget *parent, int x, int y, int w, int h, const QFont &font, const QColor &colour,
                   Qt::Alignment align = Qt::AlignLeft)
{
    auto *field = new QLabel(parent);
    field->setGeometry(x, y, w, h);
    field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    field->setFont(font);
    field->setAlignment(align | Qt::AlignVCenter);
    field->setIndent(2);
    setTextColour(field, colour);
    return field;
}

// A group box of the left column (137 pixels wide) with its caption.
QGroupBox *makeGroup(QWidget *parent, const char *caption, int x, int y, int h, const QFont &font,
                     const QColor &colour)
{
    auto *box = new QGroupBox(caption, parent);
    box->setGeometry(x, y, 137, h);
    box->setFont(font);
    setTextColour(box, colour);
    return box;
}

QComboBox *makeList(QWidget *parent, int x, int y, int w, const QStringList &items)
{
    auto *box = new QComboBox(parent);
    box->addItems(items);
    box->setGeometry(x, y, w, 22);
    return box;
}

// Limits typing to 7 characters while texts the program writes stay whole:
// an edit is refused only when it makes a text longer than 7 characters
// longer still. Of a paste (or a drop) that does not fit, the first
// characters are kept, as many as fit.
class TTypingLimit : public QValidator
{
public:
    TTypingLimit(QLineEdit *field, int limit)
        : QValidator(field), m_field(field), m_limit(limit)
    {
        m_text = field->text();
        connect(field, &QLineEdit::textChanged, this, [this](const QString &t) { m_text = t; });
    }

    State validate(QString &input, int &pos) const override
    {
        const qsizetype cap = std::max<qsizetype>(m_limit, m_text.size());
        if (input.size() <= cap)
            return Acceptable;
        // A text the program writes comes without an undo step, an edit of
        // the user's always brings one. The program's text is taken whole;
        // had it counted as invalid, the field would not check the user's
        // next edit.
        if (!m_field->isUndoAvailable())
            return Acceptable;
        // The edit put new characters before the cursor, the text after it
        // is the old one: the new characters are cut from their end.
        const qsizetype after = input.size() - pos;
        const QString kept = input.left(cap - after) + input.mid(pos);
        if (kept == m_text)
            return Invalid; // nothing of it fits: refused, as typing is
        input = kept;
        pos = int(cap - after);
        return Acceptable;
    }

private:
    QLineEdit *m_field;
    int m_limit;
    QString m_text; // the text before the edit
};

// A coordinate field. Ctrl+K copies the plot, and some platforms also bind it
// to "delete to end of line" in edit fields, which would erase the typed
// coordinates as a side effect: the field receives the key but leaves that
// binding alone.
class TCoordEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::DeleteEndOfLine)) {
            event->ignore();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Construction

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
{
    createControls();
    createCommandGrid();
    wireEvents();
    FormCreate();
}

TForm1::~TForm1()
{
    FormDestroy();
}

void TForm1::createControls()
{
    setFont(windowFont(13, true));
    QPalette p = palette();
    p.setColor(QPalette::Window, kButtonFace);
    setPalette(p);
    setAutoFillBackground(true);
    resize(kClientWidth, kClientHeight);

    const QFont regular11 = windowFont(11, false);
    const QFont bold11 = windowFont(11, true);

    PaintBox1 = new TPaintBox(this);
    PaintBox1->move(190, 152);

    msgbox = makeSunken(this, 184, 670, 809, 30, windowFont(13, true), kBlack);
    Atext = makeSunken(this, 224, 100, 100, 30, windowFont(19, false), kBlack);
    Btext = makeSunken(this, 384, 100, 100, 30, windowFont(19, false), kBlack);
    OVtext = makeSunken(this, 544, 100, 100, 30, windowFont(19, false), kBlack);
    proctext = makeSunken(this, 728, 100, 73, 30, windowFont(13, true), kGreen);

    calcBtn = new QPushButton("calculate", this);
    calcBtn->setGeometry(896, 96, 91, 30);
    calcBtn->setFont(windowFont(13, true));
    setTextColour(calcBtn, kGreen);

    const QStringList counts = {"3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    AanglesSelect = makeList(this, 728, 16, 73, counts);
    Banglesselect = makeList(this, 728, 48, 73, counts);
    QStringList scales;
    for (const char *text : kScaleTexts)
        scales << text;
    scalebox = makeList(this, 104, 192, 65, scales);

    topbox = makeGroup(this, "right_top", 32, 40, 65, bold11, kGreen);
    xtoptext = makeSunken(topbox, 8, 24, 55, 25, bold11, kBlack);
    ytoptext = makeSunken(topbox, 72, 24, 55, 25, bold11, kBlack);

    bottombox = makeGroup(this, "left_bottom", 32, 112, 65, bold11, kGreen);
    xbottext = makeSunken(bottombox, 8, 24, 55, 25, bold11, kBlack);
    ybottext = makeSunken(bottombox, 72, 24, 55, 25, bold11, kBlack);

    coordbox = makeGroup(this, "coordinates", 32, 288, 417, bold11, kGrey);

    AtextBtn = new QToolButton(this);
    AtextBtn->setText("A");
    AtextBtn->setGeometry(32, 248, 33, 25);
    AtextBtn->setFont(windowFont(16, true));
    setTextColour(AtextBtn, kNavy);
    BtextBtn = new QToolButton(this);
    BtextBtn->setText("B");
    BtextBtn->setGeometry(72, 248, 33, 25);
    BtextBtn->setFont(windowFont(16, true));
    setTextColour(BtextBtn, kRed);
    editGroup = new QButtonGroup(this);
    for (QToolButton *b : {AtextBtn, BtextBtn}) {
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        editGroup->addButton(b);
    }
    editGroup->setExclusive(true);
    AtextBtn->setChecked(true);

    EditOKBtn = new QPushButton("OK", this);
    EditOKBtn->setGeometry(120, 240, 49, 33);
    EditOKBtn->setFont(windowFont(19, true));
    setTextColour(EditOKBtn, kGreen);

    const QFont arialBold13 = windowFont(13, true);
    mouseXtext = makeSunken(this, 840, 16, 75, 20, arialBold13, kBlack, Qt::AlignRight);
    mouseYtext = makeSunken(this, 840, 48, 75, 20, arialBold13, kBlack, Qt::AlignRight);

    Image1 = new QLabel(this);
    Image1->setGeometry(248, 192, 17, 17);
    Image1->setPixmap(QPixmap::fromImage(makeCursorMark()));
    Image1->hide();

    makeLabel(this, "overlap", 496, 96, regular11);
    makeLabel(this, "area", 496, 112, regular11);
    makeLabel(this, "A-area", 184, 104, regular11);
    makeLabel(this, "B-area", 344, 104, regular11);
    makeLabel(this, "processing", 664, 96, regular11);
    makeLabel(this, "time", 696, 112, regular11);
    makeLabel(this, "micro", 808, 96, regular11);
    makeLabel(this, "seconds", 808, 112, regular11);
    makeLabel(this, "A-angles", 672, 24, regular11);
    makeLabel(this, "B-angles", 672, 56, regular11);
    makeLabel(this, "scale", 64, 200, regular11);
    makeLabel(this, "X", 816, 16, font());
    makeLabel(this, "Y", 816, 48, font());
    makeLabel(this, "X", 40, 16, windowFont(13, true), kMaroon);
    makeLabel(this, "Y", 112, 16, windowFont(13, true), kMaroon);

    navtimer.setSingleShot(false);

    SaveDialog1.kind = TFileDialog::fdSave;
    OpenDialog1.kind = TFileDialog::fdOpen;
    SaveDialog2.kind = TFileDialog::fdSave;
    SaveDialog2.DefaultExt = "bmp";
    SaveDialog2.Filter = "*.bmp";

    // Only the coordinate fields, the buttons and the lists take the focus.
    for (QWidget *w : {static_cast<QWidget *>(PaintBox1), static_cast<QWidget *>(msgbox)})
        w->setFocusPolicy(Qt::NoFocus);

    ui.AanglesSelect = AanglesSelect;
    ui.Banglesselect = Banglesselect;
    ui.scalebox = scalebox;
    ui.xtoptext = xtoptext;
    ui.ytoptext = ytoptext;
    ui.xbottext = xbottext;
    ui.ybottext = ybottext;
    ui.AtextBtn = AtextBtn;
    ui.BtextBtn = BtextBtn;
    ui.PaintBox1 = PaintBox1;
    ui.msgbox = msgbox;
    ui.proctext = proctext;
    ui.mouseXtext = mouseXtext;
    ui.mouseYtext = mouseYtext;
    ui.Image1 = Image1;
}

void TForm1::createCommandGrid()
{
    mainbtn = new TKorArrayBtn(this);
    mainbtn->move(188, 8);
    mainbtn->setColumns(6);
    mainbtn->setRows(2);
    mainbtn->setBtnSpacing(5);
    mainbtn->setBorder(0);
    mainbtn->setBtnShape(bs3D);
    mainbtn->setBtnEdge(2);

    navBtn = new TKorArrayBtn(this);
    navBtn->move(936, 16);
    navBtn->setColumns(3);
    navBtn->setRows(3);
    navBtn->setBtnSpacing(2);
    navBtn->setBorder(0);
    navBtn->setBtnShape(bs3D);
    navBtn->setBtnEdge(2);
}

void TForm1::layoutCoordEdit(int i)
{
    QLineEdit *field = coordEdits[i];
    field->setGeometry(i % 2 == 1 ? 5 : 65, 30 + 30 * ((i - 1) / 2), 55, field->sizeHint().height());
    field->setValidator(new TTypingLimit(field, 7));
    field->setFont(coordbox->font());
    setTextColour(field, kBlack);
}

void TForm1::createCoordEdits()
{
    for (int i = 1; i <= 24; ++i) {
        coordEdits[i] = new TCoordEdit(coordbox);
        layoutCoordEdit(i);
        coordEdits[i]->hide();
        ui.coordEdits[i] = coordEdits[i];
        // Enter in a field applies the edits, as "OK" does.
        route(coordEdits[i], &QLineEdit::returnPressed, [this] { EditOKBtnClick(); });
    }
    // Tab runs through the fields in their numbering order, then the buttons
    // and the lists.
    QWidget *previous = coordEdits[1];
    for (int i = 2; i <= 24; ++i) {
        setTabOrder(previous, coordEdits[i]);
        previous = coordEdits[i];
    }
    for (QWidget *w : std::initializer_list<QWidget *>{calcBtn, AanglesSelect, Banglesselect, scalebox, EditOKBtn}) {
        setTabOrder(previous, w);
        previous = w;
    }
}

template <typename Sender, typename Signal, typename Handler>
void TForm1::route(Sender *sender, Signal signal, Handler handler)
{
    // A handler that wants none of the signal's arguments is called without them.
    connect(sender, signal, this, [handler](auto... args) {
        guarded([&] {
            if constexpr (std::is_invocable_v<Handler, decltype(args)...>)
                handler(args...);
            else
                handler();
        });
    });
}

void TForm1::wireEvents()
{
    const auto on = [this](auto member) {
        return [this, member](auto... args) { (this->*member)(args...); };
    };
    route(mainbtn, &TKorArrayBtn::onBtnPaint, on(&TForm1::mainbtnBtnPaint));
    route(mainbtn, &TKorArrayBtn::onBtnChange, on(&TForm1::mainbtnBtnChange));
    route(mainbtn, &TKorArrayBtn::OnEnter, on(&TForm1::mainbtnEnter));
    route(mainbtn, &TKorArrayBtn::OnLeave, on(&TForm1::mainbtnLeave));

    route(navBtn, &TKorArrayBtn::onBtnPaint, on(&TForm1::navBtnBtnPaint));
    route(navBtn, &TKorArrayBtn::onBtnChange, on(&TForm1::navBtnBtnChange));
    route(navBtn, &TKorArrayBtn::OnEnter, on(&TForm1::navBtnEnter));
    route(navBtn, &TKorArrayBtn::OnLeave, [this] { AanglesSelectExit(); });
    route(&navtimer, &QTimer::timeout, [this] { navtimerTimer(); });

    // Mouse editing is the workspace's.
    route(PaintBox1, &TPaintBox::mouseMoved, &PaintBox1MouseMove);
    route(PaintBox1, &TPaintBox::mousePressed, &PaintBox1MouseDown);
    route(PaintBox1, &TPaintBox::mouseReleased, &PaintBox1MouseUp);

    // Only a user's pick raises the change handlers: activated, not index changes.
    route(AanglesSelect, &QComboBox::activated, [this] { AanglesSelectChange(); });
    route(Banglesselect, &QComboBox::activated, [this] { BanglesselectChange(); });
    route(scalebox, &QComboBox::activated, [this] { scaleboxChange(); });

    route(AtextBtn, &QToolButton::clicked, [this] { AtextBtnClick(); });
    route(BtextBtn, &QToolButton::clicked, [this] { BtextBtnClick(); });
    route(EditOKBtn, &QPushButton::clicked, [this] { EditOKBtnClick(); });
    route(calcBtn, &QPushButton::clicked, [this] { calcBtnClick(); });

    // Keyboard preview (the window sees every key of its controls first) and
    // the focus changes of the lists and the coordinate fields.
    qApp->installEventFilter(this);
}

void TForm1::FormCreate()
{
    setWindowTitle(kCaption);
    mainbtn->setBtnWidth(70);
    mainbtn->setBtnHeight(30);
    createCoordEdits();
    createBitmaps();
    overlapDisplay = &plotOverlapDisplay();
    resetAll();
    navBtn->setBtnWidth(20);
    navBtn->setBtnHeight(20);
    for (int j = 0; j <= 8; ++j) {
        if (j % 2 == 0)
            navBtn->HideBtn(j);
        else
            navBtn->SetBtnMode(j, bmPush);
    }
    CalibrateClock();
    showMsg(mkInfo, QString("welcome at the Areolith (CPU clock=%1MHz)").arg(QString::fromStdString(rt::formatRate(clockMHz))));

    // Centred on the screen at start.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(kClientWidth / 2, kClientHeight / 2));
}

void TForm1::FormDestroy()
{
    qApp->removeEventFilter(this);
    for (int i = 1; i <= 24; ++i) {
        delete coordEdits[i];
        coordEdits[i] = nullptr;
    }
    freeBitmaps();
    if (overlapDisplay == &plotOverlapDisplay())
        overlapDisplay = nullptr;
    ui = TWorkspaceControls{};
}

// ---------------------------------------------------------------------------
// Window decoration

void TForm1::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Corner numbers beside the rows of coordinate fields.
    painter.setFont(font());
    painter.setPen(kCornerNumbers);
    const int ascent = QFontMetrics(font()).ascent();
    for (int n = 1; n <= 12; ++n)
        painter.drawText(QPoint(10, coordbox->y() + 30 * n + ascent), QString::number(n));

    // Light yellow frame around the plot with a two-pixel bevel.
    const int L = PaintBox1->x() - 10, T = PaintBox1->y() - 10;
    const int R = L + PaintBox1->width() + 21, B = T + PaintBox1->height() + 21;
    for (const QRect &band : {QRect(QPoint(L, T), QPoint(R - 1, T + 9)), QRect(QPoint(L, T), QPoint(L + 9, B - 1)),
                              QRect(QPoint(L, B - 10), QPoint(R - 1, B - 1)), QRect(QPoint(R - 10, T), QPoint(R - 1, B - 1))})
        painter.fillRect(band, kFrameYellow);
    // Each line covers its start point and stops one pixel short of its end.
    for (int i = 0; i <= 1; ++i) {
        painter.setPen(kBlack);
        painter.drawLine(R - i, T + i, L + i + 1, T + i);
        painter.drawLine(L + i, T + i, L + i, B - i - 1);
        painter.setPen(kSilver);
        painter.drawLine(L + i, B - i, R - i - 1, B - i);
        painter.drawLine(R - i, B - i, R - i, T + i + 1);
    }
}

// ---------------------------------------------------------------------------
// Event plumbing: focus of the lists and fields, and the keyboard preview.

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == this) {
            // A key event that no widget accepts travels up to the parents;
            // the window handles it once, at its first receiver. The same
            // event object on its way up is recognised by its address and
            // content and by the new receiver being a parent of the last one.
            const auto *key = static_cast<QKeyEvent *>(event);
            const TKeySeen seen{event, type, key->key(), key->modifiers(), key->timestamp()};
            bool propagated = false;
            if (seen == m_lastKey && m_lastKeyReceiver) {
                for (QObject *o = m_lastKeyReceiver->parent(); o; o = o->parent())
                    propagated = propagated || o == watched;
            }
            m_lastKey = seen;
            m_lastKeyReceiver = watched;
            if (!propagated)
                keyPreview(static_cast<QKeyEvent *>(event));
            if (type == QEvent::KeyPress && pressOnEnter(w, key))
                return true;
        }
        return false;
    }
    if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == this)
            followFocus();
    }
    return false;
}

void TForm1::followFocus()
{
    // The window's focused control, as the window keeps it: a list's popup
    // and other windows take the keyboard only for a while and leave it
    // unchanged. The platform's focus events and their reasons only say
    // when to look (a list's first popup brings an extra focus-out; a click
    // into the inactive window brings its focus-in only on activation).
    QWidget *now = focusWidget();
    if (now == m_focusControl)
        return;
    QWidget *was = m_focusControl;
    m_focusControl = now;
    if (was == AanglesSelect || was == Banglesselect || was == scalebox)
        guarded([&] { AanglesSelectExit(); });
    if (now == AanglesSelect)
        guarded([&] { AanglesSelectEnter(); });
    else if (now == Banglesselect)
        guarded([&] { BanglesselectEnter(); });
    else if (now == scalebox)
        guarded([&] { scaleboxEnter(); });
    else if (isCoordEdit(now))
        guarded([&] { releaseCmdButton(); });
}

bool TForm1::pressOnEnter(QWidget *receiver, const QKeyEvent *key)
{
    // Enter and Return press the focused button, as Space does. (Qt's push
    // buttons take Enter only in dialogs.)
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || key->isAutoRepeat() || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{calcBtn, EditOKBtn, AtextBtn, BtextBtn}) {
        if (receiver == b) {
            b->click();
            return true;
        }
    }
    return false;
}

bool TForm1::isCoordEdit(const QObject *o) const
{
    for (int i = 1; i <= 24; ++i)
        if (o == coordEdits[i])
            return true;
    return false;
}

void TForm1::keyPreview(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (event->type() == QEvent::KeyPress)
        guarded([&] { FormKeyDown(key, mods); });
    else
        guarded([&] { FormKeyUp(key, mods); });
}

// ---------------------------------------------------------------------------
// Command grid

void TForm1::mainbtnBtnPaint(TKorArrayBtn *, int BtnNr, TBtnStatus s)
{
    const TCommandRow &row = commandRow(BtnNr);
    QPainter *canvas = mainbtn->Canvas();
    TBtnRect r;
    mainbtn->GetBtnRect(BtnNr, r);
    const QString text = row.caption;
    const bool down = mainbtn->GetBtnStatus(BtnNr) == stDown;
    const QFont &f = captionFontFor(down);
    canvas->setFont(f);
    canvas->setPen(down ? kBlack : QColor(255, 255, 255));
    canvas->setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics fm(f);
    const int x = r.Left + (mainbtn->BtnWidth() - fm.horizontalAdvance(text)) / 2;
    const int y = r.Top + (mainbtn->BtnHeight() - fm.height()) / 2;
    canvas->drawText(QPoint(x, y + fm.ascent()), text);
    if (s == stFlat)
        showMsg(mkRestore, "");
    else
        showMsg(mkHint, row.hint);
}

const QFont &TForm1::captionFontFor(bool bold)
{
    TCaptionFonts &c = m_captionFonts;
    if (c.btnWidth != mainbtn->BtnWidth() || c.btnEdge != mainbtn->BtnEdge() || c.gridFont != mainbtn->font())
        c = {mainbtn->font(), mainbtn->BtnWidth(), mainbtn->BtnEdge(),
             {captionFont(*mainbtn, false), captionFont(*mainbtn, true)}};
    return c.fonts[bold];
}

void TForm1::releaseCmdButton()
{
    if (mainCmd != mcNone)
        mainbtn->ReleaseBtn(mainCmd);
    mainCmd = mcNone;
}

void TForm1::mainbtnEnter(TKorArrayBtn *) { releaseCmdButton(); }

void TForm1::mainbtnLeave(TKorArrayBtn *)
{
    // A mouse mode keeps its button down while the user works on the plot.
    if (mainCmd != mcNone && !isMouseMode(mainCmd))
        mainbtn->ReleaseBtn(mainCmd);
}

void TForm1::mainbtnBtnChange(TKorArrayBtn *, int BtnNr, TBtnStatus status, Qt::MouseButton)
{
    if (QWidget *f = focusWidget())
        f->clearFocus();
    mainCmd = mcNone;
    if (status != stDown)
        return;
    const TCommandRow &row = commandRow(BtnNr);
    mainCmd = row.cmd;
    showMsg(mkInfo, "");
    row.action(*this);
}

// ---------------------------------------------------------------------------
// Lists, buttons and "calculate"

void TForm1::AanglesSelectEnter()
{
    showMsg(mkHint, "specify number of A-angles");
    overlapValid = false;
}

void TForm1::BanglesselectEnter()
{
    showMsg(mkHint, "specify number of B-angles");
    overlapValid = false;
}

void TForm1::scaleboxEnter()
{
    showMsg(mkHint, "select scale");
    overlapValid = false;
}

void TForm1::AanglesSelectExit() { showMsg(mkRestore, ""); }

void TForm1::AanglesSelectChange()
{
    makeRegularA();
    selectEditA();
    redrawPlot();
}

void TForm1::BanglesselectChange()
{
    makeRegularB();
    selectEditB();
    redrawPlot();
}

void TForm1::scaleboxChange() { applyScale(); }

void TForm1::AtextBtnClick()
{
    editPoly = &polyA;
    showCoords();
}

void TForm1::BtextBtnClick()
{
    editPoly = &polyB;
    showCoords();
}

void TForm1::EditOKBtnClick()
{
    // Cleared first: an apply that fails half-way must not leave the report
    // an overlap of polygons that have changed since.
    overlapValid = false;
    applyEdits();
}

void TForm1::calcBtnClick()
{
    Atext->setText(AshapeOK ? QString::fromStdString(rt::format3(PolyArea(polyA))) : QString());
    Btext->setText(BshapeOK ? QString::fromStdString(rt::format3(PolyArea(polyB))) : QString());
    if (AshapeOK && BshapeOK) {
        const double area = CalcOverlap(polyA, polyB);
        OVtext->setText(QString::fromStdString(rt::format3(area)));
        showMsg(mkInfo, "overlap calculated");
        overlapValid = area > 0;
    } else {
        OVtext->setText(QString());
        showMsg(mkError, "wrong shape");
        overlapValid = false;
    }
}
