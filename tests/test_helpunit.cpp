// The help viewer and the info window, driven through real widgets on the
// offscreen platform: opened the way the main window's commands open them, with
// the program's own texts and with injected ones.
#include "InfoUnit.h"
#include "application.h"
#include "dialogs.h"
#include "formFixture.h"
#include "helpunit.h"
#include "markup.h"
#include "markupPaint.h"
#include "storedText.h"
#include "textCodec.h"
#include "textSource.h"

#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Colours the pixel checks compare against: kPage is the help page's background and the page
// number field's, kBlack and kLight the dark and light sides of the bevel, kLight also the info
// window's face, kBoxLine the box frames and kMarked the ground behind `M text.
const QRgb kPage = qRgb(240, 240, 192);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kLight = qRgb(240, 240, 240);
const QRgb kBoxLine = qRgb(96, 96, 96);
const QRgb kMarked = qRgb(216, 216, 216);

using formtest::hex;

// The build's readable source, as the windows get it.
TParsedText readSource(const char *path, TParsedText (*parse)(std::string_view))
{
    // A file that fails to open is reported, and its empty contents are still parsed, so the
    // caller's ok() check fails as well.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    return parse(f.readAll().toStdString());
}

// Text lines stored the way the build stores them.
QStringList stored(const std::vector<std::string> &plain)
{
    // One filler runs through all the lines, so it keeps changing from line to line; fromLatin1
    // maps each stored byte to the character with the same code.
    QStringList list;
    std::uint32_t filler = 1;
    for (const std::string &line : plain)
        list << QString::fromLatin1(ScrambleBytes(line, filler));
    return list;
}

// Each line names its index, so a page's title tells which stored line it is: page p begins with
// "line " and 25 * (p - 1).
std::vector<std::string> numberedLines(int n)
{
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i)
        lines.push_back("line " + std::to_string(i));
    return lines;
}

// A page's first line (of 24) without anything drawn: the page background.
bool bodyIsEmpty(const QImage &shown)
{
    // A 5-pixel border on every side, where the bevel is drawn, is skipped; every other pixel must
    // be the page colour, so any glyph, bar or mark counts the body as drawn.
    for (int y = 5; y < shown.height() - 5; ++y)
        for (int x = 5; x < shown.width() - 5; ++x)
            if (shown.pixel(x, y) != kPage)
                return false;
    return true;
}

// Opens `dialog` through `open` (the command's own function), runs `steps` in
// its modal loop, and closes it afterwards if `steps` did not. Returns the
// modal result.
int runModal(QDialog *dialog, void (*open)(), const std::function<void()> &steps)
{
    // The single shot is queued before open() because open() runs the modal loop and returns only
    // after the dialog closes; the timer fires inside that loop, where steps can drive the open
    // window.
    QTimer::singleShot(0, dialog, [&] {
        if (QTest::qWaitForWindowExposed(dialog))
            steps();
        else
            ADD_FAILURE() << dialog->windowTitle().toStdString() << " was not shown";
        // If steps left the dialog open, reject() ends the modal loop, so a failed check cannot
        // leave the run waiting.
        if (dialog->isVisible())
            dialog->reject();
    });
    open();
    // Accepted or Rejected, whichever closed the loop; Esc in these windows gives Accepted, as the
    // tests below check.
    return dialog->result();
}

// ---------------------------------------------------------------------------

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // helpform is pointed at the fresh window, the same global CommandTest sets before
        // clicking the help command.
        form = std::make_unique<Thelpform>();
        helpform = form.get();
    }

    void TearDown() override
    {
        // The global is cleared before the window is destroyed, so it never points at a deleted
        // window.
        helpform = nullptr;
        form.reset();
        // A button whose release went to a closed window would still count as held in the next
        // test.
        releaseAllButtons();
        // Pending events are delivered first, so an error box queued by a handler reaches
        // errorTexts before it is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(answers.errorTexts.isEmpty()) << answers.errorTexts.join("; ").toStdString();
    }

    // Opens the window as the help command does and runs `steps` in its modal loop.
    int whileOpen(const std::function<void()> &steps) { return runModal(form.get(), openHelpWindow, steps); }

    // Sent through the window handle, so the key passes through the window system like a real key
    // press and reaches whichever widget has the focus.
    void key(int k) { QTest::keyClick(form->windowHandle(), Qt::Key(k)); }

    // Buttons still held for the window system (their release went to a window
    // that closed) are let go on a window of their own.
    static void releaseAllButtons()
    {
        // QGuiApplication keeps its own record of held buttons; each button still held is released
        // on a temporary window, which clears the record. Nothing is done when none is held or the
        // window never appears.
        if (QGuiApplication::mouseButtons() == Qt::NoButton)
            return;
        QWidget other;
        other.show();
        if (!QTest::qWaitForWindowExposed(&other))
            return;
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (QGuiApplication::mouseButtons() & b)
                QTest::mouseRelease(other.windowHandle(), b);
    }

    // Mouse events through the window system, at a point of `w`.
    void mouse(QTest::MouseAction action, QWidget *w, QPoint p, Qt::MouseButton b = Qt::NoButton)
    {
        // Events go to the form's window, so the point is mapped from w's coordinates into the
        // form's.
        QTest::mouseEvent(action, form->windowHandle(), b, {}, w->mapTo(form.get(), p));
    }
    QPoint pageNumberCentre() const { return form->pagenrdisplay->rect().center(); }
    void pressPageNumber(Qt::MouseButton b) { mouse(QTest::MousePress, form->pagenrdisplay, pageNumberCentre(), b); }
    void releasePageNumber(Qt::MouseButton b) { mouse(QTest::MouseRelease, form->pagenrdisplay, pageNumberCentre(), b); }
    // The middle of body line n of the paint area.
    QPoint lineCentre(int n) const { return QPoint(200, Thelpform::kLineHeight * n + 10); }

    // Converted to RGB32 so that pixel() returns values directly comparable with the qRgb
    // constants above.
    QImage shown() const { return form->helpbox->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    std::string title() const { return form->subtitle->text().toStdString(); }
    std::string pageNumber() const { return form->pagenrdisplay->text().toStdString(); }

    TAnsweringDialogs answers; // no test here may meet an error box
    // Installs answers for the fixture's lifetime; declared after answers, it is built after it
    // and torn down before it.
    TDialogsScope dialogsScope{&answers};
    std::unique_ptr<Thelpform> form;
};

} // namespace

