// The status line: the one way the program reports to the user.
#include "paramUnit.h"

#include <QLabel>

QString lastMsg;
TMsgKind lastMsgKind = mkInfo;

void showMsg(TMsgKind kind, const QString &text)
{
    QString shown = text;
    // mkRestore shows the remembered message in its remembered kind, which is only ever mkError or
    // mkInfo, so it comes back red or black.
    if (kind == mkRestore) {
        shown = lastMsg;
        kind = lastMsgKind;
    }
    QColor colour(0, 0, 0);
    switch (kind) {
    // A hint is grey and leaves lastMsg alone, so a later mkRestore can bring the message back.
    case mkHint:
        colour = QColor(128, 128, 128);
        break;
    case mkError:
        colour = QColor(255, 0, 0);
        lastMsg = shown;
        lastMsgKind = mkError;
        break;
    case mkInfo:
    case mkRestore:
        lastMsg = shown;
        lastMsgKind = mkInfo;
        break;
    }
    // The memory above is updated even before the label exists.
    if (!ui.msgbox)
        return;
    QPalette palette = ui.msgbox->palette();
    palette.setColor(QPalette::WindowText, colour);
    ui.msgbox->setPalette(palette);
    ui.msgbox->setText(shown);
}
