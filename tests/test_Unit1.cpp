// The main window driven through real widgets and real mouse and key events,
// under the program's own application class (its general error handler). The
// clock calibration reads a fake 2394.2 MHz machine, so a window is ready at once.
#include "formFixture.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace formtest;

// Exercises the main window with Google Test through real widgets, mouse moves, key clicks, focus
// events and posted events. Each Window test gets the fixture's form with the pointer parked off
// the command grid. It then checks widget texts, the status line's colour, shared state such as
// overlapValid, mainCmd, editPoly, polyA and polyB, and pixels of plotBitmap or of grabbed images.
// Most tests loop over Row or Step tables under SCOPED_TRACE so that a failure names its case.
// Rows that change the form reset it with command(mcReset) and park() before the next row. Small
// QObject and QEvent subclasses raise errors from inside event delivery to show how they reach
// answers.errorTexts and the status line.
std::string colourOf(const QLabel *l) { return hex(textColour(l).rgb()); }

// Black is both the normal status-line colour and the colour of the overlap dots that blackPixels
// counts.
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);
// Grey is the colour of hints and prompts, shown while the pointer rests on a grid button or a
// list has the focus.
const QRgb kGrey = qRgb(128, 128, 128);
// The clock figure follows from the fake calibration: 957,680,000 cycles in 400 ms is
// 2,394,200,000 Hz, shown as 2394.20 MHz.
const std::string kWelcome = "welcome at the Areolith (CPU clock=2394.20MHz)";

// Fixture for every TEST_F here; it adds pointer parking and a pixel counter to FormTest.
class Window : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // Parking keeps a grid hint from covering the status line, so each test starts from the
        // remembered message.
        park();
    }

    // Counts pixels exactly equal to opaque black, so anti-aliased dark pixels do not count;
    // CalculateCases relies on this for its 52-pixel dots.
    static int blackPixels(const QImage &img)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == kBlack;
        return n;
    }
};

// ---------------------------------------------------------------------------
// Start

TEST_F(Window, StartState)
{
    // The title, messages and coordinates below are the start state that Reset must also restore.
    EXPECT_EQ(str(form->windowTitle()), "AREOLITH (version 1.1):");
    EXPECT_EQ(str(form->msgbox->text()), kWelcome);
    EXPECT_EQ(colourOf(form->msgbox), hex(kBlack));
    EXPECT_EQ(str(lastMsg), kWelcome);
    EXPECT_EQ(str(form->xtoptext->text()), "40.000");
    EXPECT_EQ(str(form->ytoptext->text()), "25.000");
    EXPECT_EQ(str(form->xbottext->text()), "0.000");
    EXPECT_EQ(str(form->ybottext->text()), "0.000");
    // The x,y pairs of A's three start corners, in the three-decimal form the editor shows.
    EXPECT_EQ(editorTexts(), (std::vector<std::string>{"5.340", "8.000", "22.660", "8.000", "14.000", "23.000"}));
    EXPECT_TRUE(form->AtextBtn->isChecked());
    EXPECT_FALSE(form->BtextBtn->isChecked());
    EXPECT_EQ(str(form->AanglesSelect->currentText()), "3");
    EXPECT_EQ(str(form->Banglesselect->currentText()), "3");
    EXPECT_EQ(str(form->scalebox->currentText()), "1");
    // No mouse mode is active, and no overlap result is valid until calculate runs.
    EXPECT_EQ(mainCmd, mcNone);
    EXPECT_FALSE(overlapValid);
    EXPECT_FALSE(form->navtimer.isActive());
    EXPECT_TRUE(form->Image1->isHidden());
    // Drawing the overlap goes through a function pointer, which at start points at the plot
    // routine.
    EXPECT_EQ(overlapDisplay, &plotOverlapDisplay());
    // The pad: the four arrows pushable, corners and centre hidden.
    for (int j = 0; j <= 8; ++j) {
        SCOPED_TRACE("pad button " + std::to_string(j));
        EXPECT_EQ(form->navBtn->GetBtnStatus(j), j % 2 == 0 ? stHidden : stFlat);
        if (j % 2 == 1) {
            // Bits 4 and 5 of a button's state hold its mode; the arrows must be plain push
            // buttons.
            EXPECT_EQ((form->navBtn->btnState(j) >> 4) & 3, bmPush);
        }
    }
    // The paint box shows the plot bitmap itself rather than a copy drawn separately.
    EXPECT_EQ(form->PaintBox1->shownImage(), plotBitmap);
}

// Builds its own TForm1 per row without the fixture, because calibration runs when a form is
// constructed.
TEST(WindowStart, WelcomeMessageShowsTheClockRate)
{
    struct Row {
        const char *name;
        std::uint64_t cyclesIn400ms;
        const char *message;
    };
    // Worked rows: 200,000 cycles / 0.4 s = 0.5 MHz, printed without a leading zero as ".50". Also
    // 1,199,998 / 0.4 = 2,999,995 Hz, which rounds to "3.00".
    const Row rows[] = {
        {"2394.2 MHz", 957'680'000, "welcome at the Areolith (CPU clock=2394.20MHz)"},
        {"below 1 MHz", 200'000, "welcome at the Areolith (CPU clock=.50MHz)"},
        {"rounding up", 1'199'998, "welcome at the Areolith (CPU clock=3.00MHz)"},
    };
    // setClockSources returns the sources it replaces, so they can be put back once the loop ends.
    const TClockSources previous = setClockSources({FakeClock::tick, FakeClock::cycles});
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Both counters start at zero, so each form's calibration reads the same fake sequence.
        FakeClock::ticks = 0;
        FakeClock::reads = 0;
        FakeClock::cyclesIn400ms = r.cyclesIn400ms;
        TForm1 form;
        EXPECT_EQ(str(form.msgbox->text()), r.message);
        EXPECT_EQ(str(lastMsg), r.message);
    }
    // Restores the default cycle count so later tests and forms see 2394.20 MHz again.
    FakeClock::cyclesIn400ms = 957'680'000;
    setClockSources(previous);
}