// ---------------------------------------------------------------------------
// Layout

TEST_F(HelpTest, WindowIsLaidOutAsDesigned)
{
    EXPECT_EQ(form->windowTitle(), "helpform");
    EXPECT_EQ(form->size(), QSize(818, 673));
    EXPECT_EQ(form->helpbox->geometry(), QRect(8, 56, 800, 610));
    EXPECT_EQ(form->subtitle->geometry(), QRect(8, 8, 561, 33));
    EXPECT_EQ(form->page1Btn->geometry(), QRect(680, 8, 33, 33));
    EXPECT_EQ(form->page1Btn->text(), "1");
    EXPECT_EQ(form->pagenrdisplay->geometry(), QRect(720, 8, 57, 33));
    EXPECT_TRUE(form->pagenrdisplay->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(form->subtitle->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    struct Caption {
        const char *text;
        QPoint pos;
    };
    // Captions are found by their text, not by any name, and each must stand at its position.
    for (const Caption &c : {Caption{"page", {584, 16}}, Caption{"UP", {632, 8}}, Caption{"DOWN", {624, 32}}}) {
        const auto labels = form->findChildren<QLabel *>();
        const auto it = std::find_if(labels.begin(), labels.end(), [&](QLabel *l) { return l->text() == c.text; });
        ASSERT_NE(it, labels.end()) << c.text;
        EXPECT_EQ((*it)->pos(), c.pos) << c.text;
    }
    // The repeat ticks once a second, and the timer stays off until a button is held on the page
    // number.
    EXPECT_EQ(form->Timer1.interval(), 1000);
    EXPECT_FALSE(form->Timer1.isActive());
    EXPECT_TRUE(form->isModal());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(HelpTest, OpensCentredOnPage1OfTheProgramsHelp)
{
    const TParsedText source = readSource(HELP_SOURCE_FILE, parseHelpSource);
    ASSERT_TRUE(source.ok());
    const int result = whileOpen([&] {
        const QRect screen = form->screen()->availableGeometry();
        // Centred on the available screen area: its centre less half of 818 by 673, that is less
        // (409, 336).
        EXPECT_EQ(form->pos(), screen.center() - QPoint(818 / 2, 673 / 2));
        EXPECT_EQ(form->currentPage, 1);
        // pagesOfLines gives the page count from the number of source lines, so it may include a
        // trailing empty page.
        EXPECT_EQ(form->pageCount, pagesOfLines(int(source.lines.size())));
        EXPECT_EQ(title(), source.lines[0]);
        EXPECT_EQ(pageNumber(), "1");
        EXPECT_EQ(form->pagenrdisplay->palette().color(QPalette::Window), QColor(240, 240, 192));
        EXPECT_FALSE(bodyIsEmpty(shown()));
        // Every page shows its title from the source.
        for (int p = 2; p <= form->pageCount; ++p) {
            key(Qt::Key_PageDown);
            ASSERT_EQ(form->currentPage, p);
            // Page p's first line, its title, is stored at (p - 1) * kPageLines; a page beyond the
            // end of the source shows an empty title.
            const std::size_t first = std::size_t(p - 1) * kPageLines;
            EXPECT_EQ(title(), first < source.lines.size() ? source.lines[first] : "") << "page " << p;
            EXPECT_EQ(pageNumber(), std::to_string(p));
        }
        key(Qt::Key_Escape);
    });
    // Esc closes with Accepted, not the Rejected a dialog's own Esc would give.
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());

    // The next opening starts on page 1 again.
    whileOpen([&] {
        // The page is reset on every opening, not only the first.
        EXPECT_EQ(form->currentPage, 1);
        EXPECT_EQ(title(), source.lines[0]);
    });
}

// ---------------------------------------------------------------------------
// Paging

TEST_F(HelpTest, FiftyLinesMakeThreePagesTheLastOneEmpty)
{
    // 50 lines fill exactly two pages, yet the count is 3: the third page comes out empty, with no
    // title and nothing in the body.
    form->ListBox1 = stored(numberedLines(50));
    whileOpen([&] {
        EXPECT_EQ(form->pageCount, 3);
        EXPECT_EQ(title(), "line 0");
        key(Qt::Key_PageDown);
        EXPECT_EQ(title(), "line 25");
        EXPECT_FALSE(bodyIsEmpty(shown()));
        key(Qt::Key_PageDown);
        EXPECT_EQ(form->currentPage, 3);
        EXPECT_EQ(pageNumber(), "3");
        EXPECT_EQ(title(), "");
        EXPECT_TRUE(bodyIsEmpty(shown()));
    });
}

TEST_F(HelpTest, TurningBeyondTheFirstOrLastPageDoesNotRedraw)
{
    // 30 lines make two pages, of 25 and 5 lines.
    form->ListBox1 = stored(numberedLines(30));
    whileOpen([&] {
        // pagesDrawn counts redraws, so comparing it shows whether a key drew the page again or
        // was ignored.
        const int drawn = form->pagesDrawn;
        key(Qt::Key_PageUp);
        EXPECT_EQ(form->currentPage, 1);
        EXPECT_EQ(form->pagesDrawn, drawn);
        key(Qt::Key_PageDown);
        EXPECT_EQ(form->currentPage, 2);
        EXPECT_EQ(form->pagesDrawn, drawn + 1);
        key(Qt::Key_PageDown);
        EXPECT_EQ(form->currentPage, 2);
        EXPECT_EQ(form->pagesDrawn, drawn + 1);
        EXPECT_EQ(pageNumber(), "2");
        key(Qt::Key_PageUp);
        EXPECT_EQ(form->currentPage, 1);
        EXPECT_EQ(title(), "line 0");
    });
}

TEST_F(HelpTest, HomeAndTheOneButtonGoToPage1)
{
    // 80 lines give four pages, enough to leave page 1 twice.
    form->ListBox1 = stored(numberedLines(80));
    whileOpen([&] {
        key(Qt::Key_PageDown);
        key(Qt::Key_PageDown);
        ASSERT_EQ(form->currentPage, 3);
        key(Qt::Key_Home);
        EXPECT_EQ(form->currentPage, 1);
        EXPECT_EQ(pageNumber(), "1");
        EXPECT_EQ(title(), "line 0");
        // Also on page 1 the page is drawn again.
        const int drawn = form->pagesDrawn;
        // Unlike Page Up on page 1, Home redraws even when the page does not change.
        key(Qt::Key_Home);
        EXPECT_EQ(form->pagesDrawn, drawn + 1);

        key(Qt::Key_PageDown);
        ASSERT_EQ(form->currentPage, 2);
        const QPoint c = form->page1Btn->rect().center();
        // Press and release both go through the window at the button's centre, as a real click
        // would.
        mouse(QTest::MousePress, form->page1Btn, c, Qt::LeftButton);
        mouse(QTest::MouseRelease, form->page1Btn, c, Qt::LeftButton);
        EXPECT_EQ(form->currentPage, 1);
        EXPECT_EQ(title(), "line 0");
        // The button never takes the keyboard: Page Down still turns.
        key(Qt::Key_PageDown);
        // Page Down still turns after the click, so the key reached the window and not the button.
        EXPECT_EQ(form->currentPage, 2);
    });
}

TEST_F(HelpTest, EscClosesWithTheResultOK)
{
    // A dialog's own Esc would cancel; the window takes the key first.
    const int result = whileOpen([&] {
        // Esc closes the window before the check, inside the same modal loop.
        key(Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible());
    });
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(HelpTest, AHeldMouseButtonOnThePageNumberRepeatsEverySecond)
{
    // 200 lines are eight full pages, and like 50 lines they give one page more: nine, enough for
    // every turn below.
    form->ListBox1 = stored(numberedLines(200)); // 9 pages
    whileOpen([&] {
        // The press turns one page at once and starts the timer; each tick, called here directly,
        // turns one more in the button's direction.
        pressPageNumber(Qt::LeftButton);
        EXPECT_EQ(form->currentPage, 2);
        EXPECT_TRUE(form->Timer1.isActive());
        form->Timer1Timer();
        EXPECT_EQ(form->currentPage, 3);
        form->Timer1Timer();
        EXPECT_EQ(form->currentPage, 4);
        EXPECT_EQ(pageNumber(), "4");
        releasePageNumber(Qt::LeftButton);
        EXPECT_FALSE(form->Timer1.isActive());

        // The right button turns backwards, on the press and on each tick.
        pressPageNumber(Qt::RightButton);
        EXPECT_EQ(form->currentPage, 3);
        form->Timer1Timer();
        EXPECT_EQ(form->currentPage, 2);
        releasePageNumber(Qt::RightButton);
        EXPECT_FALSE(form->Timer1.isActive());

        // The middle button turns forwards, like the left.
        pressPageNumber(Qt::MiddleButton);
        EXPECT_EQ(form->currentPage, 3);
        releasePageNumber(Qt::MiddleButton);

        // A quick second click arrives as a double click and turns as well.
        mouse(QTest::MouseDClick, form->pagenrdisplay, pageNumberCentre(), Qt::LeftButton);
        // From page 3 the double click ends on 5: one turn for its first click and one for the
        // double click, and no repeat is left running.
        EXPECT_EQ(form->currentPage, 5);
        EXPECT_FALSE(form->Timer1.isActive());

        // The timer itself drives the repeat.
        pressPageNumber(Qt::LeftButton);
        EXPECT_EQ(form->currentPage, 6);
        // Here the timer's own one-second interval drives the turn, within a five-second wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->currentPage == 7; }, 5000));
        releasePageNumber(Qt::LeftButton);
        EXPECT_FALSE(form->Timer1.isActive());
    });
}

TEST_F(HelpTest, TheRepeatStopsWhenTheReleaseCanNoLongerArrive)
{
    form->ListBox1 = stored(numberedLines(200));
    struct Case {
        const char *name;
        std::function<void()> interrupt;
    };
    QDialog *box = nullptr;
    // Each case takes away the chance of the release reaching the page number while the button is
    // held: another modal window, loss of activation, or the window closing.
    const std::vector<Case> cases = {
        {"a modal window opens", [&] {
             // Only the first case creates box; in the other cases box stays nullptr and the
             // delete does nothing.
             box = new QDialog;
             box->setWindowModality(Qt::ApplicationModal);
             box->show();
         }},
        {"the window loses the focus", [&] { QApplication::setActiveWindow(nullptr); }},
        {"the window closes", [&] { key(Qt::Key_Escape); }},
    };
    for (const Case &c : cases) {
        whileOpen([&] {
            // The window is made active first, so the loss of activation in the second case is a
            // real change.
            form->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(form.get())) << c.name;
            pressPageNumber(Qt::LeftButton);
            ASSERT_TRUE(form->Timer1.isActive()) << c.name;
            c.interrupt();
            EXPECT_FALSE(form->Timer1.isActive()) << c.name;
            delete box;
            box = nullptr;
            // The release is still sent, so the window system no longer counts the button as held.
            releasePageNumber(Qt::LeftButton);
        });
    }

    // A release that went elsewhere: the next tick finds no button held and
    // turns no page.
    releaseAllButtons();
    whileOpen([&] {
        pressPageNumber(Qt::LeftButton);
        // The release reaches another widget only.
        QTest::mouseRelease(form->subtitle, Qt::LeftButton);
        // The release on the subtitle clears the application's record of held buttons while the
        // form's timer keeps running.
        ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
        ASSERT_TRUE(form->Timer1.isActive());
        const int page = form->currentPage;
        // The tick finds no button held: it stops the timer and turns no page.
        form->Timer1Timer();
        EXPECT_FALSE(form->Timer1.isActive());
        EXPECT_EQ(form->currentPage, page);
    });
}

// ---------------------------------------------------------------------------
// Jump targets

TEST_F(HelpTest, AContentsLineLightsUpAndOpensItsPage)
{
    const TParsedText source = readSource(HELP_SOURCE_FILE, parseHelpSource);
    ASSERT_TRUE(source.ok());
    // The first line of the contents that names a page.
    int line = 0;
    int target = 0;
    for (int i = 1; i < kPageLines && !target; ++i) {
        TMarkupCarry carry;
        for (const TDrawStep &s : interpretLine(source.lines[i], mdHelp, 10, 0, markupWidths(), carry))
            if (s.kind == skTarget) {
                line = i;
                target = s.target;
            }
    }
    // A target above 1 makes the jump below land on a page other than the one shown.
    ASSERT_GT(target, 1);
    whileOpen([&] {
        const QImage before = shown();
        // Moving over the line is enough to light it; hoveredLine then holds that line's number.
        mouse(QTest::MouseMove, form->helpbox, lineCentre(line));
        EXPECT_EQ(form->hoveredLine, line);
        const QImage lit = shown();
        // The line's rows get (0, 0, 160) ORed with their inverted pixels:
        // the page background turns dark blue, and only those rows change.
        const QPoint background(780, Thelpform::kLineHeight * line + 2);
        // Worked example: kPage (240, 240, 192) inverted is (15, 15, 63), and ORing (0, 0, 160)
        // turns 63 into 191.
        EXPECT_EQ(hex(lit.pixel(background)), hex(qRgb(15, 15, 191)));
        // x 9 and 790 keep the page colour, so the lit band stops short of both sides of the page.
        EXPECT_EQ(hex(lit.pixel(9, background.y())), hex(kPage));
        EXPECT_EQ(hex(lit.pixel(790, background.y())), hex(kPage));
        // Every row above the line is unchanged.
        EXPECT_EQ(lit.copy(0, 0, 800, Thelpform::kLineHeight * line), before.copy(0, 0, 800, Thelpform::kLineHeight * line));

        // Moving to a line without a target takes the light off again, exactly.
        mouse(QTest::MouseMove, form->helpbox, lineCentre(kPageLines - 1));
        // hoveredLine 0 stands for no lit line.
        EXPECT_EQ(form->hoveredLine, 0);
        // Taking the light off restores the image pixel for pixel.
        EXPECT_EQ(shown(), before);

        mouse(QTest::MouseMove, form->helpbox, lineCentre(line));
        mouse(QTest::MousePress, form->helpbox, lineCentre(line), Qt::LeftButton);
        mouse(QTest::MouseRelease, form->helpbox, lineCentre(line), Qt::LeftButton);
        // The click opens the target page, shows its number and title, and leaves no line lit.
        EXPECT_EQ(form->currentPage, target);
        EXPECT_EQ(pageNumber(), std::to_string(target));
        EXPECT_EQ(title(), source.lines[std::size_t(target - 1) * kPageLines]);
        EXPECT_EQ(form->hoveredLine, 0);
    });
}

TEST_F(HelpTest, OnlyLinesWithAnExistingTargetLightUp)
{
    form->ListBox1 = stored({"title", "`J002to page 2", "no target", "`J009to a page that is not there", "`J000",
                             "`[boxed`[", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                             "", "page 2"});
    whileOpen([&] {
        ASSERT_EQ(form->pageCount, 2);
        const QImage before = shown();
        for (int line : {0, 2, 3, 4, 5, 24}) {
            mouse(QTest::MouseMove, form->helpbox, lineCentre(line));
            EXPECT_EQ(form->hoveredLine, 0) << "line " << line;
        }
        EXPECT_EQ(shown(), before);
        // A click where nothing is lit does nothing.
        mouse(QTest::MousePress, form->helpbox, lineCentre(3), Qt::LeftButton);
        mouse(QTest::MouseRelease, form->helpbox, lineCentre(3), Qt::LeftButton);
        EXPECT_EQ(form->currentPage, 1);
        // Only the left button jumps, and only where it went down.
        mouse(QTest::MouseMove, form->helpbox, lineCentre(1));
        EXPECT_EQ(form->hoveredLine, 1);
        // A right click on the lit line does not jump.
        mouse(QTest::MousePress, form->helpbox, lineCentre(1), Qt::RightButton);
        mouse(QTest::MouseRelease, form->helpbox, lineCentre(1), Qt::RightButton);
        EXPECT_EQ(form->currentPage, 1);
        mouse(QTest::MousePress, form->helpbox, lineCentre(2), Qt::LeftButton);
        mouse(QTest::MouseMove, form->helpbox, lineCentre(1));
        mouse(QTest::MouseRelease, form->helpbox, lineCentre(1), Qt::LeftButton);
        EXPECT_EQ(form->currentPage, 1);
        // Leaving the paint area takes the light off.
        QEvent leave(QEvent::Leave);
        // A Leave event is sent straight to the paint area, as the window system does when the
        // pointer goes away.
        QCoreApplication::sendEvent(form->helpbox, &leave);
        EXPECT_EQ(form->hoveredLine, 0);
        EXPECT_EQ(shown(), before);
    });
}

// ---------------------------------------------------------------------------
// Pixels of a page

TEST_F(HelpTest, APageShowsBevelBackgroundBoxesAndMarkedText)
{
    form->ListBox1 = stored({"pixels", "`[ab`[", "", "`Mab", "x"});
    whileOpen([&] {
        const QImage img = shown();
        ASSERT_EQ(img.size(), QSize(800, 610));
        struct Pixel {
            const char *name;
            int x, y;
            QRgb colour;
        };
        const int w = 800, h = 610;
        // The bevel is three pixels wide, black on the top and left and light on the bottom and
        // right; the top right corner pixel is black while the one below it is already light.
        const std::vector<Pixel> pixels = {
            {"bevel top left", 0, 0, kBlack},
            {"bevel top right", w - 1, 0, kBlack},
            {"bevel left", 2, 300, kBlack},
            {"bevel top", 400, 2, kBlack},
            {"bevel bottom left", 0, h - 1, kLight},
            {"bevel bottom", 400, h - 3, kLight},
            {"bevel right", w - 3, 300, kLight},
            {"bevel right below its top", w - 1, 1, kLight},
            {"inside the bevel", 3, 300, kPage},
            {"background", 400, 300, kPage},
            {"background low right", w - 4, h - 4, kPage},
            // Line 1 (y = 24): bar at x = 10 from y - 5 to y + 25, 2 pixels wide.
            {"box bar", 9, 35, kBoxLine},
            {"box bar, second column", 10, 35, kBoxLine},
            {"beside the box bar", 12, 35, kPage},
            {"box top line", 13, 19, kBoxLine},
            {"box top line, upper row", 13, 18, kBoxLine},
            {"above the box top line", 13, 17, kPage},
            {"box bottom line", 13, 49, kBoxLine},
            {"below the box bottom line", 13, 50, kPage},
            {"box corner", 9, 18, kBoxLine},
            // Line 3 (y = 72): marked text on grey from its first pixel row.
            {"marked background", 10, 72, kMarked},
            {"before the marked text", 8, 76, kPage},
        };
        for (const Pixel &p : pixels)
            EXPECT_EQ(hex(img.pixel(p.x, p.y)), hex(p.colour)) << p.name << " at " << p.x << "," << p.y;
        // The box closes after the b, and its lines end there too.
        const int end = 15 + markupCharWidth('a', {}) + markupCharWidth('b', {});
        EXPECT_EQ(hex(img.pixel(end, 35)), hex(kBoxLine));
        EXPECT_EQ(hex(img.pixel(end, 19)), hex(kBoxLine));
        EXPECT_EQ(hex(img.pixel(end + 2, 19)), hex(kPage));
        // The marking ends with the line: line 4 is not grey.
        EXPECT_EQ(hex(img.pixel(10, 96)), hex(kPage));
    });
}

// ---------------------------------------------------------------------------
// Bad text

TEST_F(HelpTest, BadTextNeitherCrashesNorReportsAFault)
{
    // The bad lines: 400 letters, far over the 255-character limit; control characters with a zero
    // byte, kept because the string is built with its length of 10; 300 backticks before a T; and
    // fifteen box marks in a row.
    std::vector<std::string> lines = {"title", std::string(400, 'W'), std::string("\x01\x02\x00\x13 ctrl", 10),
                                      std::string(300, '`') + "T", "`[`[`[`[`[`[`[`[`[`[`[`[`[`[`["};
    // Each of these is 255 W's followed by a backtick as the 256th character, just past the limit.
    for (int i = 0; i < 40; ++i)
        lines.push_back(std::string(255, 'W') + std::string(1, '`'));
    // 7000 lines would be 281 pages; the viewer shows 255.
    std::vector<std::string> many = numberedLines(7000);
    // The list is the 45 bad lines followed by the 7000 numbered ones, far more than 255 pages
    // hold.
    form->ListBox1 = stored(lines) + stored(many);
    // Stored characters below 20 come out as some text, too.
    form->ListBox1[3] = QString::fromLatin1(QByteArray("\x01\x02\x03\x04\x05\x06\x07", 7));
    whileOpen([&] {
        // The page count stops at 255 however many lines there are.
        EXPECT_EQ(form->pageCount, 255);
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_PageDown);
        QTest::qWait(20);
        // Drawing the first pages of bad text leaves the handler guard without a single failure.
        EXPECT_EQ(form->guard().failures(), 0);
        // Setting currentPage directly skips 253 turns; two Page Downs then stop at the last page,
        // 255.
        form->currentPage = 254;
        key(Qt::Key_PageDown);
        key(Qt::Key_PageDown);
        EXPECT_EQ(form->currentPage, 255);
        EXPECT_EQ(title(), "line " + std::to_string(254 * kPageLines - int(lines.size())));
    });
}

// ---------------------------------------------------------------------------
// The program's own help text

TEST(HelpText, StoredTextUnscramblesToTheReadableSource)
{
    const TParsedText help = readSource(HELP_SOURCE_FILE, parseHelpSource);
    ASSERT_TRUE(help.ok());
    ASSERT_EQ(helpStoredText.count, int(help.lines.size()));
    for (int i = 0; i < helpStoredText.count; ++i) {
        const std::string storedLine = helpStoredText.lines[i];
        // Each plain byte is stored as two characters.
        EXPECT_EQ(storedLine.size(), 2 * help.lines[i].size()) << "help line " << i;
        for (const char c : storedLine)
            ASSERT_GE(static_cast<unsigned char>(c), kStoredCodeBase) << "help line " << i;
        EXPECT_EQ(UnscrambleBytes(storedLine), help.lines[i]) << "help line " << i;
        if (!help.lines[i].empty()) {
            // The first half of the stored line must differ from the plain text, so no line is
            // stored readable.
            EXPECT_NE(storedLine.substr(0, help.lines[i].size()), help.lines[i]) << "help line " << i << " is plain";
        }
    }
    const TParsedText info = readSource(INFO_SOURCE_FILE, parseInfoSource);
    ASSERT_TRUE(info.ok());
    ASSERT_EQ(infoStoredText.count, int(info.lines.size()));
    for (int i = 0; i < infoStoredText.count; ++i)
        EXPECT_EQ(UnscrambleBytes(infoStoredText.lines[i]), info.lines[i]) << "info line " << i;

    // The windows hold these texts from the start.
    Thelpform h;
    // The windows are filled when built, before any opening, so ListBox1 already holds every help
    // and info line.
    ASSERT_EQ(h.ListBox1.size(), help.lines.size());
    EXPECT_EQ(UnscrambleLine(h.ListBox1[1]).toStdString(), help.lines[1]);
    Tinfoform inf;
    ASSERT_EQ(inf.ListBox1.size(), info.lines.size());
    EXPECT_EQ(UnscrambleLine(inf.ListBox1[0]).toStdString(), info.lines[0]);
}

TEST(HelpText, EveryLineFitsItsField)
{
    const TParsedText help = readSource(HELP_SOURCE_FILE, parseHelpSource);
    ASSERT_TRUE(help.ok());
    Thelpform form;
    // The title field, inside its sunken frame and indent.
    const QFontMetrics titleMetrics(form.subtitle->font());
    // The room for a title is the label's contents rect less its indent on both sides.
    const int titleRoom = form.subtitle->contentsRect().width() - 2 * form.subtitle->indent();
    // The body: the paint area inside a margin as wide as the one on the left.
    const int right = form.helpbox->width() - Thelpform::kBodyX;
    for (std::size_t i = 0; i < help.lines.size(); ++i) {
        const std::string &line = help.lines[i];
        // Each page's first line is its title and is measured in the title label's font instead.
        if (i % kPageLines == 0) {
            EXPECT_LE(titleMetrics.horizontalAdvance(QString::fromLatin1(line)), titleRoom) << "title " << line;
            continue;
        }
        TMarkupCarry carry;
        int reach = 0;
        // A text step reaches its x plus the widths of its characters and a frame its x2; tab
        // steps are left out of the reach.
        for (const TDrawStep &s : interpretLine(line, mdHelp, Thelpform::kBodyX, 0, markupWidths(), carry)) {
            int end = s.x;
            if (s.kind == skText)
                for (const char c : s.text)
                    end += markupCharWidth(static_cast<unsigned char>(c), s.font);
            if (s.kind == skLines)
                end = s.x2;
            if (s.kind != skTab)
                reach = std::max(reach, end);
        }
        // The failure names the page counting from 1 and the line within it counting from 0.
        EXPECT_LE(reach, right) << "page " << i / kPageLines + 1 << " line " << i % kPageLines << ": " << line;
    }
}

// A box's top line runs 5 pixels above its text, through the lower rows of the
// line above: that line must be empty or boxed itself (a row of a table).
TEST(HelpText, BoxedLinesDoNotCutTheTextAbove)
{
    const TParsedText help = readSource(HELP_SOURCE_FILE, parseHelpSource);
    ASSERT_TRUE(help.ok());
    auto steps = [](const std::string &line) {
        TMarkupCarry carry;
        return interpretLine(line, mdHelp, Thelpform::kBodyX, 0, markupWidths(), carry);
    };
    auto has = [](const std::vector<TDrawStep> &s, TStepKind kind) {
        return std::any_of(s.begin(), s.end(), [&](const TDrawStep &d) { return d.kind == kind; });
    };
    for (std::size_t i = 2; i < help.lines.size(); ++i) {
        if (i % kPageLines < 2 || !has(steps(help.lines[i]), skBar))
            continue;
        const std::vector<TDrawStep> above = steps(help.lines[i - 1]);
        // The line above passes when it draws no text or holds a box itself.
        EXPECT_TRUE(!has(above, skText) || has(above, skBar))
            << "page " << i / kPageLines + 1 << " line " << i % kPageLines << ": " << help.lines[i];
    }
}

TEST(HelpText, ContentsLinesOpenThePagesTheyName)
{
    const TParsedText help = readSource(HELP_SOURCE_FILE, parseHelpSource);
    ASSERT_TRUE(help.ok());
    const int pages = pagesOfLines(int(help.lines.size()));
    std::set<int> listed;
    for (int i = 1; i < kPageLines; ++i) {
        TMarkupCarry carry;
        int target = 0;
        std::string text;
        // Text steps are joined with nothing between them, so a tab after "Page 3" leaves "Page 3"
        // directly followed by the name.
        for (const TDrawStep &s : interpretLine(help.lines[i], mdHelp, 10, 0, markupWidths(), carry)) {
            if (s.kind == skTarget)
                target = s.target;
            if (s.kind == skText)
                text += s.text;
        }
        if (!target)
            continue;
        listed.insert(target);
        // "Page N" and the title of page N, which starts with its number.
        const std::string title = help.lines[std::size_t(target - 1) * kPageLines];
        const std::string number = std::to_string(target);
        // Worked example: for target 3, the text "Page 3Setup" matches the title "3  Setup": "Page
        // 3" is checked, the title must start with "3" and two spaces, and both remainders must
        // read "Setup".
        EXPECT_EQ(text.substr(0, 5 + number.size()), "Page " + number) << "contents line " << i;
        ASSERT_EQ(title.substr(0, number.size() + 2), number + "  ") << "title of page " << target;
        EXPECT_EQ(text.substr(5 + number.size()), title.substr(number.size() + 2)) << "contents line " << i;
    }
    // Every page but the contents is listed.
    for (int p = 2; p < pages; ++p)
        EXPECT_TRUE(listed.count(p)) << "page " << p << " is not in the contents";
}

// ---------------------------------------------------------------------------
// The info window

namespace {

class InfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // infoform is pointed at the fresh window, the global the info command opens.
        form = std::make_unique<Tinfoform>();
        infoform = form.get();
    }
    void TearDown() override
    {
        // The global is cleared before the window is destroyed.
        infoform = nullptr;
        form.reset();
    }

    int whileOpen(const std::function<void()> &steps) { return runModal(form.get(), openInfoWindow, steps); }

    // The window as it paints its text.
    QImage paint(const std::vector<std::string> &lines)
    {
        // The window paints whatever ListBox1 holds; grab() renders it without the window being
        // shown.
        form->ListBox1 = stored(lines);
        return form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<Tinfoform> form;
};

// Rows of `img` that hold any pixel other than the face colour.
std::vector<int> inkedRows(const QImage &img)
{
    // Each row holding a pixel off the face colour, listed once.
    std::vector<int> rows;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != kLight) {
                rows.push_back(y);
                break;
            }
    return rows;
}

