/*
 * Turns the UTF-8 sources of the help and info texts into the Latin-1 lines the windows store, and
 * collects every problem as an error with the number of its source line. forEachSourceLine splits
 * the source, skips comment lines and decodes the rest, handing each decoded line to a per-text
 * callback. parseHelpSource groups the lines into pages of one title line and kBodyLines body
 * lines, filling short pages with empty lines, and checks jump targets only when nothing else
 * failed. parseInfoSource keeps the lines as they come and checks only their length and count.
 */
#include "textSource.h"

#include "markup.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr std::string_view kComment = "//";
constexpr std::string_view kPageDirective = "@page";

std::string hexCode(std::uint32_t code)
{
    char buf[16];
    // At least four hex digits: 0xE9 gives "U+00E9", 0x2014 gives "U+2014".
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(code));
    return buf;
}

// One source line decoded from UTF-8 into Latin-1 bytes, or a message saying
// why it cannot be shown.
bool decodeLine(std::string_view utf8, std::string &latin1, std::string &error)
{
    latin1.clear();
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        std::uint32_t code = 0;
        std::size_t len = 0;
        // The lead byte sets the sequence length and its payload bits; each continuation byte adds
        // six more. For example, "é" is C3 A9: 0xC3 & 0x1F is 3, and (3 << 6) | (0xA9 & 0x3F) is
        // 0xE9.
        if (b0 < 0x80) {
            code = b0;
            len = 1;
        } else if ((b0 & 0xE0) == 0xC0) {
            code = b0 & 0x1F;
            len = 2;
        } else if ((b0 & 0xF0) == 0xE0) {
            code = b0 & 0x0F;
            len = 3;
        } else if ((b0 & 0xF8) == 0xF0) {
            code = b0 & 0x07;
            len = 4;
        } else {
            error = "invalid UTF-8 at column " + std::to_string(i + 1);
            return false;
        }
        // A sequence cut short by the end of the line is rejected before any byte past the end is
        // read.
        if (i + len > utf8.size()) {
            error = "invalid UTF-8 at column " + std::to_string(i + 1);
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + k]);
            if ((b & 0xC0) != 0x80) {
                error = "invalid UTF-8 at column " + std::to_string(i + 1);
                return false;
            }
            code = (code << 6) | (b & 0x3F);
        }
        // This column counts decoded characters, while the invalid UTF-8 messages count bytes (i +
        // 1), so the two differ after a multi-byte character.
        const std::size_t column = latin1.size() + 1;
        if (code > 0xFF) {
            error = "character " + hexCode(code) + " at column " + std::to_string(column) +
                    " is not in Latin-1; the windows draw one byte per character";
            return false;
        }
        // Rejects C0 controls, DEL and the C1 range; a tab gets a hint, since the mark-up has its
        // own tab command.
        if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
            error = "control character " + hexCode(code) + " at column " + std::to_string(column);
            if (code == '\t')
                error += " (a tab: write `T for the mark-up's tab)";
            return false;
        }
        latin1.push_back(static_cast<char>(code));
        i += len;
    }
    return true;
}

// A line as the windows show it holds at most 255 characters.
bool checkLength(std::string_view shown, std::string &error)
{
    // Measured on the decoded text, where each character is one byte.
    if (shown.size() <= kMaxLineLength)
        return true;
    error = "line of " + std::to_string(shown.size()) + " characters; at most " + std::to_string(kMaxLineLength) +
            " are shown";
    return false;
}

// The source split into lines; a final line end does not start another line.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A CR before the LF is dropped, so CRLF sources split the same way: "a\r\nb\n" gives "a"
        // and "b", while "a\n\n" gives "a" and an empty line.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool isComment(std::string_view line) { return line.starts_with(kComment); }

// Hands every line of the source that is not a comment to `take(number, line)`,
// decoded into Latin-1; a line that cannot be decoded becomes an error instead.
// Returns the number of source lines.
template <typename F>
int forEachSourceLine(std::string_view utf8, TParsedText &parsed, F &&take)
{
    int number = 0;
    std::string decoded;
    std::string error;
    for (const std::string_view raw : splitLines(utf8)) {
        // Comment lines are counted too, so error numbers match the lines of the source file.
        ++number;
        if (isComment(raw))
            continue;
        if (decodeLine(raw, decoded, error))
            take(number, std::string_view(decoded));
        else
            parsed.errors.push_back({number, error});
    }
    return number;
}

// Drops the empty lines at the end, keeping the first `keep` lines.
void trimTrailingEmpty(std::vector<std::string> &lines, std::size_t keep = 0)
{
    // `keep` protects the first lines, for instance the last page's title, even when they are
    // empty.
    while (lines.size() > keep && lines.back().empty())
        lines.pop_back();
}

