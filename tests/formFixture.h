// The main window as a test fixture: a fresh TForm1 per test, shown on the
// offscreen platform, with a fake clock for its start-up calibration and
// answering dialogs. Mouse events go through the window system's path
// (QWindow), so Qt's routing is real: the widget under the pointer gets the
// moves, and the widget that got a press keeps the mouse until the release.
#pragma once

#include "Unit1.h"
#include "answeringDialogs.h"
#include "clockUnit.h"
#include "paintBox.h"
#include "paramUnit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace formtest {

// The calibration looks at the tick count again and again; each look is one
// millisecond later. The counter reads 0 at the start of the 400 ms and
// 957 680 000 at their end: a 2394.2 MHz machine, ready at once.
struct FakeClock {
    static inline std::uint32_t ticks = 0;
    static inline int reads = 0;
    static inline std::uint64_t cyclesIn400ms = 957'680'000;
    static std::uint32_t tick() { return ticks++; }
    static void cycles(TCycleCount &c)
    {
        const std::uint64_t v = (reads++ % 2 == 0) ? 0 : cyclesIn400ms;
        for (int i = 0; i < 8; ++i)
            c[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
};

inline std::string str(const QString &s) { return s.toStdString(); }

// A whole file, or nothing when it cannot be read.
inline QByteArray readAll(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Lowers the limit on the size of the files this process writes (never
// raises it) for the life of the scope. The program's application class has
// made a write beyond the limit fail instead of ending the process.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = std::min(bytes, m_saved.rlim_cur);
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~TFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    rlimit m_saved{};
};
inline std::string hex(QRgb c) { return QColor(c).name().toStdString(); }
inline std::string text(const QLabel *l) { return l->text().toStdString(); }
inline QColor textColour(const QLabel *l) { return l->palette().color(QPalette::WindowText); }

// The unit-level state that outlives a window, back to its start values; a new
// window sets the workspace itself (resetAll).
inline void resetUnitState()
{
    mainCmd = mcNone;
    overlapValid = false;
    mouseAction = 0;
    mouseX = mouseY = 0;
    dragState = 0;
    selCorner = 0;
    cursorRect = {0, 0, 10, 10};
    lastMsg.clear();
    lastMsgKind = mkInfo;
}

struct Corner {
    const char *x, *y;
};
using Corners = std::vector<Corner>;

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeClock::ticks = 0;
        FakeClock::reads = 0;
        m_clock = setClockSources({FakeClock::tick, FakeClock::cycles});
        resetUnitState();
        form = std::make_unique<TForm1>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The pointer enters the window at its top-left corner, as a window
        // system tells it; from then on moves between its controls raise
        // their enter and leave events.
        QEnterEvent enter(QPointF(0, 0), QPointF(0, 0), form->mapToGlobal(QPointF(0, 0)));
        QCoreApplication::sendEvent(form->windowHandle(), &enter);
        settle();
    }

    void TearDown() override
    {
        releaseButtons();
        form.reset();
        setClockSources(m_clock);
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Mouse events at `pos` in `w`'s coordinates, delivered to the window.
    void mouse(QTest::MouseAction action, QWidget *w, QPoint pos, Qt::MouseButton button = Qt::NoButton,
               Qt::KeyboardModifiers mods = {})
    {
        QWindow *window = form->windowHandle();
        QTest::mouseEvent(action, window, button, mods, w->mapTo(form.get(), pos));
        if (action == QTest::MousePress)
            m_held |= button;
        if (action == QTest::MouseRelease)
            m_held &= ~Qt::MouseButtons(button);
    }
    void move(QWidget *w, QPoint pos, Qt::KeyboardModifiers mods = {}) { mouse(QTest::MouseMove, w, pos, Qt::NoButton, mods); }
    void press(QWidget *w, QPoint pos) { mouse(QTest::MousePress, w, pos, Qt::LeftButton); }
    void release(QWidget *w, QPoint pos) { mouse(QTest::MouseRelease, w, pos, Qt::LeftButton); }

    // Pointer actions in window coordinates, each followed by the events they post.
    void moveTo(QPoint p)
    {
        move(form.get(), p);
        settle();
    }
    void park() { moveTo({600, 715}); } // on the window, away from every control
    void clickAt(QPoint p)
    {
        moveTo(p);
        press(form.get(), p);
        release(form.get(), p);
        settle();
    }
    void click(QWidget *w) { clickAt(w->mapTo(form.get(), w->rect().center())); }

    // The plot.
    void movePlot(int x, int y, Qt::KeyboardModifiers mods = {}) { move(form->PaintBox1, {x, y}, mods); }
    void pressPlot(int x, int y) { press(form->PaintBox1, {x, y}); }
    void releasePlot(int x, int y) { release(form->PaintBox1, {x, y}); }
    QImage shown() const { return form->PaintBox1->shownImage(); }

    // A button of a button array: its middle, in the array's coordinates.
    QPoint centreOf(TKorArrayBtn *array, int BtnNr)
    {
        TBtnRect r;
        array->GetBtnRect(BtnNr, r);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // A command of the grid, by a real click in its middle.
    void clickCommand(int BtnNr)
    {
        const QPoint p = centreOf(form->mainbtn, BtnNr);
        move(form->mainbtn, p + QPoint(1, 0));
        move(form->mainbtn, p);
        press(form->mainbtn, p);
        release(form->mainbtn, p);
    }
    QPoint commandButton(int n) { return form->mainbtn->mapTo(form.get(), centreOf(form->mainbtn, n)); }
    void command(int n) { clickAt(commandButton(n)); }

    // A user's pick of a corner count: the list gets the focus and the arrow
    // keys step to the wanted item.
    void pickCount(QComboBox *box, int count)
    {
        box->setFocus(Qt::TabFocusReason);
        settle();
        const int target = count - 3;
        while (box->currentIndex() < target)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > target)
            QTest::keyClick(box, Qt::Key_Up);
        settle();
    }

    void typeInto(int field, const QString &text)
    {
        QLineEdit *e = form->coordEdits[field];
        click(e);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }

    // Shapes polygon A or B through the editor: corner count, typed corners, "OK".
    void enterPolygon(bool a, const Corners &corners)
    {
        pickCount(a ? form->AanglesSelect : form->Banglesselect, static_cast<int>(corners.size()));
        click(a ? form->AtextBtn : form->BtextBtn);
        for (std::size_t k = 0; k < corners.size(); ++k) {
            typeInto(static_cast<int>(2 * k + 1), corners[k].x);
            typeInto(static_cast<int>(2 * k + 2), corners[k].y);
        }
        click(form->EditOKBtn);
    }

    std::vector<std::string> editorTexts() const
    {
        std::vector<std::string> out;
        for (int i = 1; i <= 24; ++i)
            if (!form->coordEdits[i]->isHidden())
                out.push_back(str(form->coordEdits[i]->text()));
        return out;
    }

    TAnsweringDialogs answers;
    TDialogsScope dialogsScope{&answers};
    std::unique_ptr<TForm1> form;

private:
    void releaseButtons()
    {
        if (form && m_held != Qt::NoButton)
            for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
                if (m_held & b)
                    mouse(QTest::MouseRelease, form.get(), {0, 0}, b);
    }

    TClockSources m_clock{};
    Qt::MouseButtons m_held;
};

} // namespace formtest