// The ink's height between columns x0 and x1, from the top to the bottom inked row, gaps included.
int inkHeight(const QImage &img, int x0, int x1)
{
    int top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = x0; x < x1; ++x)
            if (img.pixel(x, y) != kLight) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom - top + 1;
}

} // namespace

TEST_F(InfoTest, WindowIsLaidOutAsDesigned)
{
    EXPECT_EQ(form->windowTitle(), "Info");
    EXPECT_EQ(form->size(), QSize(611, 442));
    EXPECT_TRUE(form->isModal());
    EXPECT_FALSE(form->isVisible());
    // With a single empty line the middle of the window is plain face colour.
    const QImage blank = paint({""});
    EXPECT_EQ(hex(blank.pixel(300, 200)), hex(kLight));
}

TEST_F(InfoTest, LineIIsDrawnAt25IPlus20)
{
    // cell is the default font's line height; line i's ink must fall between its y and y + cell.
    const int cell = QFontMetrics(markupQFont({})).height();
    for (int i : {0, 1, 10}) {
        std::vector<std::string> lines(i + 1);
        lines[i] = "HHH";
        const std::vector<int> rows = inkedRows(paint(lines));
        ASSERT_FALSE(rows.empty()) << "line " << i;
        const int y = 25 * i + 20;
        EXPECT_GE(rows.front(), y) << "line " << i;
        EXPECT_LT(rows.back(), y + cell) << "line " << i;
    }
    // The text starts 20 pixels from the left.
    const QImage img = paint({"H"});
    int left = img.width();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != kLight)
                left = std::min(left, x);
    // The first ink lies 20 to 23 pixels in, allowing for the glyph's own left edge.
    EXPECT_GE(left, 20);
    EXPECT_LE(left, 23);
}

