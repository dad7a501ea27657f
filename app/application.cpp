#include "application.h"

#include "dialogs.h"

#include <QString>

void showCurrentException()
{
    QString text;
    try {
        throw;
    } catch (const std::exception &e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = "Unknown error";
    }
    dialogs().showErrorBox(QApplication::activeWindow(), text);
}

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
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
