#include "application.h"

#include "dialogs.h"
#include "paramUnit.h"

#include <QString>

#include <csignal>

namespace {

// The error box being open, and what failed meanwhile.
bool boxOpen = false;
QString missedText;
bool missed = false;

QString currentExceptionText()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace

void showCurrentException()
{
    const QString text = currentExceptionText();
    if (boxOpen) {
        missedText = text;
        missed = true;
        return;
    }
    struct TBoxOpen {
        TBoxOpen() { boxOpen = true; }
        ~TBoxOpen() { boxOpen = false; }
    };
    {
        const TBoxOpen open;
        dialogs().showErrorBox(QApplication::activeWindow(), text);
    }
    if (missed) {
        missed = false;
        showMsg(mkError, missedText);
    }
}

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // By default the kernel ends a process that writes beyond its file-size
    // limit; ignored, the write fails and the export reports it.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentException();
        return false;
    }
}