TEST_F(InfoTest, LargeTextInMidLineEndsWithTheLine)
{
    const int small = QFontMetrics(markupQFont({})).horizontalAdvance('H');
    const QImage img = paint({"H`LH", "H"});
    const int h1 = inkHeight(img.copy(0, 0, 611, 44), 20, 20 + small);
    const int h2 = inkHeight(img.copy(0, 0, 611, 44), 20 + small, 20 + small + 40);
    EXPECT_GT(h2, h1 + 3);
    // The next line is back at height 20, at y = 45 (left of where the large
    // letter above reaches down).
    const QImage next = img.copy(0, 45, 20 + small, 40);
    // The next line's H has the default height again, so the large font ended with its line.
    EXPECT_EQ(inkHeight(next, 20, 20 + small), h1);
    EXPECT_EQ(paint({"", "H"}).copy(0, 45, 20 + small, 40), next);
}

TEST_F(InfoTest, AnEscapeEndingALineMakesTheNextLinesFirstCharacterACommand)
{
    const QImage carried = paint({"H`", "LH", "H"});
    const QImage written = paint({"H", "`LH", "H"});
    EXPECT_EQ(carried, written);
    // Without the escape, L is painted as a letter and the image differs.
    EXPECT_NE(paint({"H", "LH", "H"}), written);
}

