// Window benchmark, offscreen:
// - redrawPlot per call against its floor, one copy of the 801 x 501 plot
//   bitmap (the blit that shows it, and a plain deep copy), in the same run;
// - the time from process start to the shown main window, with the real
//   400 ms clock calibration, measured before anything else runs.
#include "Unit1.h"
#include "application.h"
#include "clockUnit.h"
#include "paramUnit.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>

#include "tableReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Milliseconds since this process started, from the kernel's start time (in
// clock ticks since boot, so 1/100 s resolution on most systems).
double msSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // Field 22 (starttime) counts from after the command name's closing parenthesis.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long start = 0;
    for (int i = 3; i <= 22; ++i) {
        rest >> field;
        if (i == 22)
            start = std::stoull(field);
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - start * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TForm1 *form = nullptr;

void redrawStart(benchmark::State &state)
{
    form->AanglesSelect->setCurrentIndex(0);
    form->Banglesselect->setCurrentIndex(0);
    makeRegularA();
    makeRegularB();
    for (auto _ : state) {
        redrawPlot();
        benchmark::DoNotOptimize(plotBitmap.constBits());
    }
}

void redraw12(benchmark::State &state)
{
    form->AanglesSelect->setCurrentIndex(9);
    form->Banglesselect->setCurrentIndex(9);
    makeRegularA();
    makeRegularB();
    for (auto _ : state) {
        redrawPlot();
        benchmark::DoNotOptimize(plotBitmap.constBits());
    }
}

void blitCopy(benchmark::State &state)
{
    QImage target(plotBitmap.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&target);
        p.drawImage(0, 0, plotBitmap);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void deepCopy(benchmark::State &state)
{
    for (auto _ : state) {
        QImage c = plotBitmap.copy();
        benchmark::DoNotOptimize(c.constBits());
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    // Start-up as the program does it: application, window (with the real
    // clock calibration), shown.
    QElapsedTimer inProcess;
    inProcess.start();
    TApplication app(argc, argv);
    const double appMs = inProcess.nsecsElapsed() / 1e6;
    auto window = std::make_unique<TForm1>();
    const double createdMs = inProcess.nsecsElapsed() / 1e6;
    window->show();
    const bool exposed = QTest::qWaitForWindowExposed(window.get());
    const double shownMs = inProcess.nsecsElapsed() / 1e6;
    const double fromProcessStart = msSinceProcessStart();
    form = window.get();

    QElapsedTimer calibration;
    calibration.start();
    CalibrateClock();
    const double calibrationMs = calibration.nsecsElapsed() / 1e6;

    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("redrawPlot/start triangles", redrawStart);
    benchmark::RegisterBenchmark("redrawPlot/two 12-gons", redraw12);
    benchmark::RegisterBenchmark("copy/blit of the plot bitmap", blitCopy);
    benchmark::RegisterBenchmark("copy/QImage::copy", deepCopy);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto ns = [&](const char *name) {
        const auto it = reporter.nsPerIteration.find(name);
        return it == reporter.nsPerIteration.end() ? NAN : it->second;
    };
    const double floorNs = ns("copy/blit of the plot bitmap");
    std::printf("\nPlot redraw against one copy of the 801 x 501 bitmap, measured in this run:\n\n");
    std::printf("%-32s %10s %10s\n", "operation", "us", "x copy");
    for (const char *name : {"redrawPlot/start triangles", "redrawPlot/two 12-gons", "copy/blit of the plot bitmap",
                             "copy/QImage::copy"})
        std::printf("%-32s %10.1f %10.2f\n", name, ns(name) / 1000, ns(name) / floorNs);
    std::printf("goal: redrawPlot within 5 x the copy\n");

    std::printf("\nStart-up to the shown window (offscreen%s):\n", exposed ? "" : ", NOT exposed");
    std::printf("  application created            %8.1f ms\n", appMs);
    std::printf("  main window created            %8.1f ms (its start-up includes the calibration)\n", createdMs);
    std::printf("  window shown and exposed       %8.1f ms\n", shownMs);
    std::printf("  from process start to shown    %8.1f ms (kernel start time, 10 ms steps)\n", fromProcessStart);
    std::printf("  one clock calibration alone    %8.1f ms\n", calibrationMs);
    std::printf("  shown minus calibration        %8.1f ms (goal: within 300 ms)\n", fromProcessStart - calibrationMs);
    benchmark::Shutdown();
    return 0;
}