// Pins every control's geometry, so a layout change shows up as a named row.
TEST_F(Window, ControlsSitWhereTheLayoutPutsThem)
{
    struct Row {
        const char *name;
        QWidget *w;
        QRect geometry;
    };
    const Row rows[] = {
        {"mainbtn", form->mainbtn, {188, 8, 445, 65}},
        {"navBtn", form->navBtn, {936, 16, 64, 64}},
        {"PaintBox1", form->PaintBox1, {190, 152, 801, 501}},
        {"msgbox", form->msgbox, {184, 670, 809, 30}},
        {"Atext", form->Atext, {224, 100, 100, 30}},
        {"Btext", form->Btext, {384, 100, 100, 30}},
        {"OVtext", form->OVtext, {544, 100, 100, 30}},
        {"proctext", form->proctext, {728, 100, 73, 30}},
        {"calcBtn", form->calcBtn, {896, 96, 91, 30}},
        {"AanglesSelect", form->AanglesSelect, {728, 16, 73, 22}},
        {"Banglesselect", form->Banglesselect, {728, 48, 73, 22}},
        {"scalebox", form->scalebox, {104, 192, 65, 22}},
        {"topbox", form->topbox, {32, 40, 137, 65}},
        {"xtoptext", form->xtoptext, {8, 24, 55, 25}},
        {"ytoptext", form->ytoptext, {72, 24, 55, 25}},
        {"bottombox", form->bottombox, {32, 112, 137, 65}},
        {"xbottext", form->xbottext, {8, 24, 55, 25}},
        {"ybottext", form->ybottext, {72, 24, 55, 25}},
        {"coordbox", form->coordbox, {32, 288, 137, 417}},
        {"AtextBtn", form->AtextBtn, {32, 248, 33, 25}},
        {"BtextBtn", form->BtextBtn, {72, 248, 33, 25}},
        {"EditOKBtn", form->EditOKBtn, {120, 240, 49, 33}},
        {"mouseXtext", form->mouseXtext, {840, 16, 75, 20}},
        {"mouseYtext", form->mouseYtext, {840, 48, 75, 20}},
        {"Image1", form->Image1, {248, 192, 17, 17}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.w->geometry(), r.geometry);
    }
    // Fields are indexed from 1. Odd fields hold x in the left column at 5, even fields hold y at
    // 65, and pair (i-1)/2 sets the row. For example, field 24 is pair 11, at (65, 360).
    for (int i = 1; i <= 24; ++i) {
        SCOPED_TRACE("field " + std::to_string(i));
        const QRect g = form->coordEdits[i]->geometry();
        EXPECT_EQ(form->coordEdits[i]->parentWidget(), form->coordbox);
        EXPECT_EQ(g.topLeft(), QPoint(i % 2 ? 5 : 65, 30 + 30 * ((i - 1) / 2)));
        EXPECT_EQ(g.width(), 55);
    }
    // The window opens at a fixed size.
    EXPECT_EQ(form->size(), QSize(1010, 728));
    // Resizing the window moves nothing.
    form->resize(1200, 800);
    // After the resize the controls keep their positions, so nothing is anchored to the window's
    // edges.
    settle();
    EXPECT_EQ(form->PaintBox1->geometry(), QRect(190, 152, 801, 501));
    EXPECT_EQ(form->msgbox->geometry(), QRect(184, 670, 809, 30));
}

TEST_F(Window, ScreenshotKeyPixels)
{
    // Converting to RGB32 makes every pixel opaque, so comparisons with qRgb values hold.
    const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(1010, 728));
    struct Row {
        const char *name;
        QPoint at;
        QRgb colour;
    };
    // The bevel around the plot is black on its top and left sides and silver on its bottom and
    // right, with a light yellow band inside it.
    const QRgb yellow = qRgb(255, 255, 224), silver = qRgb(192, 192, 192), face = qRgb(240, 240, 240);
    const Row rows[] = {
        {"bevel top-left, outer", {180, 142}, kBlack},
        {"bevel top-left, inner", {181, 143}, kBlack},
        {"bevel top edge", {600, 142}, kBlack},
        {"bevel left edge", {180, 400}, kBlack},
        {"bevel top-right stays black", {1002, 142}, kBlack},
        {"bevel bottom-left turns silver", {180, 664}, silver},
        {"bevel bottom edge", {600, 664}, silver},
        {"bevel bottom edge, inner", {600, 663}, silver},
        {"bevel right edge", {1002, 400}, silver},
        {"bevel right edge, inner", {1001, 400}, silver},
        {"frame band top", {600, 147}, yellow},
        {"frame band left", {185, 400}, yellow},
        {"frame band inner corner", {189, 151}, yellow},
        {"frame band bottom", {600, 655}, yellow},
        {"frame band right", {995, 400}, yellow},
        {"outside the frame", {179, 141}, face},
        {"outside the frame, bottom right", {1003, 665}, face},
        {"plot: scale line at its top-left pixel", {190, 152}, qRgb(224, 224, 255)},
        {"plot background", {200, 162}, qRgb(255, 255, 240)},
        {"plot fine grid", {210, 162}, qRgb(240, 240, 255)},
        {"A's bottom edge", {190 + 200, 152 + 340}, qRgb(0, 0, 255)},
        {"B's bottom edge over A", {190 + 400, 152 + 340}, kRed},
    };
    // Plot positions are the paint box's origin (190, 152) plus the plot's own pixel offset.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(hex(shot.pixel(r.at)), hex(r.colour));
    }
    // The corner numbers 1 to 12 in (192, 0, 0) beside the rows.
    for (int n = 1; n <= 12; ++n) {
        int dark = 0;
        for (int y = 288 + 30 * n; y < 288 + 30 * n + 16; ++y)
            for (int x = 10; x < 28; ++x)
                dark += shot.pixel(x, y) == qRgb(192, 0, 0);
        EXPECT_GT(dark, 3) << "corner number " << n;
    }
    // The welcome message in black in the status line.
    int text = 0;
    // This region lies inside the status line (184, 670, 809 x 30) and covers where the welcome
    // text starts.
    for (int y = 672; y < 698; ++y)
        for (int x = 186; x < 500; ++x)
            text += shot.pixel(x, y) == kBlack;
    EXPECT_GT(text, 50);
}

TEST_F(Window, TabRunsThroughFieldsThenButtonsAndLists)
{
    // Starting from field 1, eleven Tab presses make one full lap of the focus chain.
    form->coordEdits[1]->setFocus(Qt::TabFocusReason);
    settle();
    std::vector<QWidget *> seen;
    for (int i = 0; i < 11; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.push_back(QApplication::focusWidget());
    }
    // With three corners per polygon at start, only fields 1 to 6 are in the chain, followed by
    // the buttons and lists and then a wrap back to field 1.
    const std::vector<QWidget *> expected = {form->coordEdits[2], form->coordEdits[3], form->coordEdits[4],
                                             form->coordEdits[5], form->coordEdits[6], form->calcBtn,
                                             form->AanglesSelect, form->Banglesselect, form->scalebox,
                                             form->EditOKBtn, form->coordEdits[1]};
    EXPECT_EQ(seen, expected);
}