TEST_F(InfoTest, ShowsTheProgramsInfoTextAndEscCloses)
{
    const TParsedText info = readSource(INFO_SOURCE_FILE, parseInfoSource);
    ASSERT_TRUE(info.ok());
    const int result = whileOpen([&] {
        // More than 100 inked rows is taken as the text having been drawn.
        EXPECT_GT(inkedRows(form->grab().toImage().convertToFormat(QImage::Format_RGB32)).size(), 100u);
        QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The text mentions the version the window's caption shows.
    bool version = false;
    for (const std::string &line : info.lines)
        version = version || line.find("version 1.1") != std::string::npos;
    EXPECT_TRUE(version);
}

TEST_F(InfoTest, EveryLineFitsTheWindow)
{
    const TParsedText info = readSource(INFO_SOURCE_FILE, parseInfoSource);
    ASSERT_TRUE(info.ok());
    // The last line starts at kFirstLineY + kLineHeight * (n - 1) and needs one font height below
    // it within the client height.
    EXPECT_LE(Tinfoform::kFirstLineY + Tinfoform::kLineHeight * int(info.lines.size() - 1) +
                  QFontMetrics(markupQFont({})).height(),
              Tinfoform::kClientHeight);
    // A single carry runs through all lines, since an info line's closing escape carries over to
    // the next.
    TMarkupCarry carry;
    for (const std::string &line : info.lines) {
        int reach = 0;
        for (const TDrawStep &s : interpretLine(line, mdInfo, Tinfoform::kTextX, 0, markupWidths(), carry)) {
            int end = s.x;
            // Info mode makes no tab or frame steps, so each step reaches its x plus its
            // characters' widths.
            for (const char c : s.text)
                end += markupCharWidth(static_cast<unsigned char>(c), s.font);
            reach = std::max(reach, end);
        }
        EXPECT_LE(reach, Tinfoform::kClientWidth - Tinfoform::kTextX) << line;
    }
}

// ---------------------------------------------------------------------------
// Failures of the windows' handlers

TEST(HandlerGuard, AFailureIsShownOncePerOpening)
{
    TAnsweringDialogs answers;
    TDialogsScope scope(&answers);
    QObject context;
    THandlerGuard guard;
    int ran = 0;
    // Each function calls rt::rangeError; run returns false every time and the guard counts each
    // failure.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(guard.run(&context, [&] {
            ++ran;
            rt::rangeError();
        }));
    // A function that finishes returns true and adds nothing to the count.
    EXPECT_TRUE(guard.run(&context, [&] { ++ran; }));
    // Events are processed before the check; five failures have shown a single error box.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 6);
    EXPECT_EQ(guard.failures(), 5);
    EXPECT_EQ(answers.errorTexts, QStringList{"Range check error"});

    // rearm clears the count and lets the next failure show its box again.
    guard.rearm();
    EXPECT_EQ(guard.failures(), 0);
    guard.run(&context, [] { rt::intOverflow(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.errorTexts, (QStringList{"Range check error", "Integer overflow"}));
}

// ---------------------------------------------------------------------------
// The main window's commands

class CommandTest : public formtest::FormTest {};

namespace {
// Runs `check` and presses Esc as soon as `w` shows.
void escWhenShown(QWidget *w, const std::function<void()> &check)
{
    // The command runs the window's modal loop itself, so a 10 ms poll waits for it to show; the
    // timer is parented to w and deleted once it has fired.
    auto *t = new QTimer(w);
    t->setInterval(10);
    // The lambda runs after escWhenShown returns, so it takes w, t and a copy of check by value.
    QObject::connect(t, &QTimer::timeout, w, [w, t, check] {
        if (!w->isVisible())
            return;
        t->stop();
        t->deleteLater();
        check();
        QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
    });
    t->start();
}
} // namespace

TEST_F(CommandTest, HelpAndInfoCommandsOpenTheirWindows)
{
    // Both windows are children of the main form, and the globals point at them so the commands
    // open these objects; they are cleared before the windows go out of scope.
    Thelpform help(form.get());
    Tinfoform info(form.get());
    helpform = &help;
    infoform = &info;
    bool helpShown = false;
    // Checked while open: the window starts on page 1 with a non-empty title from the program's
    // text.
    escWhenShown(&help, [&] { helpShown = help.currentPage == 1 && !help.subtitle->text().isEmpty(); });
    clickCommand(mcHelp);
    EXPECT_TRUE(helpShown);
    EXPECT_FALSE(help.isVisible());

    bool infoShown = false;
    escWhenShown(&info, [&] { infoShown = true; });
    clickCommand(mcInfo);
    EXPECT_TRUE(infoShown);
    EXPECT_FALSE(info.isVisible());
    helpform = nullptr;
    infoform = nullptr;
}
