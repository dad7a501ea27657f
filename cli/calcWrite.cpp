// A polygon file made from the command line, so that scripts can prepare
// workspaces for the window. It is written through the window's own record
// writer and file replacement, and refused when the window's Load would
// refuse it.
#include "calcModes.h"

#include "fileAccess.h"
#include "paramUnit.h"

#include <QString>

#include <vector>

namespace {

// The blanks between the two numbers of a corner: space and tab only.
constexpr std::string_view kBlanks = " \t";

// Keeps every piece between separators, empty ones included: "1 2,,3 4" gives three parts with an
// empty middle one. A text without a separator gives one part, so a trailing comma counts as one
// more corner.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// Leading, trailing and repeated blanks give no empty words, so "  3  4 " gives "3" and "4".
std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    for (;;) {
        const auto first = text.find_first_not_of(kBlanks);
        if (first == std::string_view::npos)
            return out;
        text.remove_prefix(first);
        const auto end = text.find_first_of(kBlanks);
        out.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return out;
        text.remove_prefix(end);
    }
}

// `text` in quotes, for a message.
std::string quoted(std::string_view text)
{
    std::string q(1, '\'');
    q.append(text);
    q += '\'';
    return q;
}

// A number as the window's coordinate editor reads a typed one.
bool number(std::string_view text, double &value, std::string &error)
{
    bool failure = false;
    // The text is read as UTF-8 by the window's field parser, which reports a bad number through
    // `failure`; the message quotes the text as typed.
    value = parseField(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), failure);
    if (failure)
        error = quoted(text) + " is not a number";
    return !failure;
}

// "x y, x y, ...": 3 to 12 corners.
bool readCorners(std::string_view list, TPolygon &polygon, std::string &error)
{
    // Only commas split corners, so a trailing comma shows up either as one corner too many here
    // or as an empty corner below.
    const std::vector<std::string_view> corners = split(list, ',');
    if (corners.size() < 3 || corners.size() > 12) {
        error = std::to_string(corners.size()) + (corners.size() == 1 ? " corner" : " corners") +
                "; a polygon has 3 to 12, given as \"x y, x y, ...\"";
        return false;
    }
    // Built in a local copy, so `polygon` stays untouched when any corner fails.
    TPolygon read{};
    read.count = static_cast<std::uint8_t>(corners.size());
    // k counts from 1, both for the message and for the points array, which is filled from index 1
    // up to count.
    for (std::size_t k = 1; k <= corners.size(); ++k) {
        const std::string where = "corner " + std::to_string(k) + ": ";
        const std::vector<std::string_view> xy = words(corners[k - 1]);
        if (xy.size() != 2) {
            error = where + "expected \"x y\", found " + quoted(corners[k - 1]);
            return false;
        }
        TPolyPoint &p = read.points[static_cast<int>(k)];
        // `number` has already written the message; only the corner's place is put in front, as in
        // "corner 2: 'x' is not a number".
        if (!number(xy[0], p.x, error) || !number(xy[1], p.y, error)) {
            error.insert(0, where);
            return false;
        }
    }
    polygon = read;
    return true;
}

// The index of the scale list's entry of the value `text` reads as.
bool scaleIndexOf(std::string_view text, std::uint8_t &index, std::string &error)
{
    // When the text is no number, the loop is skipped and the error from `number` is replaced by
    // the list of scales.
    double value = 0;
    if (number(text, value, error))
        for (int i = 0; i < kScaleEntries; ++i)
            if (scaleOfIndex(i) == value) {
                index = static_cast<std::uint8_t>(i);
                return true;
            }
    error = quoted(text) + " is not one of the scales 0.1, 0.2, 0.5, 1, 2, 5, 10";
    return false;
}

} // namespace

int runWrite(const TCalcOptions &options)
{
    TSaveRecord record;
    std::string error;
    if (!readCorners(*options.listA, record.polyA, error))
        return usageError("--a: " + error);
    if (!readCorners(*options.listB, record.polyB, error))
        return usageError("--b: " + error);
    // Kept when no --scale is given.
    record.scaleIndex = 3; // "1"
    if (options.scale && !scaleIndexOf(*options.scale, record.scaleIndex, error))
        return usageError("--scale: " + error);
    // The scale's value, used below only for the default view.
    const double s = scaleOfIndex(record.scaleIndex);
    if (options.view) {
        double v[4];
        for (int i = 0; i < 4; ++i)
            if (!number((*options.view)[static_cast<std::size_t>(i)], v[i], error))
                return usageError("--view: " + error);
        record.LeftBottom = {v[0], v[1]};
        record.RightTop = {v[2], v[3]};
        // Runs only when all four numbers have been read.
        if (!viewAcceptable(record.RightTop, record.LeftBottom))
            return usageError("--view: the top-right corner (x1, y1) must lie right of and above the bottom-left "
                         "corner (x0, y0), at most 1e38 away");
    } else {
        // The view a choice of the scale gives in the window.
        record.LeftBottom = {0, 0};
        record.RightTop = scaleViewRightTop(s);
    }

    const TRecordBytes bytes = writeSaveRecord(record);
    // The window loads exactly what its reader accepts.
    TSaveRecord loaded;
    // Reading the bytes back with the window's own reader stops before the file is touched, so an
    // existing file is never replaced by one the window's Load would refuse.
    if (const TRecordCheck check = readSaveRecord(bytes, loaded); check != rcAccepted)
        return usageError(std::string("the window would not load this file: ") + recordCheckText(check));
    try {
        // A failure here exits with kExitFailed rather than a usage error, since the arguments
        // were fine.
        fileio::replaceFile(options.writeFile, bytes);
    } catch (const TRunError &e) {
        complain("cannot write " + options.writeFile + ": " + e.what());
        return kExitFailed;
    }
    // A wrong shape is still written, because the window loads it; only a note is given, and the
    // exit stays kExitOK.
    for (const auto &[name, polygon] : {std::pair{"A", &record.polyA}, std::pair{"B", &record.polyB}})
        if (!loadedShapeOK(*polygon))
            complain(std::string("note: polygon ") + name +
                     " is not a valid shape; the window draws it pale and \"calculate\" answers \"wrong shape\"");
    return kExitOK;
}
