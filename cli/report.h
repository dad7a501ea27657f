// The results of areolith-calc in its three forms: text as the window shows
// the numbers ("#0.000"), JSON and CSV with every number in full precision
// (the shortest decimal that reads back as the same double).
//
// Polygon files give a report of one entry per file: indented lines per file
// as text, one JSON document (an array), or CSV rows under a header. A stream
// of polygon pairs gives one line per input line: tab-separated columns as
// text, one JSON object per line (JSON Lines, so that a reader can take the
// results as they come), or CSV rows under a header.
#pragma once

#include "calculation.h"
#include "output.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

enum class TFormat { text, json, csv };

// What one input gave: a calculation, or the refusal of the input itself.
struct TInputResult {
    std::string_view file;   // the polygon file's name (file reports)
    std::uint64_t line = 0;  // the input line's number (stream reports)
    std::string_view refusal; // "cannot read file: ..."; empty when the input was read
    const TCalcResult *calc = nullptr; // the calculation when the input was read
};

class TReport {
public:
    virtual ~TReport() = default;
    virtual void add(const TInputResult &result) = 0;
    // Closes the report (the end of a JSON document).
    virtual void finish() {}
};

std::unique_ptr<TReport> makeFileReport(TFormat format, bool timed, TOutput &out);
std::unique_ptr<TReport> makeStreamReport(TFormat format, bool timed, TOutput &out);

// Number and text forms shared by the reports.
namespace reportText {
// The shortest decimal that reads back as exactly `v`.
void appendShortest(std::string &s, double v);
// `text` as a JSON string; bytes that are not UTF-8 become U+FFFD.
void appendJsonString(std::string &s, std::string_view text);
// `text` as a CSV field, quoted when it holds a comma, quote or line break.
void appendCsvField(std::string &s, std::string_view text);
} // namespace reportText