// ---------------------------------------------------------------------------
// "calculate"

TEST_F(Window, CalculateCases)
{
    // A 4x4 square of area 16. The "reflex" shape turns inward at (11,11), so it fails the shape
    // check.
    const Corners square = {{"0", "0"}, {"4", "0"}, {"4", "4"}, {"0", "4"}};
    const Corners reflex = {{"10", "10"}, {"14", "10"}, {"11", "11"}, {"10", "14"}};
    struct Row {
        const char *name;
        Corners a, b;
        const char *Atext, *Btext, *OVtext, *message;
        QRgb colour;
        bool overlapValid;
        // Overlap corners in world units; an empty list means no dots are drawn.
        std::vector<QPoint> dots; // world corners of the overlap
    };
    const Row rows[] = {
        {"overlapping squares", square, {{"2", "2"}, {"6", "2"}, {"6", "6"}, {"2", "6"}}, "16.000", "16.000", "4.000",
         "overlap calculated", kBlack, true, {{4, 2}, {4, 4}, {2, 4}, {2, 2}}},
        {"B inside A", {{"0", "0"}, {"10", "0"}, {"10", "10"}, {"0", "10"}}, {{"2", "2"}, {"4", "2"}, {"4", "4"}, {"2", "4"}},
         "100.000", "4.000", "4.000", "overlap calculated", kBlack, true, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}},
        {"half a unit inside", square, {{"1", "1"}, {"2", "1"}, {"1", "2"}}, "16.000", "0.500", "0.500",
         "overlap calculated", kBlack, true, {{1, 1}, {2, 1}, {1, 2}}},
        {"disjoint", square, {{"10", "10"}, {"14", "10"}, {"14", "14"}, {"10", "14"}}, "16.000", "16.000", "0.000",
         "overlap calculated", kBlack, false, {}},
        {"touching along an edge", square, {{"4", "0"}, {"8", "0"}, {"8", "4"}, {"4", "4"}}, "16.000", "16.000",
         "0.000", "overlap calculated", kBlack, false, {}},
        {"B wrong", square, reflex, "16.000", "", "", "wrong shape", kRed, false, {}},
        {"A wrong", reflex, square, "", "16.000", "", "wrong shape", kRed, false, {}},
        {"both wrong", reflex, reflex, "", "", "", "wrong shape", kRed, false, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        enterPolygon(true, r.a);
        enterPolygon(false, r.b);
        // Starting from the opposite value proves that calculate sets overlapValid both ways.
        overlapValid = !r.overlapValid;
        // This sentinel shows that proctext changes only when an overlap is actually computed.
        form->proctext->setText("before");
        click(form->calcBtn);
        EXPECT_EQ(str(form->Atext->text()), r.Atext);
        EXPECT_EQ(str(form->Btext->text()), r.Btext);
        EXPECT_EQ(str(form->OVtext->text()), r.OVtext);
        EXPECT_EQ(str(form->msgbox->text()), r.message);
        EXPECT_EQ(colourOf(form->msgbox), hex(r.colour));
        EXPECT_EQ(overlapValid, r.overlapValid);
        // Only a successful run writes a number into proctext.
        const bool computed = std::string(r.message) == "overlap calculated";
        if (computed) {
            // An empty text fails the check, and so does any non-digit character.
            bool digits = !form->proctext->text().isEmpty();
            for (QChar c : form->proctext->text())
                digits = digits && c.isDigit();
            EXPECT_TRUE(digits) << str(form->proctext->text());
        } else {
            EXPECT_EQ(str(form->proctext->text()), "before");
        }
        // A black dot of 52 pixels on each overlap corner, nothing else black.
        EXPECT_EQ(blackPixels(plotBitmap), 52 * static_cast<int>(r.dots.size()));
        for (QPoint c : r.dots)
            EXPECT_EQ(hex(plotBitmap.pixel(worldToPixelX(c.x()), worldToPixelY(c.y()))), hex(kBlack))
                << c.x() << "," << c.y();
        EXPECT_EQ(form->PaintBox1->shownImage(), plotBitmap) << "the dots are shown";
        EXPECT_TRUE(answers.errorTexts.isEmpty());
    }
}

TEST_F(Window, RangeErrorInCalculateIsShownAndTheProgramGoesOn)
{
    // Two 12-corner zig-zags along crossing lines pass the shape check; all
    // 144 edge pairs cross at the origin and the 51st candidate is a range error.
    click(form->calcBtn);
    const QString ov = form->OVtext->text(), proc = form->proctext->text();
    Corners a, b;
    // Both shapes collapse onto a segment: A runs between x = -1 and 1 on the x axis, and B runs
    // between y = -1 and 1 on the y axis. Each has 12 edges, which gives 12 x 12 = 144 edge pairs.
    for (int k = 0; k < 12; ++k) {
        a.push_back({k % 2 ? "1" : "-1", "0"});
        b.push_back({"0", k % 2 ? "1" : "-1"});
    }
    enterPolygon(true, a);
    enterPolygon(false, b);
    // The shapes must pass the shape check, or calculate would stop at "wrong shape" before
    // reaching the failing step.
    ASSERT_TRUE(AshapeOK && BshapeOK);
    // The "x" sentinels and overlapValid = true show which outputs the run writes before the
    // error.
    form->Atext->setText("x");
    form->Btext->setText("x");
    overlapValid = true;
    click(form->calcBtn);
    // Exactly one error box opens, with the range-check text.
    EXPECT_EQ(answers.errorTexts, QStringList{"Range check error"});
    // What ran before the error stays: both areas are shown; the rest keeps
    // its previous values.
    EXPECT_EQ(str(form->Atext->text()), "0.000");
    EXPECT_EQ(str(form->Btext->text()), "0.000");
    EXPECT_EQ(form->OVtext->text(), ov);
    EXPECT_EQ(form->proctext->text(), proc);
    // The status line keeps the message left by the edits, because the error stops the run before
    // any result message.
    EXPECT_EQ(str(form->msgbox->text()), "edit OK");
    EXPECT_TRUE(overlapValid);

    // The window goes on working.
    enterPolygon(true, {{"0", "0"}, {"4", "0"}, {"4", "4"}, {"0", "4"}});
    enterPolygon(false, {{"2", "2"}, {"6", "2"}, {"6", "6"}, {"2", "6"}});
    click(form->calcBtn);
    EXPECT_EQ(str(form->OVtext->text()), "4.000");
    EXPECT_EQ(answers.errorTexts.size(), 1);
}

