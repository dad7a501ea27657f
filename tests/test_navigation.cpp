// The navigation pad on the real main window: its arrows, the steps at the
// press and on the timer's ticks (the timer is driven by calling its handler,
// never by waiting), the Shift fine step, and the window's keys seen before
// the focused control.
#include "formFixture.h"
#include "navigation.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <vector>

using namespace formtest;

namespace {

// The outline colour of an arrow at rest, checked below on its outline and nowhere on the hidden
// buttons; green replaces it while the arrow is held.
const QRgb kArrowGreen = qRgb(0, 192, 0);
const QRgb kArrowGrey = qRgb(224, 224, 224);

// The arrows sit at the odd button numbers; 0, 2, 4, 6 and 8 are the hidden corners and centre,
// which map to ndNone.
constexpr int kUp = 1, kLeft = 3, kRight = 5, kDown = 7;

class Navigation : public FormTest {
protected:
    // The pointer first goes one pixel to the right of the centre and then onto it, so the pad has
    // seen it arrive on the button before the press.
    void pressArrow(int BtnNr)
    {
        const QPoint p = centreOf(form->navBtn, BtnNr);
        move(form->navBtn, p + QPoint(1, 0));
        move(form->navBtn, p);
        press(form->navBtn, p);
    }
    // Releases at the same centre that pressArrow pressed, so the release lands on the held
    // button.
    void releaseArrow(int BtnNr) { release(form->navBtn, centreOf(form->navBtn, BtnNr)); }
    // Runs one timer tick synchronously by calling the handler, whether or not the timer is active
    // or due.
    void tick() { form->navtimerTimer(); }
    // Order is right-top x, y, then left-bottom x, y, the order the rows below list them in.
    std::vector<std::string> extentTexts() const
    {
        return {text(form->xtoptext), text(form->ytoptext), text(form->xbottext), text(form->ybottext)};
    }
    // Converted to RGB32 so pixel() yields plain QRgb values comparable with qRgb constants.
    QImage padImage() const { return form->navBtn->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// ---------------------------------------------------------------------------
// The pad's tables and its arrows

TEST(NavTables, ArrowOutlinesAndDirections)
{
    struct Row {
        const char *name;
        int BtnNr;
        std::uint8_t dir;
        std::vector<QPoint> points;
    };
    // Each outline is closed: its last point repeats the first, and the loop reads points[i - 1]
    // for the 1-based navArrowPoint index.
    const Row rows[] = {
        {"up", kUp, ndUp, {{10, 2}, {2, 10}, {8, 10}, {8, 18}, {12, 18}, {12, 10}, {18, 10}, {10, 2}}},
        {"left", kLeft, ndLeft, {{2, 10}, {10, 18}, {10, 12}, {18, 12}, {18, 8}, {10, 8}, {10, 2}, {2, 10}}},
        {"right", kRight, ndRight, {{18, 10}, {10, 2}, {10, 8}, {2, 8}, {2, 12}, {10, 12}, {10, 18}, {18, 10}}},
        {"down", kDown, ndDown, {{10, 18}, {18, 10}, {12, 10}, {12, 2}, {8, 2}, {8, 10}, {2, 10}, {10, 18}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // navDirTable is indexed by button number, so it must hold an entry for every button from
        // 0 to 8.
        EXPECT_EQ(navDirTable[row.BtnNr], row.dir);
        for (int i = 1; i <= kArrowPoints; ++i)
            EXPECT_EQ(navArrowPoint(row.BtnNr, i), row.points[i - 1]) << "point " << i;
    }
    for (int hidden : {0, 2, 4, 6, 8})
        EXPECT_EQ(navDirTable[hidden], ndNone) << "button " << hidden;
}

TEST_F(Navigation, ArrowsAreGreyAndGreenWhileHeld)
{
    // Captured once before any press; every row checks the idle colours on this image, and the
    // held and released colours on fresh grabs.
    QImage pad = padImage();
    // The tip of each arrow and a point on its shaft, relative to the button.
    struct Row {
        const char *name;
        int BtnNr;
        QPoint onOutline;
    };
    const Row rows[] = {
        {"up", kUp, {8, 14}},
        {"left", kLeft, {14, 12}},
        {"right", kRight, {6, 8}},
        {"down", kDown, {12, 6}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TBtnRect r;
        form->navBtn->GetBtnRect(row.BtnNr, r);
        // The offsets are relative to the button, so the button's top-left corner from GetBtnRect
        // is added to get pad coordinates.
        const QPoint p = QPoint(r.Left, r.Top) + row.onOutline;
        EXPECT_EQ(hex(pad.pixel(p)), hex(kArrowGrey));
        // (10, 10) is the middle of the 20-unit outline, inside the arrow, where the face colour
        // shows.
        EXPECT_EQ(hex(pad.pixel(r.Left + 10, r.Top + 10)), hex(qRgb(192, 192, 192))) << "the face inside";
        pressArrow(row.BtnNr);
        EXPECT_EQ(hex(padImage().pixel(p)), hex(kArrowGreen)) << "held";
        releaseArrow(row.BtnNr);
        // The grey is checked only after the tick that follows the release, the tick that stops
        // the timer.
        tick();
        EXPECT_EQ(hex(padImage().pixel(p)), hex(kArrowGrey)) << "released";
    }
    // The hidden corners and centre carry no arrow.
    for (int hidden : {0, 2, 4, 6, 8}) {
        TBtnRect r;
        form->navBtn->GetBtnRect(hidden, r);
        // Every pixel of each hidden button is scanned; ASSERT stops at the first hit rather than
        // reporting each pixel.
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                ASSERT_NE(hex(pad.pixel(x, y)), hex(kArrowGrey)) << "button " << hidden;
    }
}

TEST_F(Navigation, PromptWhileThePointerIsOnThePad)
{
    // An error is shown first, so the test can see it come back with its red colour once the
    // pointer leaves the pad.
    showMsg(mkError, "remembered");
    move(form->navBtn, {1, 1});
    EXPECT_EQ(text(form->msgbox), "move coordinate system");
    EXPECT_EQ(textColour(form->msgbox), QColor(128, 128, 128));
    // Moving onto the paint box leaves the pad, which restores the remembered message and its
    // colour.
    move(form->PaintBox1, {400, 250});
    EXPECT_EQ(text(form->msgbox), "remembered");
    EXPECT_EQ(textColour(form->msgbox), QColor(255, 0, 0));
}

// ---------------------------------------------------------------------------
// Steps and timing

TEST_F(Navigation, AShortClickMovesExactlyOneStep)
{
    struct Row {
        const char *name;
        int BtnNr;
        std::vector<std::string> extent; // right_top x, y; left_bottom x, y
    };
    // After a reset the view runs from (0, 0) to (40, 25), so one step of one unit changes both
    // corners on the arrow's axis by 1.
    const Row rows[] = {
        {"right", kRight, {"41.000", "25.000", "1.000", "0.000"}},
        {"up", kUp, {"40.000", "26.000", "0.000", "1.000"}},
        {"left", kLeft, {"39.000", "25.000", "-1.000", "0.000"}},
        {"down", kDown, {"40.000", "24.000", "0.000", "-1.000"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the reset view, so the rows' steps do not add up.
        clickCommand(mcReset); // "Reset"
        pressArrow(row.BtnNr);
        EXPECT_TRUE(form->navtimer.isActive());
        EXPECT_EQ(form->navtimer.interval(), 230);
        EXPECT_EQ(extentTexts(), row.extent) << "the step at the press";
        releaseArrow(row.BtnNr);
        EXPECT_EQ(form->navDir, ndNone);
        // The release only clears the direction; the timer keeps running until its next tick.
        EXPECT_TRUE(form->navtimer.isActive()) << "the timer runs on to its next tick";
        // A copy of the plot, so the test can show that the tick after the release neither steps
        // nor redraws.
        const QImage plot = plotBitmap.copy();
        tick();
        EXPECT_FALSE(form->navtimer.isActive()) << "the first tick after the release stops it";
        EXPECT_EQ(extentTexts(), row.extent) << "no step after the release";
        EXPECT_EQ(plotBitmap, plot);
    }
}

TEST_F(Navigation, HoldingAnArrowSpeedsUpTo90ms)
{
    pressArrow(kUp);
    std::vector<int> intervals{form->navtimer.interval()};
    std::vector<double> bottoms{LeftBottom.y};
    for (int i = 0; i < 9; ++i) {
        tick();
        intervals.push_back(form->navtimer.interval());
        bottoms.push_back(LeftBottom.y);
        EXPECT_EQ(RightTop.y - LeftBottom.y, 25.0) << "the window keeps its size";
    }
    // The interval falls by 20 ms a tick from 230 until it reaches 90 after seven ticks, and then
    // stays there.
    EXPECT_EQ(intervals, (std::vector<int>{230, 210, 190, 170, 150, 130, 110, 90, 90, 90}));
    // The press makes step one and each of the nine ticks adds one, so bottoms reads 1, 2, …, 10,
    // which matches the text "10.000".
    for (std::size_t i = 0; i < bottoms.size(); ++i)
        EXPECT_EQ(bottoms[i], double(i + 1)) << "step " << i;
    EXPECT_EQ(RightTop.x, 40.0);
    EXPECT_EQ(LeftBottom.x, 0.0);
    EXPECT_EQ(text(form->ybottext), "10.000");

    // A new press starts slow again.
    releaseArrow(kUp);
    // This tick stops the timer, so the next press starts from the first interval again.
    tick();
    pressArrow(kUp);
    EXPECT_EQ(form->navtimer.interval(), 230);
    releaseArrow(kUp);
}

TEST_F(Navigation, ThePlotMovesWithTheView)
{
    // A's corner 3 is drawn at pixel (280, 40); one step up moves the view up
    // by one unit, so the corner appears 20 pixels lower.
    const QRgb blue = qRgb(0, 0, 255);
    // A raw copy, compared byte for byte at the end.
    const TPolygon before = polyA;
    ASSERT_EQ(hex(plotBitmap.pixel(280, 40)), hex(blue));
    pressArrow(kUp);
    releaseArrow(kUp);
    EXPECT_EQ(hex(plotBitmap.pixel(280, 60)), hex(blue));
    EXPECT_NE(hex(plotBitmap.pixel(280, 37)), hex(blue));
    EXPECT_EQ(shown(), plotBitmap) << "the paint box shows the new plot";
    pressArrow(kRight);
    releaseArrow(kRight);
    // One step right at 20 pixels per unit moves the corner from x = 280 to 260.
    EXPECT_EQ(hex(plotBitmap.pixel(260, 60)), hex(blue));
    EXPECT_EQ(std::memcmp(&before, &polyA, sizeof polyA), 0) << "the polygons keep their world coordinates";
}

// At scale 1 one unit is 20 pixels, so a fine step of one pixel is 0.05; scale 10 gives 0.5 and
// scale 0.1 gives 0.005.
TEST_F(Navigation, ShiftStepsAreOnePixelsWorth)
{
    struct Row {
        const char *name;
        double scale;
        int scaleItem;
        int BtnNr;
        double dx, dy; // expected movement of LeftBottom per step
    };
    const Row rows[] = {
        {"scale 1 right", 1, 3, kRight, 0.05, 0},
        {"scale 1 up", 1, 3, kUp, 0, 0.05},
        {"scale 10 left", 10, 6, kLeft, -0.5, 0},
        {"scale 0.1 down", 0.1, 0, kDown, 0, -0.005},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        form->scalebox->setCurrentIndex(row.scaleItem);
        // The change handler is called directly after setting the index.
        form->scaleboxChange();
        ASSERT_EQ(scale, row.scale);
        QTest::keyPress(form.get(), Qt::Key_Shift, Qt::ShiftModifier);
        ASSERT_TRUE(form->shiftHeld);
        pressArrow(row.BtnNr);
        // The press and two ticks make three fine steps, hence 3 * dx; the interval goes 230, 210,
        // 190.
        tick();
        tick();
        EXPECT_NEAR(LeftBottom.x, 3 * row.dx, 1e-12);
        EXPECT_NEAR(LeftBottom.y, 3 * row.dy, 1e-12);
        // The window stays 40 units wide times the scale; fine steps move it without resizing it.
        EXPECT_NEAR(RightTop.x - LeftBottom.x, 40 * row.scale, 1e-12);
        EXPECT_EQ(form->navtimer.interval(), 190) << "the same timing";
        // Releasing Shift while the arrow is held: full steps from the next one.
        QTest::keyRelease(form.get(), Qt::Key_Shift);
        ASSERT_FALSE(form->shiftHeld);
        tick();
        // A full step is twenty fine steps, so one tick without Shift adds 20 * dx.
        EXPECT_NEAR(LeftBottom.x, 3 * row.dx + 20 * row.dx, 1e-9);
        EXPECT_NEAR(LeftBottom.y, 3 * row.dy + 20 * row.dy, 1e-9);
        // The release and a tick stop the timer before the next row.
        releaseArrow(row.BtnNr);
        tick();
    }
}

TEST_F(Navigation, PressClearsOverlapValidReleaseDoesNot)
{
    // Set by hand so the test can see which action clears it.
    overlapValid = true;
    pressArrow(kLeft);
    EXPECT_FALSE(overlapValid);
    overlapValid = true;
    // overlapValid is set again before the release, so a clearing by the release or the following
    // tick would show.
    releaseArrow(kLeft);
    tick();
    EXPECT_TRUE(overlapValid);
}

TEST_F(Navigation, ReleaseOutsideThePadStillStops)
{
    pressArrow(kDown);
    // The release arrives on the paint box, not on the pad.
    release(form->PaintBox1, {400, 250});
    EXPECT_EQ(form->navDir, ndNone);
    tick();
    EXPECT_FALSE(form->navtimer.isActive());
    // Only the press's step took place; the tick after the release adds none.
    EXPECT_EQ(LeftBottom.y, -1.0);
}

TEST_F(Navigation, TheRealTimerStopsAfterTheRelease)
{
    // Run the event loop until the timer has fired after a short click: one
    // step only, and the timer is off. No duration is asserted.
    pressArrow(kRight);
    releaseArrow(kRight);
    QElapsedTimer waited;
    waited.start();
    // The event loop runs in 10 ms slices and is capped at 10 s, so a timer that never stops fails
    // the test instead of hanging it.
    while (form->navtimer.isActive() && waited.elapsed() < 10000)
        QTest::qWait(10);
    EXPECT_FALSE(form->navtimer.isActive());
    // A left-bottom x of 1.0 means one step, the one made at the press.
    EXPECT_EQ(LeftBottom.x, 1.0);
}

// A held arrow whose release cannot arrive comes up all the same: the error
// box of a failing step, like any modal window, takes the mouse and swallows
// the release. The pad then stops at its next tick: one box, no steps after.
TEST_F(Navigation, AHeldArrowComesUpWhenAModalWindowTakesTheRelease)
{
    // A view at the edge of the double range: one step to the right overflows.
    const auto viewAtTheEdge = [] {
        LeftBottom.x = -1.79e308;
        RightTop.x = 1.79e308;
    };
    struct Row {
        const char *name;
        bool failAtThePress; // the view is at the edge before the press
        bool failOnATick;    // ... or only after it
        int boxes;
    };
    const Row rows[] = {
        {"the step at the press fails", true, false, 1},
        {"a step on the timer fails", false, true, 1},
        {"a modal window opens while the arrow is held", false, false, 0},
    };
    // Every error box opens modally, and while one is open the fixture's hook sends the arrow's
    // release.
    answers.modalErrorBox = true;
    answers.whileErrorBoxOpen = [this] { releaseArrow(kRight); };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the reset view with no recorded error texts, so the box count is
        // the row's own.
        clickCommand(mcReset);
        answers.errorTexts.clear();
        if (row.failAtThePress)
            viewAtTheEdge();
        pressArrow(kRight);
        // The edge is set only after the press's step, so the failure comes from a real timer
        // tick; the loop waits up to 10 s for the first error text.
        if (row.failOnATick) {
            viewAtTheEdge();
            QElapsedTimer waited;
            waited.start();
            while (answers.errorTexts.isEmpty() && waited.elapsed() < 10000)
                QTest::qWait(10);
        } else if (!row.failAtThePress) {
            // Third row: a plain modal dialog with no error, whose own event loop sends the
            // release and then closes the dialog.
            QDialog box(form.get());
            QTimer::singleShot(0, &box, [&] {
                releaseArrow(kRight);
                box.reject();
            });
            box.exec();
        }
        EXPECT_EQ(form->navBtn->GetBtnStatus(kRight), stFlat) << "the arrow is up";
        EXPECT_EQ(form->navDir, ndNone);
        // Extents after the box, against which any later step would show.
        const TPolyPoint lb = LeftBottom, rt = RightTop;
        QElapsedTimer waited;
        waited.start();
        while (form->navtimer.isActive() && waited.elapsed() < 10000)
            QTest::qWait(10);
        EXPECT_FALSE(form->navtimer.isActive());
        // Longer than the 230 ms first interval, so one more tick, had one come, would have left a
        // second box or a step.
        QTest::qWait(300);
        EXPECT_EQ(answers.errorTexts.size(), row.boxes) << answers.errorTexts.join("; ").toStdString();
        EXPECT_EQ(LeftBottom.x, lb.x) << "no step after the box";
        EXPECT_EQ(RightTop.x, rt.x);
    }
}

// ---------------------------------------------------------------------------
// Keys

TEST_F(Navigation, KeyTable)
{
    enum Action { None, File, Plot, Window };
    struct Row {
        const char *name;
        int key;
        Qt::KeyboardModifiers mods;
        Action action;
    };
    // Only Ctrl alone, with or without the keypad flag, triggers an action; any added Shift or
    // Alt, or no Ctrl, leaves the key unhandled.
    const Row rows[] = {
        {"Ctrl+F", Qt::Key_F, Qt::ControlModifier, File},
        {"Ctrl+K", Qt::Key_K, Qt::ControlModifier, Plot},
        {"Ctrl+P", Qt::Key_P, Qt::ControlModifier, Window},
        {"Ctrl+Shift+F", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, None},
        {"Alt+Ctrl+F", Qt::Key_F, Qt::ControlModifier | Qt::AltModifier, None},
        {"Ctrl+Shift+K", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, None},
        {"Alt+Ctrl+P", Qt::Key_P, Qt::ControlModifier | Qt::AltModifier, None},
        {"F alone", Qt::Key_F, {}, None},
        {"Shift+K", Qt::Key_K, Qt::ShiftModifier, None},
        {"Alt+P", Qt::Key_P, Qt::AltModifier, None},
        {"Ctrl+G", Qt::Key_G, Qt::ControlModifier, None},
        {"Ctrl+K with the keypad flag", Qt::Key_K, Qt::ControlModifier | Qt::KeypadModifier, Plot},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        showMsg(mkInfo, "before");
        // Cleared first, so an image on the clipboard proves this key copied it.
        QGuiApplication::clipboard()->clear();
        const int dialogs = answers.fileDialogsShown;
        QTest::keyClick(form.get(), Qt::Key(row.key), row.mods);
        EXPECT_EQ(answers.fileDialogsShown - dialogs, row.action == File ? 1 : 0);
        const char *message = row.action == Plot     ? "image send to clipboard"
                              : row.action == Window ? "form image send to clipboard"
                                                     : "before"; // a cancelled file dialog says nothing
        EXPECT_EQ(text(form->msgbox), message);
        // A null image is expected for every row except Plot and Window.
        EXPECT_EQ(QGuiApplication::clipboard()->image().isNull(), row.action != Plot && row.action != Window);
    }
}

TEST_F(Navigation, KeysReachTheWindowWhateverHasTheFocusAndTheControlToo)
{
    QLineEdit *field = form->coordEdits[1];
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    // Counts Ctrl+K presses that reach the field; returning false lets the field process them as
    // usual.
    struct Spy : QObject {
        int keys = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            // The comparison yields a bool that adds 0 or 1.
            keys += e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_K;
            return false;
        }
    } spy;
    field->installEventFilter(&spy);

    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(text(form->msgbox), "image send to clipboard");
    EXPECT_EQ(spy.keys, 1) << "the field receives the key as well";

    // Shift sent to the field still sets the window's shiftHeld.
    QTest::keyPress(field, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(form->shiftHeld);
    QTest::keyRelease(field, Qt::Key_Shift);
    EXPECT_FALSE(form->shiftHeld);

    // Typing goes on as usual.
    field->selectAll();
    // selectAll makes the typed text replace the field's contents.
    QTest::keyClicks(field, "7.5");
    EXPECT_EQ(field->text().toStdString(), "7.5");

    // With the focus in a list box.
    form->scalebox->setFocus();
    // An empty message, so the check below cannot pass on a leftover text.
    showMsg(mkInfo, "");
    QTest::keyClick(form->scalebox, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(text(form->msgbox), "form image send to clipboard");
    // The filter is removed before spy leaves scope.
    field->removeEventFilter(&spy);
}

TEST_F(Navigation, ShiftReleasedElsewhereLeavesFineSteps)
{
    QTest::keyPress(form.get(), Qt::Key_Shift, Qt::ShiftModifier);
    // The release goes to another window: the main window never sees it.
    QWidget other;
    other.show();
    // The main window never receives this release, so shiftHeld stays set.
    QTest::keyRelease(&other, Qt::Key_Shift);
    EXPECT_TRUE(form->shiftHeld);
    pressArrow(kRight);
    // With Shift still counted as held, the press makes a fine step of 0.05 at scale 1.
    EXPECT_NEAR(LeftBottom.x, 0.05, 1e-12);
    releaseArrow(kRight);
    // The release and this tick stop the timer.
    tick();
}

} // namespace