// Every jump target of the body lines must name a page of the text.
void checkTargets(TParsedText &parsed, const std::vector<int> &sourceLines)
{
    const int pages = pagesOfLines(static_cast<int>(parsed.lines.size()));
    // Only the jump targets matter here, not positions, so every character is one pixel wide.
    const TCharWidth oneEach = [](unsigned char, const TMarkupFont &) { return 1; };
    for (std::size_t i = 0; i < parsed.lines.size(); ++i) {
        if (i % kPageLines == 0)
            continue; // titles are shown as they are, without mark-up
        TMarkupCarry carry;
        for (const TDrawStep &step : interpretLine(parsed.lines[i], mdHelp, 0, 0, oneEach, carry))
            if (step.kind == skTarget && (step.target < 1 || step.target > pages))
                parsed.errors.push_back({sourceLines[i], "jump target page " + std::to_string(step.target) +
                                                             " does not exist; the text has " +
                                                             std::to_string(pages) + " pages"});
    }
}

} // namespace

TParsedText parseHelpSource(std::string_view utf8)
{
    TParsedText parsed;
    // Runs parallel to parsed.lines, so an error found in a stored line can name its source line.
    std::vector<int> sourceLines; // the source line of every stored line, 0 for filling
    int pages = 0;
    int bodyLines = 0;
    std::size_t lastTitle = 0;
    std::string error;
    const int last = forEachSourceLine(utf8, parsed, [&](int number, std::string_view line) {
        if (line.starts_with('@')) {
            // Accepts "@page" alone or "@page " plus a title. The index is in range because the
            // line starts with the directive but is not equal to it, so it is longer; "@pages" is
            // rejected.
            const bool page = line == kPageDirective ||
                              (line.starts_with(kPageDirective) && line[kPageDirective.size()] == ' ');
            if (!page) {
                parsed.errors.push_back({number, "unknown directive; a page starts with \"@page TITLE\""});
                return;
            }
            // Fills the previous page's body up to kBodyLines with empty lines, so each page takes
            // kPageLines stored lines. A page already over the limit adds nothing.
            if (pages > 0)
                while (bodyLines++ < kBodyLines) {
                    parsed.lines.emplace_back();
                    sourceLines.push_back(0);
                }
            ++pages;
            bodyLines = 0;
            // The title is everything after "@page "; a bare "@page" gives an empty title.
            const std::string_view title = line.substr(std::min(line.size(), kPageDirective.size() + 1));
            if (!checkLength(title, error)) {
                parsed.errors.push_back({number, error});
                return;
            }
            // Remembered so that trimming at the end never removes the last page's title.
            lastTitle = parsed.lines.size();
            parsed.lines.emplace_back(title);
            sourceLines.push_back(number);
            return;
        }
        if (!checkLength(line, error)) {
            parsed.errors.push_back({number, error});
            return;
        }
        // Blank lines before the first page are ignored without an error.
        if (pages == 0) {
            if (!line.empty())
                parsed.errors.push_back({number, "text before the first \"@page TITLE\""});
            return;
        }
        // Lines past the limit are dropped, and the error is reported only once per page, at the
        // first extra line.
        if (++bodyLines > kBodyLines) {
            if (bodyLines == kBodyLines + 1)
                parsed.errors.push_back({number, "page " + std::to_string(pages) + " has more than " +
                                                     std::to_string(kBodyLines) + " lines"});
            return;
        }
        parsed.lines.emplace_back(line);
        sourceLines.push_back(number);
    });
    // The last page is not filled; its trailing empty body lines are removed.
    trimTrailingEmpty(parsed.lines, lastTitle + 1);
    // Keeps the line numbers aligned with the trimmed lines.
    sourceLines.resize(parsed.lines.size());
    if (pages == 0)
        parsed.errors.push_back({0, "no page: a page starts with \"@page TITLE\""});
    if (pages > kMaxPages)
        parsed.errors.push_back({0, std::to_string(pages) + " pages; at most " + std::to_string(kMaxPages)});
    // After trimming, the count is a whole multiple of kPageLines only when the last page keeps
    // all of its body lines. The error is reported at the last source line.
    if (pages > 0 && parsed.lines.size() % kPageLines == 0)
        parsed.errors.push_back({last, "the last page has " + std::to_string(kBodyLines) +
                                             " lines, so the viewer would add an empty page after it; "
                                             "end the text with a shorter page"});
    // The page count for the target check is taken only from a text that parsed without errors.
    if (parsed.ok())
        checkTargets(parsed, sourceLines);
    return parsed;
}

TParsedText parseInfoSource(std::string_view utf8)
{
    TParsedText parsed;
    std::string error;
    forEachSourceLine(utf8, parsed, [&](int number, std::string_view line) {
        if (checkLength(line, error))
            parsed.lines.emplace_back(line);
        else
            parsed.errors.push_back({number, error});
    });
    // Trimming comes before the checks, so a source with only blank or comment lines counts as
    // empty.
    trimTrailingEmpty(parsed.lines);
    if (parsed.lines.empty())
        parsed.errors.push_back({0, "the info text is empty"});
    if (parsed.lines.size() > kMaxInfoLines)
        parsed.errors.push_back({0, std::to_string(parsed.lines.size()) + " lines; at most " +
                                        std::to_string(kMaxInfoLines)});
    return parsed;
}
