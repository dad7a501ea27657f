// Print benchmark: the time of one whole printed report, from the command to
// the PDF file closed, on the program's printer (high resolution: an A4 page of
// 1200 dpi) with the print dialog answered at once. Measured in the same run
// against its parts and a peer: the page composed on its canvas alone, and one
// redraw of the screen plot. Both polygons are regular 12-gons with their
// overlap calculated, so every edge, number, mark and table row is printed.
// Ends with a table of ns per call and each one's time as a multiple of the
// plot redraw's.
#include "Unit1.h"
#include "answeringDialogs.h"
#include "paramUnit.h"
#include "printReport.h"

#include "tableReporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

TForm1 *form = nullptr;
QString pdfName;

void twelveGons()
{
    form->AanglesSelect->setCurrentIndex(9);
    form->AanglesSelectChange();
    form->Banglesselect->setCurrentIndex(9);
    form->BanglesselectChange();
    form->calcBtnClick();
}

void BM_PrintReportToPdf(benchmark::State &state)
{
    for (auto _ : state)
        form->printReport();
    if (!QFileInfo(pdfName).size())
        state.SkipWithError("no PDF was written");
}

void BM_ComposePage(benchmark::State &state)
{
    QPrinter &printer = form->PrintDialog1.Printer();
    const TReportTexts texts{"1/2/34", form->Atext->text(), form->Btext->text(), form->OVtext->text()};
    for (auto _ : state) {
        TPageCanvas page(&printer);
        drawReportPage(page, printer.width(), printer.height(), texts);
        benchmark::DoNotOptimize(page.ops().size());
    }
}

void BM_RedrawPlot(benchmark::State &state)
{
    for (auto _ : state)
        redrawPlot();
}

void printTable(const TableReporter &rep)
{
    QPrinter &printer = form->PrintDialog1.Printer();
    std::printf("\nOne printed report, page %d x %d printer pixels at %d dpi, measured in this run:\n\n",
                printer.width(), printer.height(), printer.resolution());
    rep.printRatios({{"BM_PrintReportToPdf", "report to PDF"},
                     {"BM_ComposePage", "page composed only"},
                     {"BM_RedrawPlot", "redrawPlot"}},
                    "BM_RedrawPlot", "call", "x redraw");
}

} // namespace

BENCHMARK(BM_PrintReportToPdf);
BENCHMARK(BM_ComposePage);
BENCHMARK(BM_RedrawPlot);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TAnsweringDialogs answers;
    answers.printAnswer = true;
    TDialogsScope scope(&answers);
    QTemporaryDir dir;
    pdfName = dir.filePath("report.pdf");

    TForm1 window;
    window.show();
    QCoreApplication::processEvents();
    form = &window;
    QPrinter &printer = window.PrintDialog1.Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfName);
    twelveGons();

    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTable(reporter);
    benchmark::Shutdown();
    form = nullptr;
    return answers.errorTexts.isEmpty() ? 0 : 1;
}
