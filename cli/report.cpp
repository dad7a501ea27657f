/*
 * Turns TInputResult values into text, JSON or CSV through one TReport class per form. Each add
 * builds a whole entry in the reused m_line and hands it to TOutput in a single put. finish
 * matters only for the file JSON report, which opens its array with the first entry. The CSV and
 * JSON columns are shared by file and stream reports; every number there goes through
 * appendShortest, while text uses rt::format3.
 */
#include "report.h"

#include "runtime.h"

#include <charconv>
#include <cstdio>

namespace reportText {

// to_chars with no format gives the shortest round-trip form, for example 0.1 as "0.1" and 1e300
// as "1e+300"; 32 bytes hold the longest such double.
void appendShortest(std::string &s, double v)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, res.ptr);
}

namespace {

// The length of the UTF-8 sequence at the start of `t`, 0 when it is not one
// (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t utf8Length(std::string_view t)
{
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
    const unsigned char c = b(0);
    std::size_t n;
    // The narrower second-byte ranges below reject overlong forms (after E0 or F0), surrogates
    // (after ED) and code points above U+10FFFF (after F4). Lead bytes C0, C1 and F5 and up are
    // refused outright.
    unsigned lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        lo = c == 0xE0 ? 0xA0 : 0x80;
        hi = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        lo = c == 0xF0 ? 0x90 : 0x80;
        hi = c == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    // A sequence cut off by the end of the text is not one.
    if (t.size() < n || b(1) < lo || b(1) > hi)
        return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF)
            return 0;
    return n;
}

} // namespace

void appendJsonString(std::string &s, std::string_view text)
{
    s += '"';
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
            ++i;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            s += buf;
            ++i;
        } else if (const std::size_t n = utf8Length(text.substr(i)); n > 0) {
            s.append(text.substr(i, n));
            i += n;
        } else {
            // Each bad byte is replaced on its own and the scan resumes at the next byte, so a
            // three-byte sequence cut to two bytes gives two U+FFFD.
            s += "\\ufffd";
            ++i;
        }
    }
    s += '"';
}

void appendCsvField(std::string &s, std::string_view text)
{
    // Fields without a comma, quote, CR or LF are written bare; inside a quoted field a quote is
    // doubled, so a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        s.append(text);
        return;
    }
    s += '"';
    for (const char c : text) {
        if (c == '"')
            s += '"';
        s += c;
    }
    s += '"';
}

} // namespace reportText