// An exception escaping an event that no handler guards reaches the
// application's last net.
class TThrowingObject : public QObject
{
public:
    // Turns every User event into a range error raised inside event delivery; all other events get
    // normal handling.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            rt::rangeError();
        return QObject::event(e);
    }
};

// Covers both delivery paths: a synchronous sendEvent and a posted event handled by the loop in
// settle().
TEST_F(Window, EscapingErrorsReachTheMessageBox)
{
    TThrowingObject thrower;
    QEvent sent(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &sent);
    // Qt takes ownership of a posted event and deletes it after delivery.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    settle();
    EXPECT_EQ(answers.errorTexts, (QStringList{"Range check error", "Range check error"}));
    // The error is reported and the window stays open.
    EXPECT_TRUE(form->isVisible());
}

// An object whose events fail with the text they carry.
class TFailingEvent : public QEvent
{
public:
    // Only the pointer is stored, so the text must outlive the event; the string literals used
    // here do.
    explicit TFailingEvent(const char *text) : QEvent(QEvent::User), text(text) {}
    const char *text;
};

class TFailingObject : public QObject
{
public:
    bool event(QEvent *e) override
    {
        // In this file, User events reaching this object are always TFailingEvent, which makes the
        // static_cast hold.
        if (e->type() == QEvent::User)
            throw TRunError(static_cast<TFailingEvent *>(e)->text);
        return QObject::event(e);
    }
};

// The box runs its own event loop; errors raised there (a timer, repaints,
// mouse moves) open no box of their own. The last of them is shown in red in
// the status line once the box has closed, and the next error after that
// opens a box again.
TEST_F(Window, ErrorsWhileTheBoxIsOpenOpenNoMoreBoxes)
{
    TFailingObject failing;
    // Joins the texts of all error boxes opened so far, in order.
    const auto boxTexts = [this] { return str(answers.errorTexts.join("; ")); };
    answers.modalErrorBox = true;
    int boxes = 0;
    // This runs while an error box is open. The first time, it posts three more failures and
    // delivers them inside the box's own loop. Any later call is for a box opened over the box,
    // and it returns so that box closes.
    answers.whileErrorBoxOpen = [&] {
        if (boxes++ > 0)
            return; // a box over the box: closes at once
        for (const char *text : {"second", "third", "fourth"})
            QCoreApplication::postEvent(&failing, new TFailingEvent(text));
        settle();
        EXPECT_EQ(boxTexts(), "first") << "no box over the box";
    };
    // An info message that should end up replaced by the last error raised while the box was open.
    showMsg(mkInfo, "before");
    QCoreApplication::postEvent(&failing, new TFailingEvent("first"));
    settle();
    EXPECT_EQ(boxTexts(), "first");
    // Of "second", "third" and "fourth", only the last one reaches the status line, shown in red
    // and also remembered.
    EXPECT_EQ(str(form->msgbox->text()), "fourth");
    EXPECT_EQ(colourOf(form->msgbox), hex(kRed));
    EXPECT_EQ(str(lastMsg), "fourth");

    // Without the callback the box closes at once, and the next failure gets a box of its own.
    answers.whileErrorBoxOpen = nullptr;
    QCoreApplication::postEvent(&failing, new TFailingEvent("fifth"));
    settle();
    EXPECT_EQ(boxTexts(), "first; fifth");
    // "fifth" appears in its own box, so the status line keeps "fourth".
    EXPECT_EQ(str(form->msgbox->text()), "fourth") << "nothing was missed this time";
}

// ---------------------------------------------------------------------------
// Typed coordinates

TEST_F(Window, EditOkAndEditError)
{
    typeInto(1, "4");
    overlapValid = true;
    click(form->EditOKBtn);
    EXPECT_EQ(str(form->msgbox->text()), "edit OK");
    EXPECT_EQ(colourOf(form->msgbox), hex(kBlack));
    // Field 1 is corner 1's x, which shows that corners are indexed from 1.
    EXPECT_EQ(polyA.points[1].x, 4.0);
    EXPECT_EQ(str(form->coordEdits[1]->text()), "4");
    EXPECT_FALSE(overlapValid);

    const TPolygon a = polyA, b = polyB;
    // A comma is not accepted as a decimal point, so the whole edit is rejected.
    typeInto(2, "4,5");
    overlapValid = true;
    click(form->EditOKBtn);
    EXPECT_EQ(str(form->msgbox->text()), "edit error");
    EXPECT_EQ(colourOf(form->msgbox), hex(kRed));
    // Byte comparison of both polygons shows that neither one was partly updated.
    EXPECT_EQ(std::memcmp(&a, &polyA, sizeof a), 0);
    EXPECT_EQ(std::memcmp(&b, &polyB, sizeof b), 0);
    // Pressing OK clears overlapValid even when the edit fails.
    EXPECT_FALSE(overlapValid) << "OK clears it even when nothing is applied";
}

