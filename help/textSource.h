// The readable sources of the help and info texts (help/helptext.txt and
// help/infotext.txt), turned into the lines the windows show. The build's
// generator (helpTextGen) stores the lines scrambled; a source that breaks the
// windows' limits is refused with a message naming the source line.
//
// Both sources are UTF-8 text. A line starting with "//" is a comment. Every
// character must be a printable character of Latin-1 (the windows draw one byte
// per character); a line may hold at most 255 of them.
//
// Help source: "@page TITLE" starts a page; the lines after it, up to 24, are
// its body. Every page but the last is filled up to 24 body lines with empty
// lines, so that each page is 25 stored lines (title and body); the last page
// ends with its last non-empty line. At most 255 pages. Jump targets (`Jnnn)
// must name existing pages.
//
// Info source: every line is shown as written, trailing empty lines dropped;
// 1 to 256 lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr int kPageLines = 25;   // a title and 24 body lines
inline constexpr int kBodyLines = kPageLines - 1;
inline constexpr int kMaxPages = 255;
inline constexpr int kMaxInfoLines = 256;

struct TSourceError {
    int line = 0; // 1-based line of the source, 0 for the text as a whole
    std::string message;
};

struct TParsedText {
    std::vector<std::string> lines; // one byte per character (Latin-1)
    std::vector<TSourceError> errors;
    bool ok() const { return errors.empty(); }
};

TParsedText parseHelpSource(std::string_view utf8);
TParsedText parseInfoSource(std::string_view utf8);

// The number of pages the viewer makes of `lineCount` lines: one more than the
// full pages, so a text of an exact number of pages ends with an empty one.
inline int pagesOfLines(int lineCount) { return lineCount / kPageLines + 1; }
