/*
 * Shows the info text in a modal window. The stored lines are copied into ListBox1 once. Each
 * paint unscrambles them again, interprets them as info mark-up and draws them, so nothing drawn
 * is kept between paints.
 */
#include "InfoUnit.h"

#include "helpunit.h"
#include "markup.h"
#include "markupPaint.h"
#include "storedText.h"

#include <QKeyEvent>
#include <QPainter>

// Null until the program sets it; while it is null, openInfoWindow does nothing.
Tinfoform *infoform = nullptr;

namespace {
const QColor kFace(240, 240, 240);
const QColor kTextColour(0, 0, 0);
} // namespace

Tinfoform::Tinfoform(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    for (int i = 0; i < infoStoredText.count; ++i)
        ListBox1 << QString::fromLatin1(infoStoredText.lines[i]);
    setWindowTitle("Info");
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);
    QPalette p = palette();
    p.setColor(QPalette::Window, kFace);
    p.setColor(QPalette::WindowText, kTextColour);
    setPalette(p);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

int Tinfoform::ShowInfo()
{
    // Rearmed before exec, so the first failure of this opening is shown.
    m_guard.rearm();
    return exec();
}

void openInfoWindow()
{
    if (infoform)
        infoform->ShowInfo();
}

void Tinfoform::FormPaint()
{
    QPainter p(this);
    // An escape at the end of a line makes the next line's first character a command.
    TMarkupCarry carry;
    // Lines below the window are not drawn: nothing of them could show.
    for (int i = 0, y = kFirstLineY; i < ListBox1.size() && y < height(); ++i, y += kLineHeight) {
        const std::string line = UnscrambleLine(ListBox1[i]).toLatin1().toStdString();
        paintSteps(p, interpretLine(line, mdInfo, kTextX, y, markupWidths(), carry),
                   palette().color(QPalette::WindowText));
    }
}

// A paint that throws is abandoned and the failure is reported through the guard, not from inside
// the paint event.
void Tinfoform::paintEvent(QPaintEvent *) { m_guard.run(this, [&] { FormPaint(); }); }

void Tinfoform::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // Escape closes with an accepted result rather than the rejection QDialog would give.
        done(QDialog::Accepted);
        return;
    }
    QDialog::keyPressEvent(event);
}
