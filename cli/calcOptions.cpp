/*
 * Turns the arguments after the program name into TCalcOptions in two stages: a loop that sorts
 * each argument into a file name or an option, filling local flags and optional values, then
 * checks across options that pick the mode and format and reject combinations that cannot run.
 * Options are long only, apart from -h; a one-value option takes its value after "=" or from the
 * next argument, and giving it twice is an error. Help or version ends the parse before any of the
 * later checks. hasSuffix serves only the --render image name.
 */
#include "calcOptions.h"

#include <string_view>

namespace {

// Folds case one way only: each character of the name must equal the suffix's character or, for a
// lowercase letter, its uppercase form, so "OUT.SVG" and "out.Svg" both match ".svg" when the
// suffix is written in lowercase.
bool hasSuffix(std::string_view name, std::string_view suffix)
{
    // Besides the obvious answer, this keeps the unsigned subtraction below from wrapping round
    // for a name shorter than the suffix.
    if (name.size() < suffix.size())
        return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (tail[i] != suffix[i] && tail[i] != suffix[i] - 'a' + 'A')
            return false;
    return true;
}

} // namespace

bool parseOptions(int argc, const char *const *argv, TCalcOptions &o, std::string &error)
{
    bool wkt = false, json = false, csv = false;
    std::optional<std::string> renderOut, writeFile;
    bool optionsEnd = false;
    std::vector<std::string> files;

    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // A lone "-", anything not starting with '-', and every argument after "--" (even
        // "--help") is a file name.
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        // Single-dash options other than -h are refused, with a pointer to "--" for a file whose
        // name starts with '-'.
        if (arg[1] != '-' && arg != "-h") {
            error = "unknown option " + std::string(arg) + " (a file of that name goes after \"--\")";
            return false;
        }
        // "--name=value" gives a one-value option its value in the same argument.
        std::optional<std::string> inlineValue;
        // For "--scale=2", arg becomes "--scale" and inlineValue "2"; the split happens before the
        // name is compared.
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            inlineValue = std::string(arg.substr(eq + 1));
            arg = arg.substr(0, eq);
        }
        // Takes the value raw, so one starting with '-' works, as in --a "-1 0, 2 0, 0 3"; the
        // next argument is consumed by advancing i, so the loop never reads it again as an option
        // or file.
        const auto value = [&](std::optional<std::string> &into, const char *what) {
            if (into) {
                error = std::string(arg) + " is given twice";
                return false;
            }
            if (inlineValue) {
                into = *inlineValue;
                // Cleared so the "takes no value" check after the option chain does not fire for
                // an option that used it.
                inlineValue.reset();
                return true;
            }
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs " + what;
                return false;
            }
            into = argv[++i];
            return true;
        };
        bool ok = true;
        if (arg == "--help" || arg == "-h")
            o.help = true;
        else if (arg == "--version")
            o.version = true;
        else if (arg == "--json")
            json = true;
        else if (arg == "--csv")
            csv = true;
        else if (arg == "--time")
            o.timed = true;
        else if (arg == "--wkt")
            wkt = true;
        else if (arg == "--render")
            ok = value(renderOut, "the name of the image to write");
        else if (arg == "--write")
            ok = value(writeFile, "the name of the polygon file to write");
        else if (arg == "--a")
            ok = value(o.listA, "the corners of polygon A, as \"x y, x y, ...\"");
        else if (arg == "--b")
            ok = value(o.listB, "the corners of polygon B, as \"x y, x y, ...\"");
        else if (arg == "--scale")
            ok = value(o.scale, "one of the scales 0.1, 0.2, 0.5, 1, 2, 5, 10");
        else if (arg == "--view") {
            if (o.view) {
                error = "--view is given twice";
                return false;
            }
            // Exactly the next four arguments are taken, unchecked as numbers, so negative
            // coordinates pass; with argc 5 and --view at i = 1 only three remain and 1 + 4 >= 5
            // refuses it. The "=" form is refused because one argument cannot hold four values.
            if (inlineValue || i + 4 >= argc) {
                error = "--view needs four numbers: x0 y0 x1 y1";
                return false;
            }
            o.view.emplace();
            for (auto &v : *o.view)
                v = argv[++i];
        } else {
            error = "unknown option " + std::string(arg);
            return false;
        }
        if (!ok)
            return false;
        // A value left over means a flag got one, as in "--time=1".
        if (inlineValue) {
            error = std::string(arg) + " takes no value";
            return false;
        }
    }

    // Help and version skip every check below, so "--help --json --csv" still succeeds.
    if (o.help || o.version)
        return true;
    const bool render = renderOut.has_value(), write = writeFile.has_value();
    // Catches "--render=" or an empty next argument; when both names are empty, the message names
    // --render.
    if ((render && renderOut->empty()) || (write && writeFile->empty())) {
        error = std::string(render ? "--render" : "--write") + " needs a file name";
        return false;
    }
    o.renderOut = renderOut.value_or("");
    o.writeFile = writeFile.value_or("");
    // The bools add up as 0 or 1 each, so more than one mode option is refused; repeating the same
    // one only sets it again.
    if (wkt + render + write > 1) {
        error = "--wkt, --render and --write cannot be combined";
        return false;
    }
    if (json && csv) {
        error = "--json and --csv cannot be combined";
        return false;
    }
    o.format = json ? TFormat::json : csv ? TFormat::csv : TFormat::text;
    // With no mode option the run reads polygon files.
    o.mode = wkt ? TMode::wkt : render ? TMode::render : write ? TMode::write : TMode::files;

    // --a, --b, --scale and --view only make sense for --write; the message names the first
    // present, in that order.
    if (!write && (o.listA || o.listB || o.scale || o.view)) {
        error = std::string(o.listA ? "--a" : o.listB ? "--b" : o.scale ? "--scale" : "--view") + " belongs to --write";
        return false;
    }
    if ((render || write) && (json || csv || o.timed)) {
        error = std::string(json ? "--json" : csv ? "--csv" : "--time") + " applies to results, not to " +
                (render ? "--render" : "--write");
        return false;
    }
    switch (o.mode) {
    case TMode::files:
        // Files mode needs at least one file.
        if (files.empty()) {
            error = "no polygon file given";
            return false;
        }
        break;
    case TMode::wkt:
        if (!files.empty()) {
            error = "--wkt reads the pairs from standard input, not from '" + files.front() + "'";
            return false;
        }
        break;
    case TMode::render:
        if (files.size() != 1) {
            error = files.empty() ? "--render needs the polygon file to draw" : "--render draws one polygon file";
            return false;
        }
        // Any name not ending in .svg must end in .png; renderSvg picks the encoder later.
        o.renderSvg = hasSuffix(o.renderOut, ".svg");
        if (!o.renderSvg && !hasSuffix(o.renderOut, ".png")) {
            error = "--render writes a .png or .svg image, not '" + o.renderOut + "'";
            return false;
        }
        break;
    case TMode::write:
        if (!files.empty()) {
            error = "--write takes no polygon file besides its own, not '" + files.front() + "'";
            return false;
        }
        if (!o.listA || !o.listB) {
            // When both are missing, the message asks for --a.
            error = std::string("--write needs ") + (o.listA ? "--b" : "--a") + " with the polygon's corners";
            return false;
        }
        break;
    }
    // Reached only when every check passed; a false return may leave o partly filled.
    o.files = std::move(files);
    return true;
}

