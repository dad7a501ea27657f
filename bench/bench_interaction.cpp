// Interaction benchmark: the time of one drag step on the real main window,
// from the mouse move event to the plot shown on the paint box, against its
// parts measured in the same run: the full redraw of the plot, the paint
// box's repaint alone, and a hover step (cursor mark and highlight, no
// redraw). Ends with a table of ns per step and each one's time as a multiple
// of the redraw's.
//
// Each drag step alternates between two raster positions 10 pixels apart, so
// every step moves the corner (or the polygon) and redraws the whole plot.
// "Shown" is a synchronous repaint of the whole paint box after the event, so
// the hover step's time is an upper bound: on screen only the marks' small
// rectangles are repainted.
// Runs on whatever platform QT_QPA_PLATFORM names (`make bench`: offscreen).

#include "Unit1.h"
#include "paintBox.h"
#include "paramUnit.h"

#include "tableReporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

TForm1 *form = nullptr;

// Corner 2 of A and of B in the start view, at their snapped hover positions.
const QPoint kCornerA2(450, 340);
const QPoint kCornerB2(690, 340);

void sendMouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(pos), QPointF(form->PaintBox1->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(form->PaintBox1, &e);
}

void moveTo(QPoint pos, Qt::MouseButtons held = Qt::NoButton) { sendMouse(QEvent::MouseMove, pos, Qt::NoButton, held); }

// Start view, the mode set, the pointer on the corner, pressed, moved once:
// from here on every move drags.
void startDrag(TMainCmd mode, QPoint corner)
{
    resetAll();
    mainCmd = mode;
    moveTo(corner);
    sendMouse(QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    moveTo(corner + QPoint(10, 0), Qt::LeftButton);
}

void endDrag(QPoint at)
{
    sendMouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    mainCmd = mcNone;
    resetAll();
}

void dragSteps(benchmark::State &state, TMainCmd mode, QPoint corner)
{
    startDrag(mode, corner);
    const QPoint a = corner + QPoint(20, -20), b = corner + QPoint(30, -20);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        moveTo(flip ? a : b, Qt::LeftButton);
        form->PaintBox1->repaint();
    }
    if (dragState != 3)
        state.SkipWithError("the drag did not run");
    endDrag(b);
}

void BM_DragStepModifyA(benchmark::State &state) { dragSteps(state, mcModifyA, kCornerA2); }
void BM_DragStepShiftB(benchmark::State &state) { dragSteps(state, mcShiftB, kCornerB2); }

void BM_HoverStep(benchmark::State &state)
{
    resetAll();
    mainCmd = mcModifyA;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        moveTo(flip ? kCornerA2 : kCornerA2 + QPoint(20, 0)); // on and off the corner
        form->PaintBox1->repaint();
    }
    mainCmd = mcNone;
}

void BM_RedrawAndShow(benchmark::State &state)
{
    resetAll();
    for (auto _ : state) {
        redrawPlot();
        form->PaintBox1->repaint();
    }
}

void BM_RepaintOnly(benchmark::State &state)
{
    resetAll();
    for (auto _ : state)
        form->PaintBox1->repaint();
}

void printTable(const TableReporter &rep)
{
    std::printf("\nOne step, mouse move to plot shown, measured in this run (%s platform):\n\n",
                qPrintable(QGuiApplication::platformName()));
    rep.printRatios({{"BM_DragStepModifyA", "drag step, Modify-A"},
                     {"BM_DragStepShiftB", "drag step, Shift-B"},
                     {"BM_HoverStep", "hover step"},
                     {"BM_RedrawAndShow", "redrawPlot + repaint"},
                     {"BM_RepaintOnly", "repaint only"}},
                    "BM_RedrawAndShow", "step", "x redraw");
}

} // namespace

BENCHMARK(BM_DragStepModifyA);
BENCHMARK(BM_DragStepShiftB);
BENCHMARK(BM_HoverStep);
BENCHMARK(BM_RedrawAndShow);
BENCHMARK(BM_RepaintOnly);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TForm1 window;
    window.show();
    QCoreApplication::processEvents();
    form = &window;

    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTable(reporter);
    benchmark::Shutdown();
    form = nullptr;
    return 0;
}
