// A stream of polygon pairs in well-known text: one result per input line,
// in constant memory however long the stream is.
#include "calcModes.h"

#include "calculation.h"
#include "clockUnit.h"
#include "lineReader.h"
#include "report.h"
#include "wktReader.h"

#include <cstring>

namespace {

// The two polygons of one line, or the reason why the line has none.
bool readPair(TWktReader &wkt, std::string_view line, bool tooLong, TPolygon &A, TPolygon &B, std::string &error)
{
    if (tooLong) {
        error = "longer than " + std::to_string(TLineReader::kMaxLine) + " bytes";
        return false;
    }
    if (line.find_first_not_of(" \t\r\f\v") == std::string_view::npos) {
        error = "empty line; expected two polygons separated by a tab or ';'";
        return false;
    }
    std::string_view a, b;
    if (!TWktReader::splitPair(line, a, b)) {
        error = "one polygon only; expected two separated by a tab or ';'";
        return false;
    }
    if (!wkt.read(a, A, error)) {
        error.insert(0, "polygon A: ");
        return false;
    }
    if (!wkt.read(b, B, error)) {
        error.insert(0, "polygon B: ");
        return false;
    }
    return true;
}

} // namespace

int runWkt(const TCalcOptions &options)
{
    if (options.timed)
        CalibrateClock();
    TOutput out;
    const auto report = makeStreamReport(options.format, options.timed, out);
    TWktReader wkt;
    // Results go out before the reader waits for more input, so a program
    // that writes a pair and waits for its result is answered at once.
    TLineReader lines(0, [&out] { out.flush(); });

    bool allComputed = true;
    std::uint64_t number = 0;
    std::string_view line;
    bool tooLong = false;
    TPolygon A{}, B{};
    TCalcResult calc;
    std::string error, refusal;
    while (!out.failed() && lines.next(line, tooLong)) {
        TInputResult result;
        result.line = ++number;
        if (readPair(wkt, line, tooLong, A, B, error)) {
            calculate(A, B, options.timed, calc);
            result.calc = &calc;
            allComputed = allComputed && calc.computed();
        } else {
            complain("line " + std::to_string(number) + ": " + error);
            refusal = "cannot read line: " + error;
            result.refusal = refusal;
            allComputed = false;
        }
        report->add(result);
    }
    report->finish();
    if (lines.error() != 0) {
        complain(std::string("cannot read standard input: ") + std::strerror(lines.error()));
        allComputed = false;
    }
    return finishResults(out, allComputed);
}
