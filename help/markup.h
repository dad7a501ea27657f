// The mark-up of the help and info texts. One function walks a line and issues
// the drawing steps it stands for; the windows paint the steps (markupPaint.h).
// Plain C++ without Qt: the build's text generator checks the texts with it.
//
// A backtick is the escape: it is not drawn, and the next character (upper or
// lower case alike) is a command. In the help text:
//   B  font height 17, lowered by 7        P  font height 17, raised by 5
//   S  font height 17                      L  font height 24
//   F  bold                                I  italic
//   M  grey background until N or the end of the line
//   N  the defaults again (height 20, regular, no background, no offset; closes a box)
//   T  tab: on to the next multiple of 150 pixels
//   [  box mark: a bar; the text between two marks is framed above and below
//   J  followed by up to three digits: the page that a click on this line opens
// In the info text only F, I, N and L (font height 30) are commands, and an
// escape at the end of a line makes the first character of the next line a
// command. Any other character after the escape is ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum TMarkupDialect : std::uint8_t { mdHelp, mdInfo };

enum TFontStyle : std::uint8_t { fsRegular, fsBold, fsItalic };

// The font of a text run. The face is always "arial" and the text black.
struct TMarkupFont {
    std::uint8_t height = 20; // character cell height in pixels
    TFontStyle style = fsRegular;
    bool operator==(const TMarkupFont &) const = default;
};

enum TStepKind : std::uint8_t {
    skText,   // `text` drawn from (x, y + offset), character by character
    skBar,    // a box bar: from (x, y) down to (x, y2)
    skLines,  // a box's top and bottom lines: from x to x2 at rows y and y2
    skTab,    // the text position jumped from x to x2 (nothing is drawn)
    skTarget, // the line's jump target: page `target`
};

struct TDrawStep {
    TStepKind kind = skText;
    int x = 0;
    int y = 0;
    int x2 = 0;
    int y2 = 0;
    int offset = 0;       // skText: added to y
    TMarkupFont font;     // skText
    bool opaque = false;  // skText: drawn on the grey background
    std::string text;     // skText: one byte per character (Latin-1)
    int target = 0;       // skTarget
    bool operator==(const TDrawStep &) const = default;
};

// The width in pixels of one character drawn in `font`.
using TCharWidth = std::function<int(unsigned char ch, const TMarkupFont &font)>;

// What one line hands on to the next: an escape left open at its end (info
// text only; in the help text an escape at the end of a line is dropped).
struct TMarkupCarry {
    bool escape = false;
};

// The longest line the windows draw; anything after it is ignored.
inline constexpr std::size_t kMaxLineLength = 255;

inline constexpr std::uint8_t kHelpTextHeight = 20;
inline constexpr std::uint8_t kHelpSmallHeight = 17;
inline constexpr std::uint8_t kHelpLargeHeight = 24;
inline constexpr std::uint8_t kInfoLargeHeight = 30;
inline constexpr int kSubscriptOffset = 7;
inline constexpr int kSuperscriptOffset = -5;
inline constexpr int kTabWidth = 150;
inline constexpr int kBoxAbove = 5;   // a box's top line lies this far above the line's y
inline constexpr int kBoxBelow = 25;  // and its bottom line this far below
inline constexpr int kBoxPadding = 5; // text after a bar starts this far right of it

// Walks `line` from (x, y) and returns its drawing steps in drawing order.
// Consecutive characters of the same font, offset and background form one text
// run. Only the first kMaxLineLength characters count.
std::vector<TDrawStep> interpretLine(std::string_view line, TMarkupDialect dialect, int x, int y,
                                     const TCharWidth &width, TMarkupCarry &carry);