TEST_F(Window, FarCoordinatesKeepThePlotUsable)
{
    // Corner 2 of A typed far away: the visible parts are drawn and the
    // program goes on. Near the double range the shape check itself
    // overflows: that is reported once, A then counts as a wrong shape, and
    // the status line does not claim "edit OK" for it.
    struct Row {
        const char *name;
        const char *x, *y;
        QStringList errors;
        bool shapeOK;
        const char *message;
    };
    // 1e20 still passes the shape check. Near 1e308 the check's arithmetic overflows: one error is
    // reported and the status line is left empty.
    const Row rows[] = {{"1e20", "1e20", "8", {}, true, "edit OK"},
                        {"-1e20", "-1e20", "-1e20", {}, true, "edit OK"},
                        {"1e308", "1e308", "8", {"Floating point overflow"}, false, ""}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from the start polygons with no earlier errors.
        command(mcReset);
        park();
        answers.errorTexts.clear();
        // Fields 3 and 4 are corner 2's x and y.
        typeInto(3, r.x);
        typeInto(4, r.y);
        overlapValid = true;
        // An "edit OK" planted beforehand must not survive a failing apply; the last row expects
        // an empty line.
        showMsg(mkInfo, "edit OK"); // from an earlier edit: not left standing
        click(form->EditOKBtn);
        EXPECT_EQ(str(form->msgbox->text()), r.message);
        EXPECT_FALSE(overlapValid) << "OK clears it even when applying fails";
        EXPECT_EQ(answers.errorTexts, r.errors);
        EXPECT_EQ(AshapeOK, r.shapeOK);
        // The typed coordinate is stored even when the shape check fails.
        EXPECT_EQ(polyA.points[2].x, std::stod(r.x));
        // Corners 1 and 3 and the edge between them are drawn as usual.
        const QRgb blue = r.shapeOK ? qRgb(0, 0, 255) : qRgb(192, 192, 255);
        const int x1 = worldToPixelX(polyA.points[1].x), y1 = worldToPixelY(polyA.points[1].y);
        const int x3 = worldToPixelX(polyA.points[3].x), y3 = worldToPixelY(polyA.points[3].y);
        // Samples 4 pixels up and left of each on-screen corner, a point inside the corner marker.
        EXPECT_EQ(hex(plotBitmap.pixel(x1 - 4, y1 - 4)), hex(blue));
        EXPECT_EQ(hex(plotBitmap.pixel(x3 - 4, y3 - 4)), hex(blue));
        EXPECT_EQ(form->PaintBox1->shownImage(), plotBitmap);

        answers.errorTexts.clear();
        // Calculate must not raise any error with far-out coordinates.
        click(form->calcBtn);
        EXPECT_TRUE(answers.errorTexts.isEmpty()) << str(answers.errorTexts.join("; "));
        EXPECT_EQ(str(form->msgbox->text()), r.shapeOK ? "overlap calculated" : "wrong shape");
    }
}

TEST_F(Window, TypingStopsAtSevenCharacters)
{
    // Typing is limited to 7 characters.
    typeInto(1, "123456789");
    EXPECT_EQ(str(form->coordEdits[1]->text()), "1234567");
    // A text the program writes is not cut to the typing limit.
    polyA.points[1].x = -1234.567; // shown whole: nine characters
    showCoords();
    EXPECT_EQ(str(form->coordEdits[1]->text()), "-1234.567");
    QLineEdit *e = form->coordEdits[1];
    e->setFocus();
    // Moves the cursor to the end without selecting anything.
    e->end(false);
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(str(e->text()), "-1234.56") << "deleting still works";
    // At 8 characters the text is still over the limit, so the key is refused.
    QTest::keyClick(e, Qt::Key_5);
    EXPECT_EQ(str(e->text()), "-1234.56") << "no typing beyond 7 characters";
    e->selectAll();
    QTest::keyClicks(e, "12");
    EXPECT_EQ(str(e->text()), "12") << "typing over a selection";
}

// A coordinate wider than its field is shown from its start, so a minus sign
// or a leading digit is never scrolled out of sight.
TEST_F(Window, FieldsShowTheStartOfTheirTexts)
{
    struct Row {
        const char *name;
        double x, y;
        const char *xText, *yText;
    };
    const Row rows[] = {
        {"negative", -12345, -0.5, "-12345.000", "-0.500"},
        {"far out", 1e20, -1e20, "100000000000000000000.000", "-100000000000000000000.000"},
        {"short", 5.34, 8, "5.340", "8.000"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Typing into field 1 gives it the focus; the park that follows removes any hint.
        typeInto(1, "1"); // the user's typing is replaced below
        park();
        // Writing polyA directly and clicking A redisplays the editor from the polygon.
        polyA.points[1] = {row.x, row.y};
        click(form->AtextBtn);
        for (int i : {1, 2}) {
            QLineEdit *e = form->coordEdits[i];
            EXPECT_EQ(str(e->text()), i == 1 ? row.xText : row.yText);
            // The character at the field's left edge is the text's first.
            EXPECT_EQ(e->cursorPositionAt(QPoint(4, e->height() / 2)), 0) << "field " << i;
        }
    }
}

// A paste longer than the typing limit keeps its first characters, as many
// as fit; texts the program wrote longer than the limit are not cut.
TEST_F(Window, APasteKeepsWhatFitsTheTypingLimit)
{
    struct Row {
        const char *name;
        const char *before;  // typed, or written by the program when longer than 7
        int selStart, selLength; // selection (length 0: the cursor at selStart)
        const char *pasted;
        const char *after;
    };
    // Room is 7 minus the text left after the selection is removed. "12" with the cursor at 1
    // leaves 5, which gives "1abcde2". Removing "34" from "1234567" leaves room for 2, which gives
    // "12xy567". A longer program text can keep its length: removing "567" from the 9-character
    // text and pasting "8888" keeps only "888".
    const Row rows[] = {
        {"into an empty field", "", 0, 0, "123456789", "1234567"},
        {"after typed text", "12", 2, 0, "3456789xyz", "1234567"},
        {"in the middle", "12", 1, 0, "abcdefgh", "1abcde2"},
        {"over a selection", "1234567", 2, 2, "xyzw", "12xy567"},
        {"into a full field", "1234567", 7, 0, "8", "1234567"},
        {"a fitting paste", "1", 1, 0, ".5", "1.5"},
        {"into a longer text the program wrote", "-1234.567", 9, 0, "8", "-1234.567"},
        {"over a selection of a longer text", "-1234.567", 6, 3, "8888", "-1234.888"},
    };
    QLineEdit *e = form->coordEdits[1];
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Texts over 7 characters cannot be typed, so they are written through the polygon and
        // then focused by a click.
        if (std::strlen(row.before) > 7) {
            polyA.points[1].x = std::stod(row.before);
            showCoords();
            click(e);
        } else {
            typeInto(1, row.before);
        }
        ASSERT_EQ(str(e->text()), row.before);
        // A zero-length selection places no cursor, so the cursor is set separately.
        e->setSelection(row.selStart, row.selLength);
        if (row.selLength == 0)
            e->setCursorPosition(row.selStart);
        QGuiApplication::clipboard()->setText(row.pasted);
        // Ctrl+V pastes from the clipboard as a user would.
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(str(e->text()), row.after);
    }
}

