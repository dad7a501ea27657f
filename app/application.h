// The application's general error handler. A runtime error (TRunError) or any
// other std::exception that escapes an event handler is shown in a message box
// and the program goes on; whatever the handler changed before stays changed.
// Every handler the window wires runs inside guarded(); TApplication::notify
// is the last net for anything that still escapes an event.
//
// Only one box is open at a time. The box runs its own event loop, in which
// timers, repaints and mouse moves go on and may fail again: those errors do
// not open boxes of their own. The last of them is shown in red in the status
// line once the box has closed.
#pragma once

#include <QApplication>

#include <exception>
#include <utility>

// Shows the text of the exception being handled in the error message box.
void showCurrentException();

template <typename F>
void guarded(F &&handler)
{
    try {
        std::forward<F>(handler)();
    } catch (...) {
        showCurrentException();
    }
}

class TApplication : public QApplication
{
    Q_OBJECT

public:
    // Also prepares the process: a write beyond the file-size limit fails
    // with an error instead of ending the program.
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