namespace {

using namespace reportText;

const char *shapeWord(bool ok) { return ok ? "valid" : "wrong"; }

// The overlap's corners as "x y, x y, ...": each number through `number`.
template <typename Number>
void appendCornerList(std::string &s, const TOverlapPoly &corners, Number number)
{
    // Corners run from 1 to count, the way the overlap's array is filled.
    for (int k = 1; k <= corners.count; ++k) {
        if (k > 1)
            s += ", ";
        number(s, corners.points[k].x);
        s += ' ';
        number(s, corners.points[k].y);
    }
}

void appendFormat3(std::string &s, double v) { s += rt::format3(v); }

void appendOptional3(std::string &s, const std::optional<double> &v)
{
    if (v)
        appendFormat3(s, *v);
}

// What stands in the overlap's place when there is no overlap area.
std::string_view overlapFailure(const TInputResult &r) { return r.calc ? std::string_view(r.calc->failure()) : r.refusal; }

// ---------------------------------------------------------------------------
// The columns of JSON and CSV, after the input's file name or line number.

const char *const kColumns[] = {"a_shape", "b_shape", "a_area", "b_area", "overlap", "corners"};

// The column order must match appendCsvColumns: the first column, the six of kColumns, time_us
// only when timed, and error last.
void appendCsvHeader(std::string &s, const char *first, bool timed)
{
    s += first;
    for (const char *c : kColumns) {
        s += ',';
        s += c;
    }
    if (timed)
        s += ",time_us";
    s += ",error\n";
}

void appendCsvColumns(std::string &s, const TInputResult &r, bool timed)
{
    const TCalcResult *c = r.calc;
    const auto number = [&s](const std::optional<double> &v) {
        s += ',';
        if (v)
            appendShortest(s, *v);
    };
    // A null calc (an input that was never read) leaves every column empty except error, which
    // gets the refusal.
    s += ',';
    if (c)
        s += shapeWord(c->AshapeOK);
    s += ',';
    if (c)
        s += shapeWord(c->BshapeOK);
    number(c ? c->areaA : std::nullopt);
    number(c ? c->areaB : std::nullopt);
    number(c ? c->overlap : std::nullopt);
    s += ',';
    // Corners are written only for a computed overlap that has some; with three or more, the list
    // holds commas and so is always quoted.
    if (c && c->computed() && c->corners.count > 0) {
        std::string list;
        appendCornerList(list, c->corners, appendShortest);
        appendCsvField(s, list);
    }
    if (timed) {
        s += ',';
        if (c)
            s += c->procTime;
    }
    s += ',';
    // Error is empty whenever the overlap was computed; otherwise it holds the engine's text,
    // "wrong shape" or the refusal.
    if (!(c && c->computed()))
        appendCsvField(s, overlapFailure(r));
    s += '\n';
}

void appendJsonColumns(std::string &s, const TInputResult &r, bool timed)
{
    const TCalcResult *c = r.calc;
    const auto key = [&s](const char *name) {
        s += ", \"";
        s += name;
        s += "\": ";
    };
    const auto number = [&](const char *name, const std::optional<double> &v) {
        key(name);
        if (v)
            appendShortest(s, *v);
        else
            s += "null";
    };
    key("a_shape");
    // A shape is null, not "wrong", when the input was never read.
    s += c ? (c->AshapeOK ? "\"valid\"" : "\"wrong\"") : "null";
    key("b_shape");
    s += c ? (c->BshapeOK ? "\"valid\"" : "\"wrong\"") : "null";
    number("a_area", c ? c->areaA : std::nullopt);
    number("b_area", c ? c->areaB : std::nullopt);
    number("overlap", c ? c->overlap : std::nullopt);
    key("corners");
    // A computed overlap with no corners gives an empty array, while no overlap gives null.
    if (c && c->computed()) {
        s += '[';
        for (int k = 1; k <= c->corners.count; ++k) {
            if (k > 1)
                s += ", ";
            s += '[';
            appendShortest(s, c->corners.points[k].x);
            s += ", ";
            appendShortest(s, c->corners.points[k].y);
            s += ']';
        }
        s += ']';
    } else {
        s += "null";
    }
    if (timed) {
        key("time_us");
        // procTime is written unquoted, as a JSON number; it is empty, and so null, when no timed
        // overlap finished.
        s += c && !c->procTime.empty() ? std::string_view(c->procTime) : std::string_view("null");
    }
    key("error");
    if (c && c->computed())
        s += "null";
    else
        appendJsonString(s, overlapFailure(r));
    s += '}';
}

// ---------------------------------------------------------------------------
// Every report builds each entry in one reused text and puts it out whole.

class TReportBase : public TReport {
protected:
    TReportBase(bool timed, TOutput &out) : m_timed(timed), m_out(out) {}

    bool m_timed;
    TOutput &m_out;
    std::string m_line;
};

// ---------------------------------------------------------------------------
// Reports of polygon files.

class TFileText : public TReportBase {
public:
    TFileText(bool timed, TOutput &out) : TReportBase(timed, out) {}

    void add(const TInputResult &r) override
    {
        std::string &s = m_line;
        s.clear();
        // Entries after the first are set apart by a blank line.
        if (m_count++ > 0)
            s += '\n';
        s.append(r.file);
        s += '\n';
        if (const TCalcResult *c = r.calc) {
            field("A-shape:", shapeWord(c->AshapeOK));
            field("B-shape:", shapeWord(c->BshapeOK));
            if (c->areaA)
                field("A-area:", rt::format3(*c->areaA));
            if (c->areaB)
                field("B-area:", rt::format3(*c->areaB));
            if (c->computed()) {
                field("overlap:", rt::format3(*c->overlap));
                std::string list;
                appendCornerList(list, c->corners, appendFormat3);
                field("corners:", c->corners.count > 0 ? list : "none");
                if (m_timed)
                    field("time:", c->procTime + " microseconds");
            } else {
                field("overlap:", c->failure());
            }
        } else {
            s += "  ";
            s.append(r.refusal);
            s += '\n';
        }
        m_out.put(s);
    }

private:
    void field(std::string_view name, std::string_view value)
    {
        m_line += "  ";
        m_line.append(name);
        // Pads names to 10 columns so that values line up; the longest name used is 8 bytes, as in
        // "overlap:".
        m_line.append(10 - name.size(), ' ');
        m_line.append(value);
        m_line += '\n';
    }

