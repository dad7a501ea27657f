// The button-array control driven through real Qt mouse events on the
// offscreen platform: stored state, raised events and their order, and the
// pixels of grabbed images.
#include "korArrayBtn.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Drives TKorArrayBtn, a grid of buttons numbered from 0 where 48 stands for no button, from a
// fixture that hosts one control in a window. The fixture sends mouse input either through QTest
// on the window handle or straight to the control as QMouseEvent, and records every signal the
// control raises as a line of text. Each test sets properties or performs pointer steps, then
// compares three things with expected text: the drained log, one status letter per button and
// hotBtn(). Pixel tests compare grabbed images with the colours below. Call settle() after input
// so that queued paints reach the grab; events() empties the log each time, so each check sees
// only what followed the previous one.
const QRgb kFace = qRgb(192, 192, 192);
// The expected colours: kDownFace is the face of a down button, kFrame the bevel of a flat button
// and the lower-right frame of the control, kLight and kShadow the upper-left and lower-right
// bevels of a highlighted button.
const QRgb kDownFace = qRgb(240, 240, 240);
const QRgb kFrame = qRgb(128, 128, 128);
const QRgb kLight = qRgb(255, 255, 255);
const QRgb kShadow = qRgb(32, 32, 32);
const QRgb kBack = qRgb(0, 96, 64);   // a control colour no palette entry has

// Gives the names used in log lines such as "paint 0 HI"; a value outside the four enumerators
// yields "?", which no expected string contains, so it fails the comparison instead of passing
// unnoticed.
std::string statusName(TBtnStatus s)
{
    switch (s) {
    case stHidden: return "Hidden";
    case stFlat: return "Flat";
    case stDown: return "Down";
    case stHI: return "HI";
    }
    return "?";
}

// Gives the letters L, R and M that the expected event strings use; any other mouse button maps to
// "other", which no expected string contains.
std::string mouseName(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return "L";
    case Qt::RightButton: return "R";
    case Qt::MiddleButton: return "M";
    default: return "other";
    }
}

// QColor::name yields "#rrggbb", so alpha plays no part and a mismatch prints as readable colour
// text in the gtest message.
std::string hex(QRgb c) { return QColor(c).name().toStdString(); }

// The colour at (x, y) of an image, as text for readable failures.
std::string at(const QImage &img, int x, int y) { return hex(img.pixel(x, y)); }

// A window holding one control away from its edges, with every event the
// control raises recorded as text in the order it was raised.
class ArrayBtnTest : public ::testing::Test {
protected:
    // The 640 x 360 host leaves room outside the control: the control sits at (40, 50) and is 105
    // x 85 by default, so it ends at (145, 135), well short of the (600, 300) point the tests use
    // for "outside". The host is not shown here; tests that need real window events call
    // showHost().
    void SetUp() override
    {
        host.resize(640, 360);
        makeControl();
    }

    // A fresh control in the host, shown at once when the host is visible.
    void makeControl()
    {
        // Deleting null does nothing, so the first call is fine; later calls drop the previous
        // control, which ends its connections and leaves one control to receive events.
        delete btn;
        // Clearing here discards anything the old control logged before its deletion.
        log.clear();
        btn = new TKorArrayBtn(&host);
        btn->move(40, 50);
        // The background is set to kBack so that spacing, margins and hidden buttons can be told
        // apart from every button colour.
        btn->setColor(QColor(kBack));
        // With btn as the context object, each lambda is disconnected when the control is deleted.
        // The handlers also check that the sender is the control, and that a drawing surface is
        // lent during every onBtnPaint.
        QObject::connect(btn, &TKorArrayBtn::onBtnPaint, btn,
                         [this](TKorArrayBtn *s, int n, TBtnStatus st) {
                             EXPECT_EQ(s, btn);
                             EXPECT_NE(btn->Canvas(), nullptr) << "no drawing surface in onBtnPaint";
                             log.push_back("paint " + std::to_string(n) + " " + statusName(st));
                         });
        QObject::connect(btn, &TKorArrayBtn::onBtnChange, btn,
                         [this](TKorArrayBtn *s, int n, TBtnStatus st, Qt::MouseButton b) {
                             EXPECT_EQ(s, btn);
                             log.push_back("change " + std::to_string(n) + " " + statusName(st) + " " +
                                           mouseName(b));
                         });
        QObject::connect(btn, &TKorArrayBtn::OnEnter, btn, [this](TKorArrayBtn *s) {
            EXPECT_EQ(s, btn);
            log.push_back("enter");
        });
        QObject::connect(btn, &TKorArrayBtn::OnLeave, btn, [this](TKorArrayBtn *s) {
            EXPECT_EQ(s, btn);
            log.push_back("leave");
        });
        // A child created after its parent is already visible is not shown by Qt on its own, so it
        // is shown here by hand.
        if (host.isVisible())
            btn->show();
    }

    // Waits until the window is exposed, because QTest mouse events and screen grabs need a mapped
    // window. It then parks the pointer so that the first move onto the control raises "enter".
    void showHost()
    {
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        settle();
        parkPointer();
    }

    // The pointer on the host, outside the control.
    void parkPointer()
    {
        // The point (5, 5) is inside the host but above and left of the control, which starts at
        // (40, 50).
        pointer = QPoint(5, 5);
        QTest::mouseMove(host.windowHandle(), pointer);
        settle();
        // Drops the "leave" and the repaints that moving off the control may have raised, so that
        // tests start from an empty log.
        log.clear();
    }

