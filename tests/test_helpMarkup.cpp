// The mark-up interpreter, the stored form of the texts and their readable
// sources, and the build's text generator refusing text the windows cannot show.
#include "markup.h"
#include "textCodec.h"
#include "textSource.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Steps as text, so that a table row reads like what it draws.

std::string style(const TMarkupFont &f)
{
    // Builds "h" plus the height, so the default help font reads "h20" and the small one "h17";
    // bold and italic are each compared on their own, so any other style adds no word.
    std::string s(1, 'h');
    s += std::to_string(f.height);
    if (f.style == fsBold)
        s += " bold";
    if (f.style == fsItalic)
        s += " italic";
    return s;
}

// Joins the steps with " | " in the order interpretLine returned them, each kind in a short form
// of its own; an empty step list gives an empty string, which is what the empty-line rows expect.
std::string describe(const std::vector<TDrawStep> &steps)
{
    std::ostringstream out;
    for (const TDrawStep &s : steps) {
        // tellp() is still 0 only before anything is written, so the separator goes between steps
        // and never in front of the first.
        if (out.tellp() > 0)
            out << " | ";
        switch (s.kind) {
        case skText:
            // The printed y is y + offset, so a text row shows where the glyphs land: `B on the
            // line at y 24 prints 31 and `P prints 19.
            out << "text " << s.x << "," << s.y + s.offset << " '" << s.text << "' " << style(s.font);
            if (s.opaque)
                out << " marked";
            break;
        case skBar: out << "bar " << s.x << " " << s.y << ".." << s.y2; break;
        case skLines: out << "lines " << s.x << ".." << s.x2 << " at " << s.y << "," << s.y2; break;
        case skTab: out << "tab " << s.x << "->" << s.x2; break;
        case skTarget: out << "target " << s.target; break;
        }
    }
    return out.str();
}

// Characters of their own widths: i 4, W 16, any other 10, scaled with the
// font height; bold adds 1.
int width(unsigned char ch, const TMarkupFont &f)
{
    // Worked numbers: at height 20 'a' is 10 * 20 / 20 = 10, at height 17 it is 10 * 17 / 20 = 8
    // after integer division, and bold makes either one pixel wider; these give the x values 18,
    // 19 and 21 in the table below.
    const int base = ch == 'i' ? 4 : ch == 'W' ? 16 : 10;
    return base * f.height / 20 + (f.style == fsBold ? 1 : 0);
}
// interpretLine receives these fixed widths instead of a real font's, so every expected x below
// can be worked out by hand.
const TCharWidth kWidth = width;

// Each call gets a fresh carry, so no escape from an earlier row leaks in; the help body starts at
// x 10 on a line at y 24.
std::string help(std::string_view line, int y = 24)
{
    TMarkupCarry carry;
    return describe(interpretLine(line, mdHelp, 10, y, kWidth, carry));
}

// The info window's counterpart: text at x 20 on a line at y 20, again with a fresh carry.
std::string info(std::string_view line, int y = 20)
{
    TMarkupCarry carry;
    return describe(interpretLine(line, mdInfo, 20, y, kWidth, carry));
}

} // namespace

// ---------------------------------------------------------------------------
// The interpreter