const char *helpText()
{
    // A raw string literal has static storage, so the returned pointer stays valid for the whole
    // program.
    return R"(Usage: areolith-calc [--json | --csv] [--time] FILE...
       areolith-calc --wkt [--json | --csv] [--time] < PAIRS
       areolith-calc --render OUT.png|OUT.svg FILE
       areolith-calc --write FILE --a "x y, x y, ..." --b "x y, ..."
                     [--scale S] [--view x0 y0 x1 y1]

The overlap of two convex polygons, computed by Areolith's engine.

  FILE...        For each polygon file saved by Areolith: the shape verdicts,
                 A-area, B-area, the overlap area and the overlap's corners,
                 numbers as the window shows them (#0.000). A file the window
                 cannot read is reported with the reason, and the others go on.
  --json         The same as one JSON document, numbers in full precision.
  --csv          The same as CSV, one row per file under a header.
  --time         Adds the time of the timed overlap run in microseconds, as
                 the window shows it (calibrates the clock first, 0.4 s).
  --wkt          Reads pairs of polygons from standard input, one pair per
                 line, as well-known text separated by a tab or ';':
                   POLYGON((0 0, 4 0, 4 4, 0 4, 0 0));POLYGON((2 2, 6 2, ...))
                 Each ring closed, 3 to 12 distinct corners, either
                 orientation. One result per line: A-area, B-area and the
                 overlap area, tab-separated (with --json one object per
                 line, with --csv rows under a header). A line that cannot be
                 read is reported on standard error and the run goes on.
  --render OUT   Draws the plot of FILE's workspace as the window draws it,
                 as a PNG image or, for OUT ending in .svg, as SVG.
  --write FILE   Writes a polygon file that the window loads: polygons A and
                 B from --a and --b, the scale from --scale (0.1, 0.2, 0.5, 1,
                 2, 5 or 10; default 1) and the view from its bottom-left
                 (x0, y0) to its top-right (x1, y1) corner (default: the
                 scale's view from the origin, 40 x 25 grid cells).
  --help         Shows this text.
  --version      Shows the version.

An area is given for a valid shape only, and the overlap when both shapes
are valid; otherwise the overlap reads "wrong shape". An error of the
engine (such as "Range check error") is reported in its place.

Exit status: 0 when every input was computed (or the file written, the plot
drawn), 1 when an input was refused, a shape was wrong or an error occurred,
2 for a command line that cannot be run.
)";
}
