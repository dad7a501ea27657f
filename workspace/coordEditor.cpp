// The coordinate editor: one row of x and y fields per corner of the edited
// polygon; "OK" applies all visible rows at once or nothing.
#include "paramUnit.h"

#include <QLineEdit>

#include <cfloat>
#include <charconv>
#include <string>

namespace {

// A text wider than its field is shown from its start: its sign and leading
// digits stay in sight.
void showText(QLineEdit *field, const QString &text)
{
    field->setText(text);
    field->setCursorPosition(0);
}

} // namespace

void showCoords()
{
    for (int i = 1; i <= 12; ++i) {
        QLineEdit *xField = ui.coordEdits[2 * i - 1];
        QLineEdit *yField = ui.coordEdits[2 * i];
        if (i <= editPoly->count) {
            showText(xField, QString::fromStdString(rt::format3(editPoly->points[i].x)));
            showText(yField, QString::fromStdString(rt::format3(editPoly->points[i].y)));
            xField->setVisible(true);
            yField->setVisible(true);
        } else {
            xField->setVisible(false);
            yField->setVisible(false);
        }
    }
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the number grammar exactly; from_chars alone would also take "inf",
// "nan" and hexadecimal forms.
bool isNumberText(const std::string &s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    return i == s.size();
}

} // namespace

double parseField(const QString &text, bool &failure)
{
    failure = true;
    QString trimmed = text;
    while (trimmed.startsWith(u' '))
        trimmed.remove(0, 1);
    while (trimmed.endsWith(u' '))
        trimmed.chop(1);
    if (trimmed.size() > 4000) // far beyond any number a double can tell apart
        return 0;
    bool ascii = true;
    for (QChar c : trimmed)
        ascii = ascii && c.unicode() < 128;
    if (!ascii)
        return 0;
    std::string s = trimmed.toStdString();
    if (!isNumberText(s))
        return 0;
    // from_chars does not take a leading plus.
    const char *first = s.data() + (s[0] == '+' ? 1 : 0);
    const char *last = s.data() + s.size();
    double value = 0;
    const auto res = std::from_chars(first, last, value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double. Too large is an error; a value
        // below the smallest double is read as what it rounds to.
        long double wide = 0;
        const auto wideRes = std::from_chars(first, last, wide, std::chars_format::general);
        if (wideRes.ec == std::errc() && std::fabs(wide) > DBL_MAX)
            return 0;
        if (wideRes.ec == std::errc()) {
            value = static_cast<double>(wide);
        } else {
            // Beyond even the extended range. With at most 4000 characters the
            // mantissa shifts the decimal exponent by less than 4000, so the
            // exponent's sign tells a huge value from a tiny one.
            const auto ePos = s.find_first_of("eE");
            if (ePos == std::string::npos || s[ePos + 1] != '-')
                return 0;
            value = 0;
        }
    } else if (res.ec != std::errc() || res.ptr != last) {
        return 0;
    }
    if (s[0] == '-' && value == 0)
        value = -0.0;
    failure = false;
    return value;
}

double parseField(const QLineEdit *field, bool &failure) { return parseField(field->text(), failure); }

void applyEdits()
{
    TPolygon &target = *editPoly;
    const int n = target.count;
    TArray<double, 1, 24> values{};
    for (int i = 1; i <= 2 * n; ++i) {
        bool failure = false;
        values[i] = parseField(ui.coordEdits[i], failure);
        if (failure) {
            showMsg(mkError, "edit error");
            return;
        }
    }
    for (int k = 1; k <= n; ++k)
        target.points[k] = {values[2 * k - 1], values[2 * k]};
    // A fault of the shape check leaves the applied corners drawn pale and
    // "calculate" refusing them; it is raised only then, and "edit OK" is
    // not claimed for an edit whose check failed.
    std::exception_ptr fault;
    AshapeOK = checkShapeOf(polyA, fault);
    BshapeOK = checkShapeOf(polyB, fault);
    redrawPlot();
    if (fault) {
        showMsg(mkInfo, QString());
        std::rethrow_exception(fault);
    }
    showMsg(mkInfo, "edit OK");
}