TEST(Markup, HelpLinesGiveTheirDrawingSteps)
{
    struct Row {
        const char *name;
        std::string line;
        std::string steps;
    };
    // Tab stops lie at multiples of 150 and a tab always moves on to the next one, so text ending
    // exactly on 150 (10 + 14 * 10) tabs to 300. A box bar runs from y - 5 to y + 25 (19..49 at y
    // 24) and the boxed text starts 5 past it; each closing `[ draws the frame lines from the
    // box's start and a bar that begins the next cell. A box left open, or closed by `N, is framed
    // only up to the start of its last character: 25 for 'ab' starting at 15.
    const std::vector<Row> rows = {
        {"plain text is one run", "ab", "text 10,24 'ab' h20"},
        {"empty line", "", ""},
        {"x advances by each character's own width", "iWi`Tx", "text 10,24 'iWi' h20 | tab 34->150 | text 150,24 'x' h20"},
        {"escape at the end draws nothing", "ab`", "text 10,24 'ab' h20"},
        {"lone escape", "`", ""},
        {"tab at x = 10 goes to 150", "`Tx", "tab 10->150 | text 150,24 'x' h20"},
        {"tab at x = 150 goes to 300", "`T`Tx", "tab 10->150 | tab 150->300 | text 300,24 'x' h20"},
        {"tab exactly at a multiple moves a full step", "aaaaaaaaaaaaaa`Tx",
         "text 10,24 'aaaaaaaaaaaaaa' h20 | tab 150->300 | text 300,24 'x' h20"},
        {"box around two letters", "`[ab`[",
         "bar 10 19..49 | text 15,24 'ab' h20 | lines 10..35 at 19,49 | bar 35 19..49"},
        {"box of a row of two cells", "`[a`[b`[",
         "bar 10 19..49 | text 15,24 'a' h20 | lines 10..25 at 19,49 | bar 25 19..49 | text 30,24 'b' h20 | "
         "lines 25..40 at 19,49 | bar 40 19..49"},
        {"box left open frames up to its last character", "`[ab",
         "bar 10 19..49 | text 15,24 'ab' h20 | lines 10..25 at 19,49"},
        {"N closes a box without drawing on", "`[ab`Ncd",
         "bar 10 19..49 | text 15,24 'ab' h20 | lines 10..25 at 19,49 | text 35,24 'cd' h20"},
        {"box mark on an empty box", "`[`[", "bar 10 19..49 | lines 10..15 at 19,49 | bar 15 19..49"},
        {"tab inside a box is framed", "`[a`Tb`[",
         "bar 10 19..49 | text 15,24 'a' h20 | tab 25->150 | text 150,24 'b' h20 | lines 10..160 at 19,49 | "
         "bar 160 19..49"},
        {"M without N marks to the end of the line", "a`Mbc", "text 10,24 'a' h20 | text 20,24 'bc' h20 marked"},
        {"N ends the marking", "`Mab`Ncd", "text 10,24 'ab' h20 marked | text 30,24 'cd' h20"},
        {"B is small and lowered by 7", "`Bab", "text 10,31 'ab' h17"},
        {"P is small and raised by 5", "`Pab", "text 10,19 'ab' h17"},
        {"S is small, not moved", "`Bx`Sy", "text 10,31 'x' h17 | text 18,24 'y' h17"},
        {"L is large and not moved", "`Px`Ly", "text 10,19 'x' h17 | text 18,24 'y' h24"},
        {"F is bold", "`Fab", "text 10,24 'ab' h20 bold"},
        {"I replaces bold", "`F`Iab", "text 10,24 'ab' h20 italic"},
        {"N restores every default", "`F`B`Ma`Nb", "text 10,31 'a' h17 bold marked | text 19,24 'b' h20"},
        {"lower case commands", "`fa`bb", "text 10,24 'a' h20 bold | text 21,31 'b' h17 bold"},
        {"unknown commands are dropped", "a`Zb`1c`?d", "text 10,24 'abcd' h20"},
        {"escaped backtick is dropped", "a``b", "text 10,24 'ab' h20"},
        {"jump target of three digits", "`J012Contents", "target 12 | text 10,24 'Contents' h20"},
        {"jump target ends at a non-digit", "`j7 x", "target 7 | text 10,24 ' x' h20"},
        {"jump target takes at most three digits", "`J1234", "target 123 | text 10,24 '4' h20"},
        {"jump without digits sets nothing", "`Jx", "text 10,24 'x' h20"},
        {"jump target at the end of the line", "ab`J5", "text 10,24 'ab' h20 | target 5"},
        {"escape right after a jump target", "`J3`Fa", "target 3 | text 10,24 'a' h20 bold"},
    };
    // The row's name and source line are streamed onto a failure, so a broken row names itself.
    for (const Row &r : rows)
        EXPECT_EQ(help(r.line), r.steps) << r.name << ": " << r.line;
}