TEST_F(Window, AAndBButtonsSwitchTheEditorWithoutRedrawing)
{
    // The copy shares its pixel data with plotBitmap; any write to either one detaches it.
    const QImage plot = plotBitmap;
    click(form->BtextBtn);
    EXPECT_EQ(editPoly, &polyB);
    EXPECT_EQ(editorTexts(), (std::vector<std::string>{"17.340", "8.000", "34.660", "8.000", "26.000", "23.000"}));
    EXPECT_TRUE(form->BtextBtn->isChecked());
    EXPECT_FALSE(form->AtextBtn->isChecked());
    click(form->AtextBtn);
    EXPECT_EQ(editPoly, &polyA);
    EXPECT_EQ(editorTexts()[0], "5.340");
    // The same bits pointer means plotBitmap was never written.
    EXPECT_TRUE(plotBitmap.constBits() == plot.constBits()) << "no redraw";
}

// ---------------------------------------------------------------------------
// Lists

TEST_F(Window, CornerCountListsRegenerateOnlyOnAUsersPick)
{
    // A change made by the program does not fire the user's change handler, so the corner count
    // stays at 3.
    form->AanglesSelect->setCurrentIndex(5); // program-side: no change handler
    settle();
    EXPECT_EQ(polyA.count, 3);

    // Switching to B first shows that picking an A count brings the editor back to A.
    click(form->BtextBtn);
    form->AanglesSelect->setCurrentIndex(0);
    overlapValid = true;
    form->AanglesSelect->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(str(form->msgbox->text()), "specify number of A-angles");
    EXPECT_EQ(colourOf(form->msgbox), hex(kGrey));
    EXPECT_FALSE(overlapValid);
    // Down from index 0 picks the next count, 4, and the polygon is rebuilt with default corners.
    QTest::keyClick(form->AanglesSelect, Qt::Key_Down);
    settle();
    EXPECT_EQ(polyA.count, 4);
    EXPECT_EQ(editPoly, &polyA);
    EXPECT_TRUE(form->AtextBtn->isChecked());
    EXPECT_EQ(editorTexts(), (std::vector<std::string>{"6.929", "5.929", "21.071", "5.929", "21.071", "20.071",
                                                       "6.929", "20.071"}));
    EXPECT_EQ(form->PaintBox1->shownImage().pixel(worldToPixelX(polyA.points[4].x), worldToPixelY(polyA.points[4].y)),
              qRgb(0, 0, 255));

    form->Banglesselect->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(str(form->msgbox->text()), "specify number of B-angles");
    // End picks the last entry, 12 corners, which is 24 editor fields.
    QTest::keyClick(form->Banglesselect, Qt::Key_End);
    settle();
    EXPECT_EQ(polyB.count, 12);
    EXPECT_EQ(editPoly, &polyB);
    EXPECT_EQ(editorTexts().size(), 24u);

    form->scalebox->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(str(form->msgbox->text()), "select scale");
    // Home picks the first scale, 0.1. The top corner 40 x 25 then reads 4.000 x 2.500.
    QTest::keyClick(form->scalebox, Qt::Key_Home);
    settle();
    EXPECT_EQ(scale, 0.1);
    EXPECT_EQ(str(form->xtoptext->text()), "4.000");
    EXPECT_EQ(str(form->ytoptext->text()), "2.500");

    // Switching windows is not leaving the list; leaving it brings back the
    // remembered message.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(form->scalebox, &away);
    EXPECT_EQ(str(form->msgbox->text()), "select scale");
    // A real loss of focus restores the remembered message in its own colour.
    form->scalebox->clearFocus();
    settle();
    EXPECT_EQ(str(form->msgbox->text()), kWelcome);
    EXPECT_EQ(colourOf(form->msgbox), hex(kBlack));
}

