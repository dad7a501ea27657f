#include "markup.h"

#include <algorithm>
#include <utility>

namespace {

constexpr char kEscape = '`';
constexpr int kMaxTargetDigits = 3;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

TDrawStep step(TStepKind kind, int x, int y, int x2 = 0, int y2 = 0)
{
    TDrawStep s;
    s.kind = kind;
    s.x = x;
    s.y = y;
    s.x2 = x2;
    s.y2 = y2;
    return s;
}

// The walk over one line: the drawing state and the steps issued so far.
class TLineWalk {
public:
    TLineWalk(TMarkupDialect dialect, int x, int y, const TCharWidth &width)
        : m_dialect(dialect), m_x(x), m_y(y), m_width(width)
    {
    }

    void walk(std::string_view line, bool escape)
    {
        for (const char c : line.substr(0, std::min(line.size(), kMaxLineLength))) {
            if (m_targetDigits >= 0) {
                if (isDigit(c) && m_targetDigits < kMaxTargetDigits) {
                    m_target = m_target * 10 + (c - '0');
                    ++m_targetDigits;
                    continue;
                }
                endTarget();
            }
            if (escape) {
                escape = false;
                command(upper(c));
            } else if (c == kEscape) {
                escape = true;
            } else {
                draw(static_cast<unsigned char>(c));
            }
        }
        if (m_targetDigits >= 0)
            endTarget();
        closeBox();
        m_escapeLeft = escape;
    }

    bool escapeLeft() const { return m_escapeLeft; }
    std::vector<TDrawStep> steps() && { return std::move(m_steps); }

private:
    void defaults()
    {
        m_font = TMarkupFont{};
        m_opaque = false;
        m_offset = 0;
    }

    void command(char c)
    {
        if (m_dialect == mdInfo) {
            switch (c) {
            case 'F': m_font.style = fsBold; break;
            case 'I': m_font.style = fsItalic; break;
            case 'L': m_font.height = kInfoLargeHeight; break;
            case 'N': defaults(); break;
            default: break;
            }
            return;
        }
        switch (c) {
        case 'B': m_font.height = kHelpSmallHeight; m_offset = kSubscriptOffset; break;
        case 'F': m_font.style = fsBold; break;
        case 'I': m_font.style = fsItalic; break;
        case 'L': m_font.height = kHelpLargeHeight; m_offset = 0; break;
        case 'M': m_opaque = true; break;
        case 'N': defaults(); closeBox(); break;
        case 'P': m_font.height = kHelpSmallHeight; m_offset = kSuperscriptOffset; break;
        case 'S': m_font.height = kHelpSmallHeight; m_offset = 0; break;
        case 'T': tab(); break;
        case '[': boxMark(); break;
        case 'J': m_target = 0; m_targetDigits = 0; break;
        default: break;
        }
    }

    void tab()
    {
        const int to = (m_x / kTabWidth + 1) * kTabWidth;
        m_steps.push_back(step(skTab, m_x, m_y, to));
        m_x = to;
    }

    void endTarget()
    {
        if (m_targetDigits > 0) {
            m_steps.push_back(step(skTarget, m_x, m_y));
            m_steps.back().target = m_target;
        }
        m_targetDigits = -1;
    }

    // The box's top and bottom lines run from its bar to `to`. They are drawn
    // as one segment where the lines of the single characters meet end to end.
    void boxLines(int to)
    {
        if (to != m_boxStart)
            m_steps.push_back(step(skLines, m_boxStart, m_y - kBoxAbove, to, m_y + kBoxBelow));
    }

    // A box mark closes an open box up to the current position and opens the next.
    void boxMark()
    {
        if (m_boxOpen)
            boxLines(m_x);
        m_boxOpen = true;
        m_boxStart = m_savedX = m_x;
        m_steps.push_back(step(skBar, m_x, m_y - kBoxAbove, m_x, m_y + kBoxBelow));
        m_x += kBoxPadding;
    }

    // Closing without a mark frames the box up to the start of its last
    // character, as far as the lines had grown.
    void closeBox()
    {
        if (m_boxOpen)
            boxLines(m_savedX);
        m_boxOpen = false;
    }

    void draw(unsigned char ch)
    {
        const bool continues = !m_steps.empty() && m_steps.back().kind == skText && m_runEnd == m_x &&
                               m_steps.back().font == m_font && m_steps.back().offset == m_offset &&
                               m_steps.back().opaque == m_opaque;
        if (continues)
            m_steps.back().text.push_back(static_cast<char>(ch));
        else {
            TDrawStep &run = m_steps.emplace_back(step(skText, m_x, m_y));
            run.offset = m_offset;
            run.font = m_font;
            run.opaque = m_opaque;
            run.text.assign(1, static_cast<char>(ch));
        }
        // The box's lines reach the start of this character.
        if (m_boxOpen)
            m_savedX = m_x;
        m_x += m_width(ch, m_font);
        m_runEnd = m_x;
    }

    TMarkupDialect m_dialect;
    int m_x;
    int m_y;
    const TCharWidth &m_width;
    TMarkupFont m_font;
    bool m_opaque = false;
    int m_offset = 0;
    bool m_boxOpen = false;
    int m_boxStart = 0; // x of the open box's bar
    int m_savedX = 0;   // how far its lines reach
    int m_runEnd = 0;   // x after the last character of the last text run
    int m_target = 0;
    int m_targetDigits = -1; // digits read after J; -1 = not reading a target
    bool m_escapeLeft = false;
    std::vector<TDrawStep> m_steps;
};

} // namespace

std::vector<TDrawStep> interpretLine(std::string_view line, TMarkupDialect dialect, int x, int y,
                                     const TCharWidth &width, TMarkupCarry &carry)
{
    TLineWalk walk(dialect, x, y, width);
    walk.walk(line, dialect == mdInfo && carry.escape);
    carry.escape = dialect == mdInfo && walk.escapeLeft();
    return std::move(walk).steps();
}
