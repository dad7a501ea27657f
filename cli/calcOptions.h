// The command line of areolith-calc.
//
// Written out here rather than with getopt_long or QCommandLineParser: --view
// takes four values, which may be negative numbers, and neither of those
// parsers takes an option with several values or a value that starts with
// "-" after a multi-value option.
#pragma once

#include "report.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

enum class TMode { files, wkt, render, write };

struct TCalcOptions {
    TMode mode = TMode::files;
    TFormat format = TFormat::text;
    bool timed = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> files;
    std::string renderOut;                          // --render OUT
    bool renderSvg = false;                         // OUT ends in .svg, else .png
    std::string writeFile;                          // --write FILE
    std::optional<std::string> listA, listB;        // --a, --b
    std::optional<std::string> scale;               // --scale
    std::optional<std::array<std::string, 4>> view; // --view x0 y0 x1 y1
};

// Exit statuses.
inline constexpr int kExitOK = 0;     // every input computed (or written, drawn)
inline constexpr int kExitFailed = 1; // an input refused, a wrong shape, an engine or output error
inline constexpr int kExitUsage = 2;  // the command line cannot be run

// Reads the arguments after the program name. False, with a one-line reason
// in `error`, for a command line that cannot be run.
bool parseOptions(int argc, const char *const *argv, TCalcOptions &options, std::string &error);

// The text of --help.
const char *helpText();