// The prompts follow the real focus, whatever reasons the platform gives for
// its focus events: the first opening of a list's popup included, and a
// click on a list or a field while the window is inactive.
TEST_F(Window, PromptsFollowTheRealFocusOfTheLists)
{
    // Gives the status line a known remembered message to come back to.
    click(form->calcBtn);
    ASSERT_EQ(str(form->msgbox->text()), "overlap calculated");
    struct List {
        QComboBox *box;
        const char *prompt;
    };
    const List lists[] = {{form->AanglesSelect, "specify number of A-angles"},
                          {form->Banglesselect, "specify number of B-angles"},
                          {form->scalebox, "select scale"}};
    for (const List &list : lists) {
        SCOPED_TRACE(list.prompt);
        overlapValid = true;
        // The first opening of the popup must also show the prompt.
        click(list.box); // opens the popup, for the first time
        ASSERT_TRUE(list.box->view()->isVisible()) << "the popup is open";
        EXPECT_EQ(str(form->msgbox->text()), list.prompt);
        EXPECT_EQ(colourOf(form->msgbox), hex(kGrey));
        EXPECT_FALSE(overlapValid);
        // Escape closes the popup, but the focus stays on the list.
        QTest::keyClick(list.box->view(), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(list.box->view()->isVisible());
        EXPECT_EQ(str(form->msgbox->text()), list.prompt) << "the list still has the focus";
        click(form->coordEdits[1]);
        EXPECT_EQ(str(form->msgbox->text()), "overlap calculated") << "leaving the list";
        EXPECT_EQ(colourOf(form->msgbox), hex(kBlack));
    }
}

// A click on a list or a coordinate field of the inactive window enters it:
// the window system gives the window its focus only afterwards.
TEST_F(Window, AClickInTheInactiveWindowEntersTheListOrField)
{
    // A second top-level window to take activation away from the form.
    QWidget other;
    other.setGeometry(0, 0, 100, 100);
    struct Row {
        const char *name;
        QWidget *target;
        const char *shown;   // the status line afterwards
        bool overlapValid;   // afterwards; entering a list clears it
        TMainCmd mainCmd;    // afterwards; entering a field ends the mouse mode
    };
    // A list entered while inactive shows its prompt, clears overlapValid and keeps the mouse
    // mode. A field keeps the line that the command dispatch left empty, and ends the mode.
    const Row rows[] = {
        {"A-angles", form->AanglesSelect, "specify number of A-angles", false, mcShiftA},
        {"coordinate field", form->coordEdits[2], "", true, mcNone},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        command(mcShiftA);
        park();
        ASSERT_EQ(mainCmd, mcShiftA);
        overlapValid = true;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        ASSERT_FALSE(form->isActiveWindow());
        click(row.target);
        // A click on a list also opens its popup, which is closed before the window is activated
        // again.
        if (auto *list = qobject_cast<QComboBox *>(row.target))
            list->hidePopup();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        settle();
        // Once activated, the form keeps the clicked control as its focus widget.
        EXPECT_EQ(form->focusWidget(), row.target);
        EXPECT_EQ(str(form->msgbox->text()), row.shown);
        EXPECT_EQ(mainCmd, row.mainCmd);
        EXPECT_EQ(overlapValid, row.overlapValid);
        other.hide();
    }
}

// ---------------------------------------------------------------------------
// Command grid

TEST_F(Window, HintsOverTheGridAndTheRememberedMessage)
{
    struct Step {
        const char *name;
        int button; // -1: the pointer goes off the grid
        const char *shown;
        QRgb colour;
    };
    const Step steps[] = {
        {"rest on Save", mcSave, "save to file", kGrey},
        {"on to Load", mcLoad, "load from file", kGrey},
        {"on to info", mcInfo, "show product information", kGrey},
        {"off the grid", -1, kWelcome.c_str(), kBlack},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        // Hovering a grid button shows its hint in grey; parking brings back the remembered
        // message.
        if (s.button >= 0)
            moveTo(commandButton(s.button));
        else
            park();
        EXPECT_EQ(str(form->msgbox->text()), s.shown);
        EXPECT_EQ(colourOf(form->msgbox), hex(s.colour));
    }

    // After Reset the line and its memory are empty.
    command(mcReset);
    // Reset's dispatch runs after the hint, so it leaves both the line and the memory empty.
    EXPECT_EQ(str(form->msgbox->text()), "") << "the dispatch runs after the hint of the pressed button";
    park();
    EXPECT_EQ(str(form->msgbox->text()), "");
    moveTo(commandButton(mcPrint));
    EXPECT_EQ(str(form->msgbox->text()), "print polygons");
    park();
    EXPECT_EQ(str(form->msgbox->text()), "");

    // A red message comes back red after a hint.
    enterPolygon(true, {{"10", "10"}, {"14", "10"}, {"11", "11"}, {"10", "14"}});
    click(form->calcBtn);
    EXPECT_EQ(str(form->msgbox->text()), "wrong shape");
    moveTo(commandButton(mcSave));
    EXPECT_EQ(colourOf(form->msgbox), hex(kGrey));
    park();
    EXPECT_EQ(str(form->msgbox->text()), "wrong shape");
    EXPECT_EQ(colourOf(form->msgbox), hex(kRed));
}

TEST_F(Window, MouseModeStaysUntilThePointerComesBack)
{
    // B is the edited polygon before the A mode starts, so switching to A is visible.
    click(form->BtextBtn);
    command(mcModifyA);
    EXPECT_EQ(mainCmd, mcModifyA);
    EXPECT_EQ(editPoly, &polyA);
    EXPECT_EQ(form->mainbtn->GetBtnStatus(mcModifyA), stDown);
    // Moving inside the plot keeps the mode.
    moveTo(form->PaintBox1->mapTo(form.get(), QPoint(400, 250)));
    EXPECT_EQ(mainCmd, mcModifyA);
    EXPECT_EQ(form->mainbtn->GetBtnStatus(mcModifyA), stDown);
    // The mode ends only when the pointer returns to the grid, and then the button pops up.
    moveTo(commandButton(mcResetB));
    EXPECT_EQ(mainCmd, mcNone);
    EXPECT_EQ(form->mainbtn->GetBtnStatus(mcModifyA), stFlat);

    // Switching to another window and back does not end a mode, even when a
    // coordinate field gets its focus back.
    command(mcShiftA);
    park();
    // A synthetic FocusIn with the window-switch reason must not end the mode.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(form->coordEdits[1], &back);
    EXPECT_EQ(mainCmd, mcShiftA);
    moveTo(commandButton(mcResetB));
    EXPECT_EQ(mainCmd, mcNone);

    // A coordinate field taking the focus ends the mode.
    command(mcShiftB);
    EXPECT_EQ(mainCmd, mcShiftB);
    EXPECT_EQ(editPoly, &polyB);
    park();
    EXPECT_EQ(form->mainbtn->GetBtnStatus(mcShiftB), stDown);
    // A real click into a field ends the mode.
    click(form->coordEdits[1]);
    EXPECT_EQ(mainCmd, mcNone);
    EXPECT_EQ(form->mainbtn->GetBtnStatus(mcShiftB), stFlat);
}

TEST_F(Window, CommandsRunAndReleaseWhenThePointerLeaves)
{
    // Moves corner 1 away from its default so the reset can be seen.
    typeInto(1, "1");
    click(form->EditOKBtn);
    ASSERT_EQ(polyA.points[1].x, 1.0);
    click(form->BtextBtn);
    command(mcResetA);
    EXPECT_EQ(mainCmd, mcResetA);
    EXPECT_EQ(editPoly, &polyA);
    EXPECT_EQ(editorTexts()[0], "5.340");
    EXPECT_EQ(str(form->msgbox->text()), "");
    EXPECT_EQ(str(lastMsg), "") << "the dispatch cleared the memory";
    EXPECT_EQ(form->mainbtn->GetBtnStatus(mcResetA), stDown);
    // Clicking it again while it is down does nothing.
    polyA.points[1].x = 1;
    command(mcResetA);
    EXPECT_EQ(polyA.points[1].x, 1.0);
    // Leaving the grid releases the button, and mainCmd keeps its last value.
    park();
    EXPECT_EQ(form->mainbtn->GetBtnStatus(mcResetA), stFlat);
    EXPECT_EQ(mainCmd, mcResetA) << "leaving does not change mainCmd";
    command(mcResetA);
    EXPECT_EQ(rt::format3(polyA.points[1].x), "5.340");

    // Reset B rebuilds B with the currently picked count, 6.
    pickCount(form->Banglesselect, 6);
    command(mcResetB);
    EXPECT_EQ(polyB.count, 6);
    EXPECT_EQ(editPoly, &polyB);
    // After a command no control keeps the focus.
    EXPECT_EQ(QApplication::focusWidget(), nullptr) << "a command takes the focus away";
}

TEST_F(Window, ResetRestoresTheStartState)
{
    // Changes the lists, the scale and B before the reset.
    pickCount(form->AanglesSelect, 7);
    pickCount(form->scalebox, 5);
    enterPolygon(false, {{"0", "0"}, {"4", "0"}, {"4", "4"}, {"0", "4"}});
    command(mcReset);
    EXPECT_EQ(str(form->AanglesSelect->currentText()), "3");
    EXPECT_EQ(str(form->Banglesselect->currentText()), "3");
    EXPECT_EQ(str(form->scalebox->currentText()), "1");
    EXPECT_EQ(editorTexts(), (std::vector<std::string>{"5.340", "8.000", "22.660", "8.000", "14.000", "23.000"}));
    EXPECT_EQ(str(form->xtoptext->text()), "40.000");
    EXPECT_EQ(rt::format3(polyB.points[1].x), "17.340");
    EXPECT_EQ(str(lastMsg), "");
}

// Keyboard users: Enter or Return on a focused button presses it, and Enter
// in a coordinate field applies the edits as "OK" does.
TEST_F(Window, EnterPressesTheFocusedButtonAndAppliesTheFields)
{
    struct Row {
        const char *name;
        // prepare sets up the row and returns the control that gets the key; check then verifies
        // the result.
        std::function<QWidget *()> prepare; // returns the control that gets the key
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"Return on \"calculate\"", [this] { return form->calcBtn; }, Qt::Key_Return, {},
         [this] {
             EXPECT_EQ(str(form->msgbox->text()), "overlap calculated");
             // The overlap of the two start triangles.
             EXPECT_EQ(str(form->OVtext->text()), "12.258");
         }},
        {"keypad Enter on \"calculate\"", [this] { return form->calcBtn; }, Qt::Key_Enter, Qt::KeypadModifier,
         [this] { EXPECT_EQ(str(form->msgbox->text()), "overlap calculated"); }},
        {"Enter on \"OK\"",
         [this] {
             typeInto(1, "4");
             return form->EditOKBtn;
         },
         Qt::Key_Enter, {},
         [this] {
             EXPECT_EQ(polyA.points[1].x, 4.0);
             EXPECT_EQ(str(form->msgbox->text()), "edit OK");
             EXPECT_FALSE(overlapValid);
         }},
        {"Return on \"B\"", [this] { return form->BtextBtn; }, Qt::Key_Return, {},
         [this] {
             EXPECT_EQ(editPoly, &polyB);
             EXPECT_EQ(editorTexts()[0], "17.340");
         }},
        {"Return on \"A\"",
         [this] {
             click(form->BtextBtn);
             return form->AtextBtn;
         },
         Qt::Key_Return, {}, [this] { EXPECT_EQ(editPoly, &polyA); }},
        {"Return in a coordinate field",
         [this] {
             typeInto(2, "7.5");
             return form->coordEdits[2];
         },
         Qt::Key_Return, {},
         [this] {
             EXPECT_EQ(polyA.points[1].y, 7.5);
             EXPECT_EQ(str(form->msgbox->text()), "edit OK");
             EXPECT_FALSE(overlapValid);
             EXPECT_EQ(str(form->coordEdits[2]->text()), "7.5") << "the typed text stays";
         }},
        {"Enter in a field with a faulty number",
         [this] {
             typeInto(3, "4,5");
             return form->coordEdits[3];
         },
         Qt::Key_Enter, Qt::KeypadModifier,
         [this] {
             EXPECT_EQ(str(form->msgbox->text()), "edit error");
             EXPECT_FALSE(overlapValid);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts from the start state, so the rows do not depend on each other.
        command(mcReset);
        park();
        QWidget *target = row.prepare();
        target->setFocus(Qt::TabFocusReason);
        settle();
        // Set after prepare, so any clearing comes from the key itself.
        overlapValid = true;
        QTest::keyClick(target, row.key, row.mods);
        settle();
        row.check();
        EXPECT_TRUE(answers.errorTexts.isEmpty());
    }
}

// The captions of the command grid stay inside their buttons, the bold ones
// of a pressed mouse mode too: the bevels keep their colours.
TEST_F(Window, CommandCaptionsStayInsideTheirButtons)
{
    // A button at rest has a grey bevel. A pressed button is dark on its upper-left edges and
    // white on its lower-right edges.
    const QRgb frame = qRgb(128, 128, 128), shadow = qRgb(32, 32, 32), light = qRgb(255, 255, 255);
    // The two-pixel bevel of button n, away from its corners.
    const auto bevelFaults = [this](int n, QRgb upperLeft, QRgb lowerRight) {
        const QImage img = form->mainbtn->grab().toImage().convertToFormat(QImage::Format_RGB32);
        TBtnRect r;
        form->mainbtn->GetBtnRect(n, r);
        int faults = 0;
        for (int i = 0; i < 2; ++i) {
            for (int x = r.Left + 3; x < r.Right - 3; ++x) {
                faults += img.pixel(x, r.Top + i) != upperLeft;
                faults += img.pixel(x, r.Bottom - 1 - i) != lowerRight;
            }
            for (int y = r.Top + 3; y < r.Bottom - 3; ++y) {
                faults += img.pixel(r.Left + i, y) != upperLeft;
                faults += img.pixel(r.Right - 1 - i, y) != lowerRight;
            }
        }
        return faults;
    };
    // Every grid button at rest.
    for (int n = 0; n < kCommandCount; ++n)
        EXPECT_EQ(bevelFaults(n, frame, frame), 0) << "button " << n << " at rest";
    // Each mouse mode pressed, whose caption is bold.
    for (TMainCmd mode : {mcModifyA, mcShiftA, mcModifyB, mcShiftB}) {
        command(mode);
        ASSERT_EQ(form->mainbtn->GetBtnStatus(mode), stDown);
        EXPECT_EQ(bevelFaults(mode, shadow, light), 0) << "button " << int(mode) << " pressed";
    }
}

// ---------------------------------------------------------------------------
// Keyboard preview

TEST_F(Window, EveryKeyIsSeenOnceAndStillReachesTheFocusedControl)
{
    int copies = 0;
    // Each clipboard change counts as one copy of the plot.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, form.get(), [&] { ++copies; });
    QLineEdit *e = form->coordEdits[1];
    click(e);
    e->clear();
    QTest::keyClick(e, Qt::Key_7);
    EXPECT_EQ(str(e->text()), "7") << "the field gets the key";
    // Ctrl+K is not the field's: it travels up through the field's parents to
    // the window, which copies the plot once, not once per receiver.
    QTest::keyClick(e, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(str(e->text()), "7");
    // The Shift key is seen going down and coming up.
    QTest::keyPress(e, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(form->shiftHeld);
    QTest::keyRelease(e, Qt::Key_Shift);
    EXPECT_FALSE(form->shiftHeld);
    // With no control focused the window itself gets the key.
    e->clearFocus();
    QTest::keyClick(form.get(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(copies, 2);
}

} // namespace
