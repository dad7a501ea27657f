// Polygon files: one calculation per file, as the window makes it after
// loading the file.
#include "calcModes.h"

#include "calculation.h"
#include "clockUnit.h"
#include "report.h"

int runFiles(const TCalcOptions &options)
{
    // Calibrated once, before the first file is read.
    if (options.timed)
        CalibrateClock();
    TOutput out;
    const auto report = makeFileReport(options.format, options.timed, out);
    bool allComputed = true;
    // calc and refusal outlive each pass; result points at calc, and each result goes to
    // report->add before the next file overwrites them.
    TCalcResult calc;
    std::string refusal;
    for (const std::string &path : options.files) {
        TInputResult result;
        result.file = path;
        TSaveRecord record;
        std::string reason;
        if (readPolygonFile(path, record, reason)) {
            calculate(record.polyA, record.polyB, options.timed, calc);
            result.calc = &calc;
            // One uncomputed file makes the run end with kExitFailed, but the later files are
            // still calculated.
            allComputed = allComputed && calc.computed();
        } else {
            // An unreadable file is reported with its reason in place of results, and the run goes
            // on.
            refusal = "cannot read file: " + reason;
            result.refusal = refusal;
            allComputed = false;
        }
        report->add(result);
    }
    report->finish();
    return finishResults(out, allComputed);
}