    int m_count = 0;
};

class TFileJson : public TReportBase {
public:
    TFileJson(bool timed, TOutput &out) : TReportBase(timed, out) {}

    void add(const TInputResult &r) override
    {
        std::string &s = m_line;
        // The first entry opens the array and later ones start with a comma, so the output is a
        // complete JSON document only after finish.
        s = m_count++ == 0 ? "[\n  {\"file\": " : ",\n  {\"file\": ";
        appendJsonString(s, r.file);
        appendJsonColumns(s, r, m_timed);
        m_out.put(s);
    }
    // With no entries, add never opened the array, so finish writes a whole empty one.
    void finish() override { m_out.put(m_count == 0 ? "[]\n" : "\n]\n"); }

private:
    int m_count = 0;
};

// ---------------------------------------------------------------------------
// Reports of a stream of polygon pairs: one output line per input line.

class TStreamText : public TReportBase {
public:
    TStreamText(bool timed, TOutput &out) : TReportBase(timed, out) {}

    void add(const TInputResult &r) override
    {
        std::string &s = m_line;
        s.clear();
        const TCalcResult *c = r.calc;
        if (c)
            appendOptional3(s, c->areaA);
        // Tabs are written even for empty columns, so every line has the same number of columns.
        s += '\t';
        if (c)
            appendOptional3(s, c->areaB);
        s += '\t';
        if (c && c->computed())
            appendFormat3(s, *c->overlap);
        else
            s += c ? std::string_view(c->failure()) : std::string_view("cannot read line");
        if (m_timed) {
            s += '\t';
            if (c)
                s += c->procTime;
        }
        s += '\n';
        m_out.put(s);
    }
};

class TStreamJson : public TReportBase {
public:
    TStreamJson(bool timed, TOutput &out) : TReportBase(timed, out) {}

    void add(const TInputResult &r) override
    {
        std::string &s = m_line;
        // Each object stands alone on its own line, with the input's line number first.
        s = "{\"line\": ";
        s += std::to_string(r.line);
        appendJsonColumns(s, r, m_timed);
        s += '\n';
        m_out.put(s);
    }
};

// ---------------------------------------------------------------------------
// CSV of either kind, under a header: the first column is the file's name or
// the line's number.

class TCsv : public TReportBase {
public:
    TCsv(bool timed, TOutput &out, bool byLine) : TReportBase(timed, out), m_byLine(byLine)
    {
        std::string header;
        appendCsvHeader(header, byLine ? "line" : "file", timed);
        // The header is written at construction, before any entry, so it appears even when there
        // is no input.
        m_out.put(header);
    }

    void add(const TInputResult &r) override
    {
        std::string &s = m_line;
        s.clear();
        // Line numbers need no quoting; file names go through appendCsvField.
        if (m_byLine)
            s += std::to_string(r.line);
        else
            appendCsvField(s, r.file);
        appendCsvColumns(s, r, m_timed);
        m_out.put(s);
    }

private:
    bool m_byLine;
};

} // namespace

std::unique_ptr<TReport> makeFileReport(TFormat format, bool timed, TOutput &out)
{
    switch (format) {
    case TFormat::json: return std::make_unique<TFileJson>(timed, out);
    case TFormat::csv: return std::make_unique<TCsv>(timed, out, false);
    case TFormat::text: break;
    }
    // Text is the fallback: the switch breaks for it, and any value not handled above also ends
    // here.
    return std::make_unique<TFileText>(timed, out);
}

std::unique_ptr<TReport> makeStreamReport(TFormat format, bool timed, TOutput &out)
{
    switch (format) {
    case TFormat::json: return std::make_unique<TStreamJson>(timed, out);
    case TFormat::csv: return std::make_unique<TCsv>(timed, out, true);
    case TFormat::text: break;
    }
    return std::make_unique<TStreamText>(timed, out);
}