// Everything after the 255th character is cut before interpretation, so 300 letters come out as a
// single text step of exactly 255.
TEST(Markup, OnlyTheFirst255CharactersCount)
{
    TMarkupCarry carry;
    const std::vector<TDrawStep> steps = interpretLine(std::string(300, 'a'), mdHelp, 10, 24, kWidth, carry);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].text, std::string(255, 'a'));
    // Commands beyond the limit are not obeyed either.
    const std::vector<TDrawStep> cut = interpretLine(std::string(255, 'a') + "`Tb", mdHelp, 10, 24, kWidth, carry);
    // The `T stands just past the 255th character, so it is cut off with the rest and no tab step
    // appears.
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].text.size(), 255u);
}

TEST(Markup, InfoLinesKnowOnlyFontCommands)
{
    struct Row {
        const char *name;
        std::string line;
        std::string steps;
    };
    const std::vector<Row> rows = {
        {"plain", "ab", "text 20,20 'ab' h20"},
        {"L is 30 high", "a`Lb`Nc", "text 20,20 'a' h20 | text 30,20 'b' h30 | text 45,20 'c' h20"},
        {"bold and italic", "`Fa`Ib", "text 20,20 'a' h20 bold | text 31,20 'b' h20 italic"},
        {"help commands are ignored", "`Ba`Mb`Tc`[d`J2e`Pf`Sg", "text 20,20 'abcd2efg' h20"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(info(r.line), r.steps) << r.name << ": " << r.line;
}

TEST(Markup, AnEscapeAtTheEndOfAnInfoLineCarriesOver)
{
    TMarkupCarry carry;
    // In info mode a backtick ending the line draws nothing and is remembered in the carry.
    EXPECT_EQ(describe(interpretLine("ab`", mdInfo, 20, 20, kWidth, carry)), "text 20,20 'ab' h20");
    EXPECT_TRUE(carry.escape);
    // The first character of the next line is the command.
    EXPECT_EQ(describe(interpretLine("Lcd", mdInfo, 20, 45, kWidth, carry)), "text 20,45 'cd' h30");
    // Using the carried escape on "L" clears the flag again.
    EXPECT_FALSE(carry.escape);
    // The command changed that line only: the next one starts with the defaults.
    EXPECT_EQ(describe(interpretLine("e", mdInfo, 20, 70, kWidth, carry)), "text 20,70 'e' h20");

    // In the help text the escape ends with its line.
    TMarkupCarry helpCarry;
    // The same line in help mode leaves the flag unset, so the next line's F is drawn as a letter,
    // not obeyed.
    interpretLine("ab`", mdHelp, 10, 24, kWidth, helpCarry);
    EXPECT_FALSE(helpCarry.escape);
    EXPECT_EQ(describe(interpretLine("Fcd", mdHelp, 10, 48, kWidth, helpCarry)), "text 10,48 'Fcd' h20");
}

// ---------------------------------------------------------------------------
// The stored form

namespace {
// Each int is narrowed to char, so codes above 127 and zero can be written as numbers; push_back
// keeps a zero byte, where a C string literal would end.
std::string bytes(std::initializer_list<int> codes)
{
    std::string s;
    for (int c : codes)
        s.push_back(static_cast<char>(c));
    return s;
}
} // namespace

TEST(TextCodec, UnscramblesPairsThroughTheBitTable)
{
    // 'A' = bits 0 and 6, which the table puts at bits 9 and 7 of the pair's
    // value: v = 0x280, low seven bits 0 in the first character, high 5 in the second.
    struct Row {
        const char *name;
        std::string stored;
        std::string plain;
    };
    // The rows treat 20 as the stored code with no bits set and 147 as the one with all seven set.
    // Stored characters are read in pairs, each pair giving one byte; an unpaired last character
    // is dropped, so the result has half the length rounded down and a single character gives an
    // empty string.
    const std::vector<Row> rows = {
        {"one pair", bytes({20, 25}), "A"},
        {"filler bits carry nothing", bytes({20 + 0x02 + 0x10 + 0x40, 25 + 0x02 + 0x08}), "A"},
        {"all bits set", bytes({147, 147}), "\xFF"},
        {"no bits set", bytes({20, 20}), std::string(1, '\0')},
        {"odd length: the last character is ignored", bytes({20, 25, 99}), "A"},
        {"a single character gives nothing", bytes({99}), ""},
        {"empty", "", ""},
        {"two pairs in order", bytes({20, 25, 20, 20}), std::string("A\0", 2)},
    };
    for (const Row &r : rows)
        EXPECT_EQ(UnscrambleBytes(r.stored), r.plain) << r.name;
}

// Codes below kStoredCodeBase lie outside what ScrambleBytes writes, yet every first code from 0
// to 255, with a spread of second codes, still yields exactly one byte for the pair.
TEST(TextCodec, CodesBelow20AreUnscrambledWithoutFault)
{
    // Only the build's own text is stored, and it never holds such codes;
    // anything else still unscrambles to something of half the length.
    for (int c1 = 0; c1 < 256; ++c1)
        for (int c2 : {0, 19, 20, 147, 255})
            EXPECT_EQ(UnscrambleBytes(bytes({c1, c2})).size(), 1u);
}

TEST(TextCodec, ScramblingRoundTripsEveryByteWithStoredCodesFrom20To147)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // All 256 byte values are scrambled under four seeds, including 0 and the largest 32-bit
    // value; each seed gets a filler variable of its own.
    for (std::uint32_t seed : {0u, 1u, 0x48454C50u, 0xFFFFFFFFu}) {
        std::uint32_t filler = seed;
        const std::string stored = ScrambleBytes(all, filler);
        // Each byte becomes exactly two stored characters.
        ASSERT_EQ(stored.size(), 2 * all.size()) << "seed " << seed;
        for (const char c : stored) {
            const int code = static_cast<unsigned char>(c);
            // The two bounds keep every stored code within kStoredCodeBase to kStoredCodeBase +
            // 127, the 20 to 147 of the test's name, whatever the filler.
            EXPECT_GE(code, kStoredCodeBase) << "seed " << seed;
            EXPECT_LE(code, kStoredCodeBase + 127) << "seed " << seed;
        }
        // The filler leaves no trace after unscrambling: all 256 bytes come back unchanged under
        // every seed.
        EXPECT_EQ(UnscrambleBytes(stored), all) << "seed " << seed;
    }
    // The filler makes equal characters look different when stored.
    std::uint32_t filler = 7;
    const std::string stored = ScrambleBytes("eeee", filler);
    // Only the first three of the four pairs are compared; three distinct pairs for three equal
    // letters show that the filler changes between characters.
    EXPECT_EQ(std::set<std::string>({stored.substr(0, 2), stored.substr(2, 2), stored.substr(4, 2)}).size(), 3u);
}

// ---------------------------------------------------------------------------
// The readable sources

namespace {

// One "line: message" row per parser error, streamed onto failed assertions so the parser's own
// complaints show.
std::string messages(const TParsedText &t)
{
    std::string s;
    for (const TSourceError &e : t.errors)
        s += std::to_string(e.line) + ": " + e.message + "\n";
    return s;
}

// A source of n pages titled P1, P2 and so on, each with bodyLines lines of "line"; pages(256) is
// one page over the limit checked below.
std::string pages(int n, int bodyLines = 1)
{
    std::string s;
    for (int p = 1; p <= n; ++p) {
        s += "@page P" + std::to_string(p) + "\n";
        for (int i = 0; i < bodyLines; ++i)
            s += "line\n";
    }
    return s;
}

} // namespace

TEST(TextSource, HelpPagesAreFilledTo25Lines)
{
    // Comments are dropped wherever they stand, even inside a page, while a blank line within the
    // page is kept; the trailing blank lines of the last page are dropped.
    const TParsedText t = parseHelpSource("// a comment\n@page One\nfirst\n\n// inside\nthird\n@page Two\nx\n\n\n");
    ASSERT_TRUE(t.ok()) << messages(t);
    // 27 = 25 for page One, its title plus 24 body lines after filling, and 2 for page Two, which
    // as the last page is not filled.
    ASSERT_EQ(t.lines.size(), 27u);
    // The title is the rest of the @page line and becomes the page's first stored line.
    EXPECT_EQ(t.lines[0], "One");
    EXPECT_EQ(t.lines[1], "first");
    EXPECT_EQ(t.lines[2], "");
    EXPECT_EQ(t.lines[3], "third");
    for (int i = 4; i < 25; ++i)
        EXPECT_EQ(t.lines[i], "") << "filling line " << i;
    EXPECT_EQ(t.lines[25], "Two");
    EXPECT_EQ(t.lines[26], "x"); // the last page ends with its last line
}

TEST(TextSource, HelpSourceKeepsLatin1AndWindowsLineEnds)
{
    // The source is UTF-8: the micro sign and the multiplication sign, two bytes each, become the
    // single Latin-1 bytes B5 and D7, and the \r of each line end is removed.
    const TParsedText t = parseHelpSource("@page\r\n10 \xC2\xB5s \xC3\x97 2\r\n");
    ASSERT_TRUE(t.ok()) << messages(t);
    ASSERT_EQ(t.lines.size(), 2u);
    // An @page with nothing after it gives an empty title.
    EXPECT_EQ(t.lines[0], "");
    EXPECT_EQ(t.lines[1], "10 \xB5s \xD7 2");
}

TEST(TextSource, HelpSourceBreakingTheLimitsIsRefusedWithItsLine)
{
    struct Row {
        const char *name;
        std::string source;
        int line;
        std::string message;
    };
    // Each row gives the source line the first error must name, 0 for faults of the whole source,
    // and a piece of its message. The title obeys the same 255-character limit as the body. In
    // "last page full" the page has 24 body lines: filled to 25, it would be followed by one more
    // empty page, as 50 stored lines give three pages in the window tests, and the parser reports
    // this at that page's last line.
    const std::vector<Row> rows = {
        {"line of 256 characters", "@page A\n" + std::string(256, 'x') + "\n", 2, "line of 256 characters"},
        {"title of 256 characters", "@page " + std::string(256, 'x') + "\n", 1, "line of 256 characters"},
        {"tab character", "@page A\na\tb\n", 2, "write `T"},
        {"control character", "@page A\na\x01" "b\n", 2, "control character U+0001"},
        {"C1 control character", "@page A\na\xC2\x85\n", 2, "control character U+0085"},
        {"character outside Latin-1", "@page A\na \xE2\x80\x94 b\n", 2, "U+2014"},
        {"invalid UTF-8", "@page A\na\xC3(b\n", 2, "invalid UTF-8"},
        {"25 body lines", "@page A\n" + std::string(25, '\n') + "@page B\n", 26, "more than 24 lines"},
        {"text before the first page", "hello\n@page A\n", 1, "before the first"},
        {"unknown directive", "@page A\n@pgae B\n", 2, "unknown directive"},
        {"no page at all", "// only a comment\n", 0, "no page"},
        {"256 pages", pages(256), 0, "256 pages; at most 255"},
        {"last page full", "@page A\n" + std::string(23, '\n') + "last\n", 25, "empty page after it"},
        {"jump to a missing page", "@page A\n`J003go\n@page B\n", 2, "jump target page 3 does not exist"},
        {"jump to page 0", "@page A\n`J000go\n", 2, "jump target page 0"},
    };
    for (const Row &r : rows) {
        const TParsedText t = parseHelpSource(r.source);
        ASSERT_FALSE(t.ok()) << r.name;
        // Only the first error is checked, and its message need only contain the row's text.
        EXPECT_EQ(t.errors[0].line, r.line) << r.name << "\n" << messages(t);
        EXPECT_NE(t.errors[0].message.find(r.message), std::string::npos) << r.name << "\n" << messages(t);
    }
    // The limits themselves are fine.
    EXPECT_TRUE(parseHelpSource("@page A\n" + std::string(255, 'x') + "\n").ok());
    // 255 pages are still accepted; 256 is refused above.
    EXPECT_TRUE(parseHelpSource(pages(255)).ok());
    // A jump to a page that exists passes, even with no text after its digits.
    EXPECT_TRUE(parseHelpSource("@page A\n`J002\n@page B\n").ok());
}

TEST(TextSource, InfoSourceIsShownAsWritten)
{
    // Info lines keep their markup exactly, including a closing backtick that carries over to the
    // next line; comments and trailing blank lines are dropped.
    const TParsedText t = parseInfoSource("// comment\n`LTitle\n\nline`\n\n\n");
    ASSERT_TRUE(t.ok()) << messages(t);
    EXPECT_EQ(t.lines, (std::vector<std::string>{"`LTitle", "", "line`"}));

    struct Row {
        const char *name;
        std::string source;
        std::string message;
    };
    // 257 one-character lines, one over the 256-line limit.
    std::string many;
    for (int i = 0; i < 257; ++i)
        many += "x\n";
    const std::vector<Row> rows = {
        {"empty", "// nothing\n\n", "empty"},
        {"257 lines", many, "257 lines; at most 256"},
        {"long line", std::string(256, 'x'), "line of 256 characters"},
        {"tab", "a\tb", "write `T"},
    };
    for (const Row &r : rows) {
        const TParsedText bad = parseInfoSource(r.source);
        ASSERT_FALSE(bad.ok()) << r.name;
        // As in the help table only the first error's message is matched, here without its line.
        EXPECT_NE(bad.errors[0].message.find(r.message), std::string::npos) << r.name << "\n" << messages(bad);
    }
}

// ---------------------------------------------------------------------------
// The generator of the build

TEST(TextGenerator, RefusesBadTextWithAClearErrorAndWritesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QString &name, const QByteArray &text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("help.txt", "@page A\nfine\n" + QByteArray(300, 'x') + "\n");
    write("info.txt", "Areolith\n");
    const QString out = dir.filePath("stored.cpp");

    QProcess gen;
    // The arguments are the help source, the info source and the output file; HELP_TEXT_GENERATOR
    // is supplied by the build as the generator's path.
    gen.start(HELP_TEXT_GENERATOR, {dir.filePath("help.txt"), dir.filePath("info.txt"), out});
    // Waits up to 30 seconds, so a hanging generator fails here instead of blocking the run.
    ASSERT_TRUE(gen.waitForFinished(30000));
    EXPECT_NE(gen.exitCode(), 0);
    const QString err = QString::fromUtf8(gen.readAllStandardError());
    // The error appears on standard error as path:line: error: message, giving the real length 300
    // rather than only the limit.
    EXPECT_TRUE(err.contains(dir.filePath("help.txt") + ":3: error: line of 300 characters")) << err.toStdString();
    // A refused run leaves no output file at all, not even a partial one.
    EXPECT_FALSE(QFile::exists(out));

    // The same texts within the limits are stored.
    write("help.txt", "@page A\nfine\n");
    // The same QProcess is started again now that its first run has finished; with valid text the
    // generator exits with 0 and writes the file.
    gen.start(HELP_TEXT_GENERATOR, {dir.filePath("help.txt"), dir.filePath("info.txt"), out});
    ASSERT_TRUE(gen.waitForFinished(30000));
    EXPECT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(out));
}