    // Delivers what is queued: paint events and the window's updates.
    static void settle()
    {
        // Three rounds are used because delivering one event can post others, for example an
        // update that leads to a paint and then a flush of the window.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // The control is a direct child of the host, so this adds its position: the control point (30,
    // 25) becomes (70, 75) in the window.
    QPoint toWindow(QPoint p) const { return btn->mapTo(&host, p); }
    QPoint centre(int n) const
    {
        TBtnRect r;
        btn->GetBtnRect(n, r);
        // Integer midpoint of the half-open rectangle: button 0 at {10, 10, 50, 40} gives (30,
        // 25).
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // Pointer actions on the window, in control coordinates; presses and
    // releases happen where the pointer is.
    void moveTo(QPoint p) { moveInWindow(toWindow(p)); }
    // Stores the position so that later presses and releases happen at the same place, as a real
    // click would.
    void moveInWindow(QPoint w)
    {
        pointer = w;
        QTest::mouseMove(host.windowHandle(), w);
    }
    // Press and release use the stored pointer position, so a click lands where the last move went
    // and causes no move of its own.
    void press(Qt::MouseButton b) { QTest::mousePress(host.windowHandle(), b, {}, pointer); }
    void release(Qt::MouseButton b) { QTest::mouseRelease(host.windowHandle(), b, {}, pointer); }

    // A mouse move straight to the control, for points anywhere (also outside,
    // as they arrive while the mouse is grabbed).
    void sendMove(QPoint p)
    {
        // sendEvent goes past the window and any mouse grab, so points outside the control still
        // reach it. NoButton in the button state means no mouse button is held during the move.
        QMouseEvent ev(QEvent::MouseMove, QPointF(p), QPointF(btn->mapToGlobal(p)), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(btn, &ev);
    }

    std::string statuses() const
    {
        std::string s;
        for (int n = 0; n < btn->Rows() * btn->Columns(); ++n)
            s += "HFDI"[btn->GetBtnStatus(n)];
        return s;
    }

    // Joins the log with "; " and empties it, so it returns "" when nothing was raised since the
    // last call and each step is checked on its own.
    std::string events()
    {
        std::string s;
        for (const auto &e : log)
            s += (s.empty() ? "" : "; ") + e;
        log.clear();
        return s;
    }

    // grab() renders the widget even when it is not shown. Converting to RGB32 gives every image
    // the same format, so pixel() values and whole-image == comparisons match.
    QImage grabbed() const { return btn->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The host owns the control as its Qt child, so destroying the fixture deletes the last
    // control; btn is only a handle to it.
    QWidget host;
    TKorArrayBtn *btn = nullptr;
    std::vector<std::string> log;
    QPoint pointer;   // last pointer position in window coordinates
};

// ---- construction and properties ------------------------------------------------

TEST_F(ArrayBtnTest, ConstructionValues)
{
    // A control with no parent shows the defaults: 2 x 2 buttons of 40 x 30, spacing 5, border 10.
    TKorArrayBtn plain;
    EXPECT_EQ(plain.Rows(), 2);
    EXPECT_EQ(plain.Columns(), 2);
    EXPECT_EQ(plain.BtnWidth(), 40);
    EXPECT_EQ(plain.BtnHeight(), 30);
    EXPECT_EQ(plain.BtnEdge(), 1);
    EXPECT_EQ(plain.BtnSpacing(), 5);
    EXPECT_EQ(plain.Border(), 10);
    EXPECT_EQ(plain.BtnShape(), bs3D);
    // 48 is the "no button" value, used both for the hovered and for the pressed button.
    EXPECT_EQ(plain.hotBtn(), 48);
    EXPECT_EQ(plain.pressedBtn(), 48);
    // The width is 2 * (40 + 5) - 5 + 2 * 10 = 105 and the height is 2 * (30 + 5) - 5 + 2 * 10 =
    // 85.
    EXPECT_EQ(plain.size(), QSize(105, 85));
    EXPECT_EQ(plain.Canvas(), nullptr);
    // State bytes 0 to 48 are all readable: the four grid buttons share one starting value and the
    // bytes beyond the grid start at zero.
    for (int n = 0; n <= 48; ++n)
        EXPECT_EQ(plain.btnState(n), n < 4 ? 0x50 : 0x00) << "state byte " << n;

    // The control takes its colour from the Window role of its parent's palette when it is built.
    QWidget parent;
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(12, 34, 56));
    parent.setPalette(pal);
    TKorArrayBtn child(&parent);
    EXPECT_EQ(child.Color(), QColor(12, 34, 56)) << "the colour comes from the parent window";
}

// One property write and the seven values expected afterwards, in the order rows, columns, width,
// height, edge, spacing, border.
struct PropertyCase {
    const char *name;
    std::function<void(TKorArrayBtn &)> write;
    int rows, columns, width, height, edge, spacing, border;
};

TEST_F(ArrayBtnTest, PropertyWritesAdjustValues)
{
    // The clamping rules pinned here: Rows and Columns are at least 1, BtnWidth and BtnHeight at
    // least 10, and BtnEdge lies between 1 and 2. When a write makes Rows times Columns exceed 48,
    // the dimension not written falls back to 1. For example, Rows 25 with 2 columns gives 50, so
    // Columns becomes 1; Rows 24 gives exactly 48, which is kept.
    const std::vector<PropertyCase> cases = {
        {"Rows 0 becomes 1", [](TKorArrayBtn &b) { b.setRows(0); }, 1, 2, 40, 30, 1, 5, 10},
        {"Rows 60 becomes 48, Columns 1", [](TKorArrayBtn &b) { b.setRows(60); }, 48, 1, 40, 30, 1, 5, 10},
        {"Rows 24 x 2 columns fits", [](TKorArrayBtn &b) { b.setRows(24); }, 24, 2, 40, 30, 1, 5, 10},
        {"Rows 25 x 2 columns resets Columns", [](TKorArrayBtn &b) { b.setRows(25); }, 25, 1, 40, 30, 1, 5, 10},
        {"Rows 7 with 7 columns", [](TKorArrayBtn &b) { b.setColumns(7); b.setRows(7); }, 7, 1, 40, 30, 1, 5, 10},
        {"Columns 7 with 7 rows", [](TKorArrayBtn &b) { b.setRows(7); b.setColumns(7); }, 1, 7, 40, 30, 1, 5, 10},
        {"Columns 6 with 8 rows fits", [](TKorArrayBtn &b) { b.setRows(8); b.setColumns(6); }, 8, 6, 40, 30, 1, 5, 10},
        {"Columns 0 becomes 1", [](TKorArrayBtn &b) { b.setColumns(0); }, 2, 1, 40, 30, 1, 5, 10},
        {"Columns 255 becomes 48, Rows 1", [](TKorArrayBtn &b) { b.setColumns(255); }, 1, 48, 40, 30, 1, 5, 10},
        {"BtnWidth 5 becomes 10", [](TKorArrayBtn &b) { b.setBtnWidth(5); }, 2, 2, 10, 30, 1, 5, 10},
        {"BtnWidth 255 kept", [](TKorArrayBtn &b) { b.setBtnWidth(255); }, 2, 2, 255, 30, 1, 5, 10},
        {"BtnHeight 9 becomes 10", [](TKorArrayBtn &b) { b.setBtnHeight(9); }, 2, 2, 40, 10, 1, 5, 10},
        {"BtnHeight 10 kept", [](TKorArrayBtn &b) { b.setBtnHeight(10); }, 2, 2, 40, 10, 1, 5, 10},
        {"BtnEdge 0 becomes 1", [](TKorArrayBtn &b) { b.setBtnEdge(2); b.setBtnEdge(0); }, 2, 2, 40, 30, 1, 5, 10},
        {"BtnEdge 5 becomes 2", [](TKorArrayBtn &b) { b.setBtnEdge(5); }, 2, 2, 40, 30, 2, 5, 10},
        {"BtnEdge 2 kept", [](TKorArrayBtn &b) { b.setBtnEdge(2); }, 2, 2, 40, 30, 2, 5, 10},
        {"BtnSpacing takes 0", [](TKorArrayBtn &b) { b.setBtnSpacing(0); }, 2, 2, 40, 30, 1, 0, 10},
        {"BtnSpacing takes 255", [](TKorArrayBtn &b) { b.setBtnSpacing(255); }, 2, 2, 40, 30, 1, 255, 10},
        {"Border takes 0", [](TKorArrayBtn &b) { b.setBorder(0); }, 2, 2, 40, 30, 1, 5, 0},
        {"Border takes 255", [](TKorArrayBtn &b) { b.setBorder(255); }, 2, 2, 40, 30, 1, 5, 255},
    };
    // Each case starts from a new control, so one case's writes never carry over into the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TKorArrayBtn b;
        c.write(b);
        EXPECT_EQ(b.Rows(), c.rows);
        EXPECT_EQ(b.Columns(), c.columns);
        EXPECT_EQ(b.BtnWidth(), c.width);
        EXPECT_EQ(b.BtnHeight(), c.height);
        EXPECT_EQ(b.BtnEdge(), c.edge);
        EXPECT_EQ(b.BtnSpacing(), c.spacing);
        EXPECT_EQ(b.Border(), c.border);
        // the size always follows the stored values
        EXPECT_EQ(b.width(), c.columns * (c.width + c.spacing) - c.spacing + 2 * c.border);
        EXPECT_EQ(b.height(), c.rows * (c.height + c.spacing) - c.spacing + 2 * c.border);
        // Whatever was written, the grid never holds more than 48 buttons.
        EXPECT_LE(b.Rows() * b.Columns(), 48);
    }
}

// Values that do not fit in 0..255 throw TRunError instead of being clamped, as do button numbers
// above 48, button modes above 3 and GetBtnRect numbers above 255. The control must stay exactly
// as it was built.
TEST_F(ArrayBtnTest, ValuesThatAreNoByteAreRangeErrors)
{
    const std::vector<std::pair<const char *, std::function<void(TKorArrayBtn &)>>> cases = {
        {"Rows 256", [](TKorArrayBtn &b) { b.setRows(256); }},
        {"Rows -1", [](TKorArrayBtn &b) { b.setRows(-1); }},
        {"Columns 300", [](TKorArrayBtn &b) { b.setColumns(300); }},
        {"BtnWidth 300", [](TKorArrayBtn &b) { b.setBtnWidth(300); }},
        {"BtnHeight -5", [](TKorArrayBtn &b) { b.setBtnHeight(-5); }},
        {"BtnEdge 256", [](TKorArrayBtn &b) { b.setBtnEdge(256); }},
        {"BtnSpacing 256", [](TKorArrayBtn &b) { b.setBtnSpacing(256); }},
        {"Border 1000", [](TKorArrayBtn &b) { b.setBorder(1000); }},
        {"SetBtnMode 49", [](TKorArrayBtn &b) { b.SetBtnMode(49, bmPush); }},
        {"SetBtnMode -1", [](TKorArrayBtn &b) { b.SetBtnMode(-1, bmPush); }},
        {"SetBtnMode mode 4", [](TKorArrayBtn &b) { b.SetBtnMode(0, TBtnMode(4)); }},
        {"GetBtnStatus 49", [](TKorArrayBtn &b) { b.GetBtnStatus(49); }},
        {"HideBtn 49", [](TKorArrayBtn &b) { b.HideBtn(49); }},
        {"ReleaseBtn 255", [](TKorArrayBtn &b) { b.ReleaseBtn(255); }},
        {"GetBtnRect 256", [](TKorArrayBtn &b) { TBtnRect r; b.GetBtnRect(256, r); }},
    };
    for (const auto &[name, act] : cases) {
        SCOPED_TRACE(name);
        TKorArrayBtn b;
        // If the call returns normally, ADD_FAILURE records it; the checks after the try then run
        // in either case.
        try {
            act(b);
            ADD_FAILURE() << "no range error";
        } catch (const TRunError &e) {
            EXPECT_STREQ(e.what(), "Range check error");
        }
        // nothing was stored or changed
        EXPECT_EQ(b.size(), QSize(105, 85));
        EXPECT_EQ(b.Rows(), 2);
        EXPECT_EQ(b.Columns(), 2);
        for (int n = 0; n <= 48; ++n)
            ASSERT_EQ(b.btnState(n), n < 4 ? 0x50 : 0x00) << "state byte " << n;
    }
}

// 48 is accepted everywhere but stays hidden. The mode write still changes byte 48, just as
// SetBtnMode on button 7 beyond the grid does in ModesAndResets.
TEST_F(ArrayBtnTest, NumberFortyEightIsNoButton)
{
    TKorArrayBtn b;
    EXPECT_EQ(b.GetBtnStatus(48), stHidden);
    b.HideBtn(48);
    b.ReleaseBtn(48);
    b.SetBtnMode(48, bmToggle);
    EXPECT_EQ(b.GetBtnStatus(48), stHidden);
    EXPECT_EQ(b.btnState(48), 0x20);
}

// Worked size for the first case: 6 * (70 + 5) - 5 = 445 wide and 2 * (30 + 5) - 5 = 65 high with
// no border. The last case is 255 + 2 * 255 = 765 wide.
TEST_F(ArrayBtnTest, SizesFollowTheGrid)
{
    struct Case {
        const char *name;
        int columns, rows, w, h, spacing, border;
        QSize expected;
    };
    const Case cases[] = {
        {"command grid 6 x 2", 6, 2, 70, 30, 5, 0, QSize(445, 65)},
        {"navigation pad 3 x 3", 3, 3, 20, 20, 2, 0, QSize(64, 64)},
        {"one button with border", 1, 1, 10, 10, 255, 7, QSize(24, 24)},
        {"48 in one column", 1, 48, 255, 255, 255, 255, QSize(765, 48 * 510 - 255 + 510)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TKorArrayBtn b;
        b.move(7, 9);
        // Columns is written before Rows, so for "48 in one column" setColumns(1) comes first and
        // setRows(48) then fits without resetting anything.
        b.setColumns(c.columns);
        b.setRows(c.rows);
        b.setBtnWidth(c.w);
        b.setBtnHeight(c.h);
        b.setBtnSpacing(c.spacing);
        b.setBorder(c.border);
        EXPECT_EQ(b.size(), c.expected);
        // sizeHint reports the same grid size as the size the control sets on itself.
        EXPECT_EQ(b.sizeHint(), c.expected);
        EXPECT_EQ(b.pos(), QPoint(7, 9)) << "the position does not change";
    }
}

// Buttons are numbered row by row, and Right and Bottom lie one past the last pixel. Numbers past
// the grid still get rectangles from the same formula: 48 with 3 columns is row 16, column 0, so
// Top = 10 + 16 * 35 = 570.
TEST_F(ArrayBtnTest, ButtonRectangles)
{
    struct Case {
        const char *name;
        int n;
        TBtnRect expected;
    };
    // 3 columns of 40 x 30, spacing 5, border 10
    btn->setColumns(3);
    // Worked example for button 5: row 1, column 2, so Left = 10 + 2 * 45 = 100 and Top = 10 + 1 *
    // 35 = 45. Button 255 is row 85, so Top = 10 + 85 * 35 = 2985.
    const Case cases[] = {
        {"first", 0, {10, 10, 50, 40}},
        {"second column", 1, {55, 10, 95, 40}},
        {"second row", 3, {10, 45, 50, 75}},
        {"second row, last column", 5, {100, 45, 140, 75}},
        {"not existing: below the grid", 7, {55, 80, 95, 110}},
        {"no button", 48, {10, 570, 50, 600}},
        {"last byte", 255, {10, 2985, 50, 3015}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TBtnRect r{};
        btn->GetBtnRect(c.n, r);
        EXPECT_EQ(r.Left, c.expected.Left);
        EXPECT_EQ(r.Top, c.expected.Top);
        EXPECT_EQ(r.Right, c.expected.Right);
        EXPECT_EQ(r.Bottom, c.expected.Bottom);
    }
}

// Pins the state byte that each mode writes, and shows that writing Rows or Columns, even with its
// present value, resets every byte: modes and hidden flags are lost.
TEST_F(ArrayBtnTest, ModesAndResets)
{
    btn->setColumns(3);   // 2 x 3
    btn->SetBtnMode(0, bmPush);
    btn->SetBtnMode(1, bmToggle);
    btn->SetBtnMode(2, TBtnMode(3));
    btn->SetBtnMode(7, bmToggle);   // beyond the grid: the mode is kept, the button stays hidden
    EXPECT_EQ(btn->btnState(0), 0x40);
    EXPECT_EQ(btn->btnState(1), 0x60);
    EXPECT_EQ(btn->btnState(2), 0x70);
    EXPECT_EQ(btn->btnState(7), 0x20);
    btn->HideBtn(4);
    EXPECT_EQ(btn->btnState(4), 0x10) << "hiding keeps mode and group";

    const std::vector<std::pair<const char *, std::function<void()>>> writes = {
        {"Rows with its present value", [this] { btn->setRows(2); }},
        {"Columns with its present value", [this] { btn->setColumns(3); }},
    };
    for (const auto &[name, write] : writes) {
        SCOPED_TRACE(name);
        // A non-default mode and a hidden button are set before each write, so the reset has
        // something to undo.
        btn->SetBtnMode(0, bmToggle);
        btn->HideBtn(5);
        write();
        // After the reset, the six grid buttons hold the starting value again and every byte
        // beyond them is zero.
        for (int n = 0; n <= 48; ++n)
            EXPECT_EQ(btn->btnState(n), n < 6 ? 0x50 : 0x00) << "state byte " << n;
    }
}

// ---- hit test -------------------------------------------------------------------

TEST_F(ArrayBtnTest, HitTestDeadPixels)
{
    // 3 x 2 buttons of 40 x 30, spacing 5, border 10, bevel 2: button 0 spans
    // 10..49 x 10..39, button 1 starts at x = 55, button 3 at y = 45.
    btn->setColumns(3);
    // With bevel 2, button 0 (x 10..49) is on the pointer only from x = 10 + 2 + 1 = 13 up to x =
    // 50 - 2 - 1 = 47, and likewise from y = 13 to y = 37.
    btn->setBtnEdge(2);
    btn->HideBtn(4);   // spans 55..94 x 45..74
    // The host is shown because the second half of each case clicks through the real window.
    showHost();
    struct Case {
        const char *name;
        QPoint p;
        int hot;
    };
    const Case cases[] = {
        {"margin", {5, 20}, 48},
        {"frame pixel", {0, 0}, 48},
        {"left bevel + 1", {12, 20}, 48},
        {"first live column", {13, 20}, 0},
        {"top bevel + 1", {20, 12}, 48},
        {"first live row", {20, 13}, 0},
        {"last live column", {47, 20}, 0},
        {"right bevel", {48, 20}, 48},
        {"right edge", {49, 20}, 48},
        {"last live row", {20, 37}, 0},
        {"bottom bevel", {20, 38}, 48},
        {"horizontal spacing", {52, 20}, 48},
        {"vertical spacing", {20, 42}, 48},
        {"second column", {58, 13}, 1},
        {"second row", {13, 48}, 3},
        {"last button, last live pixel", {137, 72}, 5},
        {"right margin", {145, 72}, 48},
        {"bottom margin", {137, 78}, 48},
        {"hidden button", {70, 60}, 48},
        {"left of the control", {-20, 20}, 48},
        {"above the control", {20, -20}, 48},
        {"right of the control", {400, 20}, 48},
        {"below the control", {20, 400}, 48},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // (1, 1) lies in the frame, on no button, so each case starts with no hot button and the
        // arrow cursor.
        sendMove({1, 1});   // any earlier hover goes
        sendMove(c.p);
        EXPECT_EQ(btn->hotBtn(), c.hot);
        // The cursor shows a pointing hand exactly while a button is hot, and the arrow otherwise.
        EXPECT_EQ(btn->cursor().shape(), c.hot == 48 ? Qt::ArrowCursor : Qt::PointingHandCursor);
        sendMove({1, 1});
        EXPECT_EQ(btn->cursor().shape(), Qt::ArrowCursor);
        // a click there presses exactly the button under the pointer, if any
        moveTo(c.p);
        settle();
        // Drains the hover paints, so that ev holds only what the click raised.
        events();
        press(Qt::LeftButton);
        release(Qt::LeftButton);
        const std::string ev = events();
        if (c.hot == 48)
            EXPECT_EQ(ev.find("change"), std::string::npos) << ev;
        else
            EXPECT_NE(ev.find("change " + std::to_string(c.hot) + " Down L"), std::string::npos) << ev;
        // Releases a latched button so the next case starts with every button flat; for a miss any
        // valid number will do, because releasing a flat button raises nothing, as the Unlatch
        // steps in ClickSequences show.
        btn->ReleaseBtn(c.hot == 48 ? 0 : c.hot);
    }
}

// Checks the hit test against an independent rule on random grids; the fixed seed makes any
// failure repeatable, and the message names the seed, grid and point.
TEST_F(ArrayBtnTest, HitTestMatchesButtonInteriors)
{
    // Random grids and points, also far outside the control: the pointer is on
    // a button exactly when it lies inside the rectangle less the bevel plus
    // one pixel on the left and top and the bevel on the right and bottom.
    const unsigned seed = 20240611;
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int grid = 0; grid < 40; ++grid) {
        TKorArrayBtn b;
        b.setColumns(pick(1, 8));
        b.setRows(pick(1, 6));
        b.setBtnWidth(pick(10, 40));
        b.setBtnHeight(pick(10, 40));
        b.setBtnSpacing(pick(0, 6));
        b.setBorder(pick(0, 12));
        b.setBtnEdge(pick(1, 2));
        for (int i = 0; i < 400; ++i) {
            // Points range up to 60 pixels beyond every side of the control, so misses outside the
            // control are tested too.
            const QPoint p(pick(-60, b.width() + 60), pick(-60, b.height() + 60));
            int expected = 48;
            // The expected button is the one whose rectangle holds the point strictly inside its
            // bevel on every side; it stays 48 when no button does.
            for (int n = 0; n < b.Rows() * b.Columns(); ++n) {
                TBtnRect r;
                b.GetBtnRect(n, r);
                if (p.x() > r.Left + b.BtnEdge() && p.x() < r.Right - b.BtnEdge() && p.y() > r.Top + b.BtnEdge() &&
                    p.y() < r.Bottom - b.BtnEdge())
                    expected = n;
            }
            // The control is never shown; the event reaches it directly, with the local point also
            // passed as the global one.
            QMouseEvent ev(QEvent::MouseMove, QPointF(p), QPointF(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&b, &ev);
            ASSERT_EQ(b.hotBtn(), expected) << "seed " << seed << " grid " << grid << " point " << p.x() << ","
                                            << p.y();
        }
    }
}

// ---- click sequences ----------------------------------------------------------------

enum Act { Move, MoveOff, MoveOut, Press, Release, ReleaseOut, DoubleClick, Hide, Unlatch, Repaint };

// One scripted action, followed by the log, the status letters and the hot button expected right
// after it.
struct Step {
    Act act;
    int arg;   // button number, or the mouse button for Press and Release
    const char *events;
    const char *statuses;   // one letter per button: Hidden, Flat, Down
    int hot;
};

struct Sequence {
    const char *name;
    std::vector<TBtnMode> modes;   // of buttons 0..3
    std::vector<Step> steps;
};

// Short names so that Press and Release steps read compactly; they are stored in the int arg and
// cast back.
const Qt::MouseButton L = Qt::LeftButton;
const Qt::MouseButton R = Qt::RightButton;
const Qt::MouseButton M = Qt::MiddleButton;

// The rules shown by these sequences: a push button goes down on press and flat on release,
// raising a change each time. A latch button goes down and stays down, and later clicks on it do
// nothing. A toggle goes down on one click and up on the release of the next. Pressing another
// button lifts a latched one with a paint but no change. A down button is never highlighted.
TEST_F(ArrayBtnTest, ClickSequences)
{
    const std::vector<Sequence> cases = {
        {"push click",
         {bmPush, bmLatch, bmLatch, bmLatch},
         {{Move, 0, "enter; paint 0 HI", "FFFF", 0},
          {Press, L, "paint 0 Down; change 0 Down L", "DFFF", 0},
          {Release, L, "paint 0 Flat; change 0 Flat L", "FFFF", 0},
          {MoveOff, 0, "", "FFFF", 0},   // still on it: not highlighted again
          {Move, 1, "paint 0 Flat; paint 1 HI", "FFFF", 1},
          {Move, 0, "paint 1 Flat; paint 0 HI", "FFFF", 0}}},
        {"latch click, click again, then another",
         {bmLatch, bmLatch, bmLatch, bmLatch},
         {{Move, 0, "enter; paint 0 HI", "FFFF", 0},
          {Press, L, "paint 0 Down; change 0 Down L", "DFFF", 0},
          {Release, L, "", "DFFF", 0},
          {Press, L, "", "DFFF", 0},
          {Release, L, "", "DFFF", 0},
          {Move, 3, "paint 3 HI", "DFFF", 3},   // the down button is not redrawn
          {Press, R, "paint 3 Down; paint 0 Flat; change 3 Down R", "FFFD", 3},
          {Release, R, "", "FFFD", 3}}},
        {"toggle down and up",
         {bmLatch, bmToggle, bmLatch, bmLatch},
         {{Move, 1, "enter; paint 1 HI", "FFFF", 1},
          {Press, M, "paint 1 Down; change 1 Down M", "FDFF", 1},
          {Release, M, "", "FDFF", 1},
          {Press, L, "", "FDFF", 1},
          {Release, L, "paint 1 Flat; change 1 Flat L", "FFFF", 1}}},
        {"toggle by double click",
         {bmLatch, bmToggle, bmLatch, bmLatch},
         {{Move, 1, "enter; paint 1 HI", "FFFF", 1},
          {DoubleClick, L, "paint 1 Down; change 1 Down L; paint 1 Flat; change 1 Flat L", "FFFF", 1}}},
        {"mode 3 behaves as latch",
         {TBtnMode(3), bmLatch, bmLatch, bmLatch},
         {{Move, 0, "enter; paint 0 HI", "FFFF", 0},
          {Press, L, "paint 0 Down; change 0 Down L", "DFFF", 0},
          {Release, L, "", "DFFF", 0},
          {Press, L, "", "DFFF", 0},
          {Release, L, "", "DFFF", 0}}},
        {"push button releases a latched one silently",
         {bmLatch, bmLatch, bmPush, bmLatch},
         {{Move, 0, "enter; paint 0 HI", "FFFF", 0},
          {Press, L, "paint 0 Down; change 0 Down L", "DFFF", 0},
          {Release, L, "", "DFFF", 0},
          {Move, 2, "paint 2 HI", "DFFF", 2},
          {Press, L, "paint 2 Down; paint 0 Flat; change 2 Down L", "FFDF", 2},
          {Release, L, "paint 2 Flat; change 2 Flat L", "FFFF", 2}}},
        {"down button is hot but not highlighted",
         {bmLatch, bmLatch, bmLatch, bmLatch},
         {{Move, 2, "enter; paint 2 HI", "FFFF", 2},
          {Press, L, "paint 2 Down; change 2 Down L", "FFDF", 2},
          {Release, L, "", "FFDF", 2},
          {Move, 0, "paint 0 HI", "FFDF", 0},
          {Move, 2, "paint 0 Flat", "FFDF", 2},
          {MoveOut, 0, "leave", "FFDF", 48}}},
        {"leave removes the highlight first",
         {bmLatch, bmLatch, bmLatch, bmLatch},
         {{Move, 3, "enter; paint 3 HI", "FFFF", 3},
          {MoveOut, 0, "paint 3 Flat; leave", "FFFF", 48},
          {Move, 3, "enter; paint 3 HI", "FFFF", 3}}},
        {"push button released outside the control",
         {bmPush, bmLatch, bmLatch, bmLatch},
         {{Move, 0, "enter; paint 0 HI", "FFFF", 0},
          {Press, L, "paint 0 Down; change 0 Down L", "DFFF", 0},
          {ReleaseOut, L, "paint 0 Flat; change 0 Flat L; leave", "FFFF", 48}}},
        {"hiding the hot button",
         {bmLatch, bmLatch, bmLatch, bmLatch},
         {{Move, 1, "enter; paint 1 HI", "FFFF", 1},
          {Hide, 1, "", "FHFF", 48},
          {MoveOff, 1, "", "FHFF", 48},
          {Press, L, "", "FHFF", 48},
          {Release, L, "", "FHFF", 48},
          {Hide, 1, "", "FHFF", 48},
          {Move, 0, "paint 0 HI", "FHFF", 0}}},
        {"owner releases a latched button",
         {bmLatch, bmLatch, bmLatch, bmLatch},
         {{Move, 0, "enter; paint 0 HI", "FFFF", 0},
          {Press, L, "paint 0 Down; change 0 Down L", "DFFF", 0},
          {Release, L, "", "DFFF", 0},
          {Unlatch, 0, "paint 0 Flat", "FFFF", 0},
          {Unlatch, 0, "", "FFFF", 0},
          {Unlatch, 1, "", "FFFF", 0},
          {Press, L, "paint 0 Down; change 0 Down L", "DFFF", 0},
          {Release, L, "", "DFFF", 0}}},
        {"full repaint forgets the hover",
         {bmLatch, bmLatch, bmLatch, bmLatch},
         {{Move, 1, "enter; paint 1 HI", "FFFF", 1},
          {Repaint, 0, "paint 0 Flat; paint 1 Flat; paint 2 Flat; paint 3 Flat", "FFFF", 48},
          {MoveOff, 1, "paint 1 HI", "FFFF", 1},
          {Press, L, "paint 1 Down; change 1 Down L", "FDFF", 1},
          {Release, L, "", "FDFF", 1},
          {Repaint, 0, "paint 0 Flat; paint 1 Down; paint 2 Flat; paint 3 Flat", "FDFF", 48},
          {Press, L, "", "FDFF", 48},
          {Release, L, "", "FDFF", 48}}},
    };

    // Each sequence gets a new control with its own modes; the host is shown once and stays
    // visible for the rest of the loop.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeControl();
        for (int n = 0; n < 4; ++n)
            btn->SetBtnMode(n, c.modes[n]);
        if (!host.isVisible())
            showHost();
        parkPointer();
        int stepNr = 0;
        for (const auto &s : c.steps) {
            SCOPED_TRACE("step " + std::to_string(++stepNr));
            // The point (3, 2) from the centre is still on the same button, so MoveOff is a move
            // within the hot button, which must not highlight it again.
            const QPoint off = centre(s.arg) + QPoint(3, 2);
            switch (s.act) {
            case Move: moveTo(centre(s.arg)); break;
            case MoveOff: moveTo(off); break;
            // (600, 300) in window coordinates lies outside the control, which ends at (145, 135).
            case MoveOut: moveInWindow(QPoint(600, 300)); break;
            case Press: press(Qt::MouseButton(s.arg)); break;
            case Release: release(Qt::MouseButton(s.arg)); break;
            case ReleaseOut:
                moveInWindow(QPoint(600, 300));
                release(Qt::MouseButton(s.arg));
                break;
            // The double click happens at the current pointer position, on the button the previous
            // Move reached.
            case DoubleClick: QTest::mouseDClick(host.windowHandle(), Qt::MouseButton(s.arg), {}, pointer); break;
            case Hide: btn->HideBtn(s.arg); break;
            case Unlatch: btn->ReleaseBtn(s.arg); break;
            case Repaint: btn->repaint(); break;
            }
            // Delivers queued paints before reading, so that paints raised through updates are
            // counted in this step.
            settle();
            EXPECT_EQ(events(), s.events);
            EXPECT_EQ(statuses(), s.statuses);
            EXPECT_EQ(btn->hotBtn(), s.hot);
        }
    }
}

// A press always meets its release: when a modal window opens while the
// mouse button is held (it takes the release), also one that the press's own
// handler opens, or when a move shows the button up, the control releases.
TEST_F(ArrayBtnTest, APressMeetsItsReleaseWhenTheReleaseCannotArrive)
{
    // A modal window that swallows the release sent while it is open.
    const auto modalWindow = [this] {
        QDialog box(&host);
        QTimer::singleShot(0, &box, [&] {
            release(Qt::LeftButton);
            box.reject();
        });
        box.exec();
    };
    struct Row {
        const char *name;
        TBtnMode mode;
        bool openedByThePress; // the press's handler opens the window
        std::function<void()> loseTheRelease;
        const char *events;    // after the press
        const char *statuses;
    };
    // Push rows expect the control to release on its own, raising Flat and a change after the
    // Down; a latch button has nothing to release and stays down.
    const Row rows[] = {
        {"push: a modal window opens", bmPush, false, modalWindow,
         "paint 0 Down; change 0 Down L; paint 0 Flat; change 0 Flat L", "FFFF"},
        {"push: the press opens a modal window", bmPush, true, [] {},
         "paint 0 Down; change 0 Down L; paint 0 Flat; change 0 Flat L", "FFFF"},
        {"push: a move with no button held", bmPush, false, [this] { sendMove(centre(0)); },
         "paint 0 Down; change 0 Down L; paint 0 Flat; change 0 Flat L", "FFFF"},
        {"latch: nothing to release", bmLatch, false, modalWindow, "paint 0 Down; change 0 Down L", "DFFF"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        makeControl();
        btn->SetBtnMode(0, row.mode);
        bool opened = false;
        // A handler with fewer arguments than the signal is allowed by Qt. The flag makes only the
        // first Down open the window, so the release inside it cannot start a second one.
        if (row.openedByThePress)
            QObject::connect(btn, &TKorArrayBtn::onBtnChange, btn, [&](TKorArrayBtn *, int, TBtnStatus st) {
                if (st == stDown && !opened) {
                    opened = true;
                    modalWindow();
                }
            });
        if (!host.isVisible())
            showHost();
        parkPointer();
        moveTo(centre(0));
        settle();
        events();
        press(Qt::LeftButton);
        // Each row loses the release in its own way; the press-opened row has already lost it
        // inside press().
        row.loseTheRelease();
        settle();
        // Some platforms tell the control that the pointer left it when the
        // modal window opens, others do not: that is not under test here.
        std::erase(log, "leave");
        EXPECT_EQ(events(), row.events);
        EXPECT_EQ(statuses(), row.statuses);
        // Nothing more at the real release, should it come after all.
        release(Qt::LeftButton);
        settle();
        EXPECT_EQ(events(), "");
    }
}

// The picture of the control at rest: the lit button under the pointer as
// it looked before it lit, everything else as shown.
TEST_F(ArrayBtnTest, RestingImageShowsTheLitButtonAtRest)
{
    showHost();
    btn->SetBtnMode(2, bmPush);
    const QImage rest = grabbed();
    moveTo(centre(1));
    settle();
    ASSERT_EQ(btn->hotBtn(), 1);
    EXPECT_NE(grabbed(), rest) << "button 1 is lit";
    // While button 1 is hot and lit, the resting picture equals the grab taken before the hover.
    EXPECT_EQ(btn->restingImage().convertToFormat(QImage::Format_RGB32), rest);
    // Down: nothing is lit, the picture is what is shown.
    press(Qt::LeftButton);
    settle();
    // Button 1 is now down, and a down button is never lit, so the resting picture is the grab
    // itself.
    EXPECT_EQ(btn->restingImage().convertToFormat(QImage::Format_RGB32), grabbed());
    release(Qt::LeftButton);
    moveTo(centre(2));
    settle();
    ASSERT_EQ(btn->hotBtn(), 2);
    press(Qt::LeftButton);
    release(Qt::LeftButton);
    settle();
    // A released push button is drawn flat and is not lit again while the pointer stays on it (see
    // "push click"), so here too nothing differs from the grab.
    EXPECT_EQ(btn->restingImage().convertToFormat(QImage::Format_RGB32), grabbed())
        << "a push button lit again after its release";
}

// ---- pixels ---------------------------------------------------------------------------

// The colour a bevelled button shows at (x, y): the bevel rings are drawn as
// pen paths that include their start pixel and exclude their end pixel.
QRgb bevelPixel(const TBtnRect &r, int edge, int x, int y, QRgb face, QRgb ul, QRgb lr)
{
    // Right and Bottom are exclusive, so the last pixel inside the button is one less.
    const int right = r.Right - 1, bottom = r.Bottom - 1;
    // With edge 2, a second ring is checked one pixel further in; pixels on no ring keep the face
    // colour.
    for (int i = 0; i < edge; ++i) {
        if (y == r.Top + i && x >= r.Left + i + 1 && x <= right - i)
            return ul;
        if (x == r.Left + i && y >= r.Top + i && y <= bottom - 1 - i)
            return ul;
        if (y == bottom - i && x >= r.Left + i && x <= right - 1 - i)
            return lr;
        if (x == right - i && y >= r.Top + i + 1 && y <= bottom - i)
            return lr;
    }
    return face;
}

// Sets up one button in each status: 1 is clicked and stays down (latch by default), 2 is under
// the pointer, 3 is hidden and 0 stays flat.
TEST_F(ArrayBtnTest, BevelColoursOfEachStatus)
{
    struct Case {
        const char *name;
        int edge;
    };
    for (const Case &e : {Case{"bevel 1", 1}, Case{"bevel 2", 2}}) {
        SCOPED_TRACE(e.name);
        makeControl();
        btn->setBtnEdge(e.edge);
        if (!host.isVisible())
            showHost();
        parkPointer();
        moveTo(centre(1));
        press(Qt::LeftButton);
        release(Qt::LeftButton);
        moveTo(centre(2));
        // Button 3 is hidden after the pointer has reached button 2, so the hover cannot light it.
        btn->HideBtn(3);
        settle();
        const QImage img = grabbed();
        struct Status {
            const char *name;
            int n;
            QRgb face, ul, lr;
        };
        const Status rows[] = {
            {"flat", 0, kFace, kFrame, kFrame},
            {"down", 1, kDownFace, kShadow, kLight},
            {"highlighted", 2, kFace, kLight, kShadow},
            {"hidden", 3, kBack, kBack, kBack},
        };
        for (const auto &row : rows) {
            SCOPED_TRACE(row.name);
            TBtnRect r;
            btn->GetBtnRect(row.n, r);
            int wrong = 0;
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x) {
                    const QRgb want = bevelPixel(r, e.edge, x, y, row.face, row.ul, row.lr);
                    // Every wrong pixel is counted, but only the first three are reported, to keep
                    // the output short.
                    if (img.pixel(x, y) != want && ++wrong <= 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << " is " << at(img, x, y) << ", want "
                                      << hex(want);
                }
            EXPECT_EQ(wrong, 0);
            // the spacing around the button keeps the background
            EXPECT_EQ(at(img, r.Right, r.Top + 5), hex(kBack));
            EXPECT_EQ(at(img, r.Left + 5, r.Bottom), hex(kBack));
        }
    }
}

// Checks the one-pixel frame around the whole control. 3D gives a light top and left with a kFrame
// bottom and right; flat gives kFrame on all sides. With no border the corners belong to the flat
// buttons' kFrame bevel.
TEST_F(ArrayBtnTest, ControlFrame)
{
    struct Case {
        const char *name;
        TBtnShape shape;
        int border;
        QRgb upperLeft, lowerRight;   // kBack: no frame
    };
    const Case cases[] = {
        {"3D frame", bs3D, 10, kLight, kFrame},
        {"flat frame", bsFlat, 10, kFrame, kFrame},
        {"3D, border 1", bs3D, 1, kLight, kFrame},
        {"no border, no frame", bs3D, 0, kBack, kBack},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeControl();
        btn->setBtnShape(c.shape);
        btn->setBorder(c.border);
        const QImage img = grabbed();
        const int w = img.width(), h = img.height();
        ASSERT_EQ(QSize(w, h), btn->size());
        if (c.border == 0) {
            // the first button starts at the control's corner
            EXPECT_EQ(at(img, 0, 0), hex(kFrame));
            EXPECT_EQ(at(img, w - 1, h - 1), hex(kFrame));
            continue;
        }
        for (int x = 0; x < w; ++x) {
            // The top row takes the upper-left colour across its whole width, corners included,
            // and the bottom row takes the lower-right colour.
            ASSERT_EQ(at(img, x, 0), hex(c.upperLeft)) << "top row x " << x;
            ASSERT_EQ(at(img, x, h - 1), hex(c.lowerRight)) << "bottom row x " << x;
        }
        // The side columns skip the corner rows, which the loops over rows have already checked.
        for (int y = 1; y < h - 1; ++y) {
            ASSERT_EQ(at(img, 0, y), hex(c.upperLeft)) << "left column y " << y;
            ASSERT_EQ(at(img, w - 1, y), hex(c.lowerRight)) << "right column y " << y;
        }
        if (c.border > 1) {
            // one pixel of frame, then background up to the buttons
            for (int d = 1; d < c.border; ++d)
                ASSERT_EQ(at(img, d, d), hex(kBack)) << "margin " << d;
        }
    }
}

// The flat shape draws a rounded outline inside each rectangle, one or two pixels wide, in a
// colour for each status.
TEST_F(ArrayBtnTest, FlatShapeOutline)
{
    struct Case {
        const char *name;
        int edge;
    };
    for (const Case &e : {Case{"outline 1", 1}, Case{"outline 2", 2}}) {
        SCOPED_TRACE(e.name);
        makeControl();
        btn->setBtnShape(bsFlat);
        btn->setBtnEdge(e.edge);
        if (!host.isVisible())
            showHost();
        parkPointer();
        moveTo(centre(1));
        press(Qt::LeftButton);
        release(Qt::LeftButton);
        moveTo(centre(2));
        settle();
        const QImage img = grabbed();
        struct Status {
            const char *name;
            int n;
            QRgb face, outline;
        };
        const Status rows[] = {
            {"flat", 0, kFace, kFrame},
            {"down", 1, kDownFace, kShadow},
            {"highlighted", 2, kFace, kLight},
        };
        for (const auto &row : rows) {
            SCOPED_TRACE(row.name);
            TBtnRect r;
            btn->GetBtnRect(row.n, r);
            // The centre (Left + 20, Top + 15) lies on the face, away from the outline.
            const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
            EXPECT_EQ(at(img, cx, cy), hex(row.face));
            // the outline runs from (left + 1, top + 1) to (right, bottom) exclusive
            for (int d = 0; d < e.edge; ++d) {
                EXPECT_EQ(at(img, cx, r.Top + 1 + d), hex(row.outline)) << "top " << d;
                EXPECT_EQ(at(img, cx, r.Bottom - 1 - d), hex(row.outline)) << "bottom " << d;
                EXPECT_EQ(at(img, r.Left + 1 + d, cy), hex(row.outline)) << "left " << d;
                EXPECT_EQ(at(img, r.Right - 1 - d, cy), hex(row.outline)) << "right " << d;
            }
            EXPECT_EQ(at(img, cx, r.Top + 1 + e.edge), hex(row.face));
            // the first row and column of the rectangle and the rounded
            // corners are left as they were
            EXPECT_EQ(at(img, cx, r.Top), hex(kBack));
            EXPECT_EQ(at(img, r.Left, cy), hex(kBack));
            EXPECT_EQ(at(img, r.Left + 1, r.Top + 1), hex(kBack));
            EXPECT_EQ(at(img, r.Right - 1, r.Bottom - 1), hex(kBack));
        }
    }
}

// Full repaints, re-showing the control and property writes forget the hover: hotBtn() goes back
// to 48 and the button is drawn flat. Partial updates, grab() and render() keep the highlight.
TEST_F(ArrayBtnTest, FullRepaintDropsTheHighlight)
{
    showHost();
    TBtnRect r;
    btn->GetBtnRect(1, r);
    // A pixel on the top bevel of button 1: kLight while the button is highlighted, kFrame when it
    // is flat.
    const QPoint topBevel(r.Left + 5, r.Top);
    struct Case {
        const char *name;
        std::function<void()> act;
        bool forgets;
    };
    const Case cases[] = {
        {"grab", [this] { (void)btn->grab(); }, false},
        {"update of a corner", [this] { btn->update(QRect(0, 0, 4, 4)); }, false},
        {"update of a button", [this, r] { btn->update(QRect(r.Left, r.Top, 8, 8)); }, false},
        {"update()", [this] { btn->update(); }, true},
        {"repaint()", [this] { btn->repaint(); }, true},
        {"hidden and shown again", [this] { btn->hide(); btn->show(); }, true},
        {"shape written", [this] { btn->setBtnShape(bs3D); }, true},
        {"colour written", [this] { btn->setColor(QColor(kBack)); }, true},
        {"Rows written", [this] { btn->setRows(2); }, true},
        {"render into an image", [this] {
             QImage img(btn->size(), QImage::Format_RGB32);
             btn->render(&img);
         }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        parkPointer();
        // One pixel off the centre, so that the later move to the centre is a real move that can
        // highlight the button again.
        moveTo(centre(1) + QPoint(1, 0));
        settle();
        ASSERT_EQ(btn->hotBtn(), 1);
        ASSERT_EQ(at(grabbed(), topBevel.x(), topBevel.y()), hex(kLight));
        log.clear();
        c.act();
        settle();
        EXPECT_EQ(btn->hotBtn(), c.forgets ? 48 : 1);
        EXPECT_EQ(at(grabbed(), topBevel.x(), topBevel.y()), hex(c.forgets ? kFrame : kLight));
        // what the window shows is what the control's image holds
        const QImage screen = host.screen()->grabWindow(host.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint onScreen = btn->mapTo(&host, topBevel);
        EXPECT_EQ(at(screen, onScreen.x(), onScreen.y()), hex(c.forgets ? kFrame : kLight));
        // the next move on the same button highlights it again
        moveTo(centre(1));
        settle();
        EXPECT_EQ(btn->hotBtn(), 1);
        EXPECT_EQ(at(grabbed(), topBevel.x(), topBevel.y()), hex(kLight));
    }
}

// The final statuses are "FFHFFF": button 4 is latched and then lifted when push button 0 is
// pressed, and button 2 is hidden.
TEST_F(ArrayBtnTest, ScreenShowsEveryButtonDrawing)
{
    // After each step the window's pixels equal a fresh grab of the control:
    // the single-button drawings reach the screen through partial updates.
    btn->setColumns(3);
    btn->SetBtnMode(0, bmPush);
    showHost();
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"hover 0", [this] { moveTo(centre(0)); }},
        {"hover 4", [this] { moveTo(centre(4)); }},
        {"latch 4", [this] { press(Qt::LeftButton); release(Qt::LeftButton); }},
        {"hover 0", [this] { moveTo(centre(0)); }},
        {"hold 0", [this] { press(Qt::LeftButton); }},
        {"release 0", [this] { release(Qt::LeftButton); }},
        {"hide 2", [this] { btn->HideBtn(2); }},
        {"bevel 2", [this] { btn->setBtnEdge(2); }},
        {"leave", [this] { parkPointer(); }},
    };
    for (const auto &[name, act] : steps) {
        SCOPED_TRACE(name);
        act();
        settle();
        const QImage screen = host.screen()->grabWindow(host.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        // The control is a direct child of the host, so its position is already in window
        // coordinates and picks its area out of the screen grab.
        const QImage shown = screen.copy(QRect(btn->pos(), btn->size()));
        EXPECT_TRUE(shown == grabbed()) << "screen and control differ";
    }
    EXPECT_EQ(statuses(), "FFHFFF");
}

// The owner's onBtnPaint handler draws on Canvas() each time a button is painted; the mark must
// survive in every status and after a full repaint.
TEST_F(ArrayBtnTest, OwnerPaintsOnTheCanvas)
{
    const QRgb mark = qRgb(200, 0, 0);
    QObject::connect(btn, &TKorArrayBtn::onBtnPaint, btn, [this, mark](TKorArrayBtn *, int n, TBtnStatus) {
        QPainter *c = btn->Canvas();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->font(), btn->font()) << "the surface carries the control's font";
        TBtnRect r;
        btn->GetBtnRect(n, r);
        // The 4 x 4 square starts at (Left + 18, Top + 13) for a 40 x 30 button, so it covers the
        // centre (Left + 20, Top + 15) that centre() returns.
        c->fillRect(QRect(r.Left + btn->BtnWidth() / 2 - 2, r.Top + btn->BtnHeight() / 2 - 2, 4, 4), QColor(mark));
    });
    showHost();
    EXPECT_EQ(btn->Canvas(), nullptr);
    moveTo(centre(0));
    press(Qt::LeftButton);
    release(Qt::LeftButton);
    moveTo(centre(1));
    settle();
    EXPECT_EQ(btn->Canvas(), nullptr) << "the surface is only lent during onBtnPaint";
    QImage img = grabbed();
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(at(img, centre(n).x(), centre(n).y()), hex(mark)) << "button " << n;
    btn->repaint();
    img = grabbed();
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(at(img, centre(n).x(), centre(n).y()), hex(mark)) << "after a full repaint, button " << n;
}

// setBtnEdge repaints at once rather than later: the paints are logged before any settle(), in
// ascending order, from the stored statuses.
TEST_F(ArrayBtnTest, BevelWidthWriteRedrawsAtOnce)
{
    btn->setColumns(3);
    btn->HideBtn(1);
    showHost();
    moveTo(centre(4));
    settle();
    log.clear();
    btn->setBtnEdge(2);
    // ascending, from the stored statuses: the hot button loses its highlight
    // on screen, the hidden one is blanked without an event
    EXPECT_EQ(events(), "paint 0 Flat; paint 2 Flat; paint 3 Flat; paint 4 Flat; paint 5 Flat");
    settle();
    TBtnRect r;
    btn->GetBtnRect(0, r);
    const QImage img = grabbed();
    // With bevel 2 the second ring, at Top + 1, takes the flat bevel colour, and the face starts
    // at Top + 2.
    EXPECT_EQ(at(img, r.Left + 5, r.Top + 1), hex(kFrame));
    EXPECT_EQ(at(img, r.Left + 5, r.Top + 2), hex(kFace));
    EXPECT_EQ(at(img, centre(1).x(), centre(1).y()), hex(kBack));
}

// The owner may change the grid or hide a button while a push button is held;
// the release must not bring back a button that is hidden or gone.
TEST_F(ArrayBtnTest, HeldButtonHiddenOrRemovedStaysHidden)
{
    struct Case {
        const char *name;
        std::function<void(TKorArrayBtn &)> onDown;
        const char *events;
        const char *statuses;
    };
    const Case cases[] = {
        {"hidden by the owner", [](TKorArrayBtn &b) { b.HideBtn(3); },
         "enter; paint 3 HI; paint 3 Down; change 3 Down L; paint 0 HI", "FFFH"},
        // the smaller control is repainted whole before the pointer moves on
        {"grid shrunk by the owner", [](TKorArrayBtn &b) { b.setRows(1); },
         "enter; paint 3 HI; paint 3 Down; change 3 Down L; paint 0 Flat; paint 1 Flat; paint 0 HI", "FF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeControl();
        btn->SetBtnMode(3, bmPush);
        QObject::connect(btn, &TKorArrayBtn::onBtnChange, btn,
                         [&c, this](TKorArrayBtn *, int, TBtnStatus st, Qt::MouseButton) {
                             if (st == stDown)
                                 c.onDown(*btn);
                         });
        if (!host.isVisible())
            showHost();
        parkPointer();
        // The move onto button 3 raises "enter" and its highlight. The move of one pixel stays on
        // it, and the move to button 0 lights button 0 before the release.
        moveTo(centre(3));
        press(Qt::LeftButton);
        moveTo(centre(3) + QPoint(1, 1));
        moveTo(centre(0));
        release(Qt::LeftButton);
        settle();
        EXPECT_EQ(events(), c.events);
        EXPECT_EQ(statuses(), c.statuses);
        EXPECT_EQ(btn->GetBtnStatus(3), stHidden);
        const QImage img = grabbed();
        TBtnRect r;
        btn->GetBtnRect(3, r);
        // After setRows(1) the control is 1 * 35 - 5 + 20 = 50 high, while button 3 would end at
        // 75, so the pixel check is skipped.
        if (r.Bottom <= img.height()) {
            EXPECT_EQ(at(img, centre(3).x(), centre(3).y()), hex(kBack));
        }
    }
}

// A demo grid in every status, saved as PNG images for a look by eye, with
// captions painted by the owner.
TEST_F(ArrayBtnTest, DemoGridImages)
{
    // One caption per button of the 6 x 2 grid, indexed by button number; highlighted buttons get
    // a trailing asterisk.
    const char *captions[] = {"flat", "down", "hot", "hidden", "push", "toggle",
                              "latch", "flat", "flat", "flat", "flat", "flat"};
    QObject::connect(btn, &TKorArrayBtn::onBtnPaint, btn, [this, &captions](TKorArrayBtn *, int n, TBtnStatus st) {
        QPainter *c = btn->Canvas();
        TBtnRect r;
        btn->GetBtnRect(n, r);
        // Down buttons get dark blue text, others black; both are dark enough for the count below.
        c->setPen(st == stDown ? Qt::darkBlue : Qt::black);
        c->drawText(QRect(r.Left, r.Top, btn->BtnWidth(), btn->BtnHeight()), Qt::AlignCenter,
                    QString::fromLatin1(captions[n]) + (st == stHI ? "*" : ""));
    });
    for (TBtnShape shape : {bs3D, bsFlat}) {
        SCOPED_TRACE(shape == bs3D ? "3D" : "flat");
        btn->setColumns(6);
        btn->setBtnWidth(70);
        btn->setBtnHeight(30);
        btn->setBtnEdge(2);
        btn->setBtnShape(shape);
        btn->SetBtnMode(4, bmPush);
        btn->SetBtnMode(5, bmToggle);
        if (!host.isVisible())
            showHost();
        // Same status setup as BevelColoursOfEachStatus: 1 down, 2 hot, 3 hidden, and 4 and 5 in
        // push and toggle mode but flat.
        parkPointer();
        moveTo(centre(1));
        press(Qt::LeftButton);
        release(Qt::LeftButton);
        moveTo(centre(2));
        btn->HideBtn(3);
        settle();
        const QImage img = grabbed();
        const QString file = QDir::temp().filePath(
            QStringLiteral("korArrayBtn_demo_%1.png").arg(shape == bs3D ? "3d" : "flat"));
        // The file goes to the system temp directory, and its path is printed so it can be opened
        // by eye.
        ASSERT_TRUE(img.save(file)) << file.toStdString();
        std::cout << "demo grid saved to " << file.toStdString() << "\n";
        EXPECT_EQ(statuses(), "FDFHFFFFFFFF");
        EXPECT_EQ(btn->hotBtn(), 2);
        // the captions reach the image: dark text pixels inside button 0
        TBtnRect r;
        btn->GetBtnRect(0, r);
        int dark = 0;
        for (int y = r.Top + 3; y < r.Bottom - 3; ++y)
            for (int x = r.Left + 3; x < r.Right - 3; ++x)
                dark += qGray(img.pixel(x, y)) < 100;
        EXPECT_GT(dark, 10);
        moveTo(centre(2) + QPoint(1, 0));
        release(Qt::LeftButton);
        // Writing Rows resets every state byte, as ModesAndResets shows, so the second shape
        // starts with all buttons shown and flat.
        btn->setRows(2);   // every button back
    }
}

} // namespace
