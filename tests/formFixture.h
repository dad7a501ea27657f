// The main window as a test fixture: a fresh TForm1 per test, shown on the
// offscreen platform, with a fast fake clock for its start-up calibration and
// answering dialogs. Mouse events go through the window system's path
// (QWindow), so Qt's routing is real: the widget under the pointer gets the
// moves, and the widget that got a press keeps the mouse until the release.
#pragma once

#include "Unit1.h"
#include "clockUnit.h"
#include "dialogs.h"
#include "paintBox.h"
#include "paramUnit.h"

#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace formtest {

inline std::uint32_t fakeTicks()
{
    static std::uint32_t t = 0;
    return ++t;
}

inline void fakeCycles(TCycleCount &c)
{
    static std::uint64_t n = 0;
    n += 1000;
    for (int i = 0; i < 8; ++i)
        c[i] = static_cast<std::uint8_t>(n >> (8 * i));
}

inline std::string hex(QRgb c) { return QColor(c).name().toStdString(); }
inline std::string text(const QLabel *l) { return l->text().toStdString(); }
inline QColor textColour(const QLabel *l) { return l->palette().color(QPalette::WindowText); }

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_clock = setClockSources({fakeTicks, fakeCycles});
        // Unit-level state that outlives a window.
        mainCmd = 12;
        overlapValid = false;
        mouseAction = 0;
        mouseX = mouseY = 0;
        dragState = 0;
        selCorner = 0;
        cursorRect = {0, 0, 10, 10};
        lastMsg.clear();
        lastMsgKind = mkInfo;
        form = std::make_unique<TForm1>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The pointer enters the window at its top-left corner, as a window
        // system tells it; from then on moves between its controls raise
        // their enter and leave events.
        QEnterEvent enter(QPointF(0, 0), QPointF(0, 0), form->mapToGlobal(QPointF(0, 0)));
        QCoreApplication::sendEvent(form->windowHandle(), &enter);
    }

    void TearDown() override
    {
        releaseButtons();
        form.reset();
        setClockSources(m_clock);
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

    // The plot.
    void movePlot(int x, int y, Qt::KeyboardModifiers mods = {}) { move(form->PaintBox1, {x, y}, mods); }
    void pressPlot(int x, int y) { press(form->PaintBox1, {x, y}); }
    void releasePlot(int x, int y) { release(form->PaintBox1, {x, y}); }
    QImage shown() const { return form->PaintBox1->shownImage(); }

    // A button of a button array, by a real click in its middle.
    QPoint centreOf(TKorArrayBtn *array, int BtnNr)
    {
        TBtnRect r;
        array->GetBtnRect(BtnNr, r);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void clickCommand(int BtnNr)
    {
        const QPoint p = centreOf(form->mainbtn, BtnNr);
        move(form->mainbtn, p + QPoint(1, 0));
        move(form->mainbtn, p);
        press(form->mainbtn, p);
        release(form->mainbtn, p);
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
