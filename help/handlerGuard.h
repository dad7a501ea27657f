// Event handlers of the help and info windows run under a guard. A failure
// abandons the handler; the window's own clean-up (the caller's part: stopping
// the page-repeat timer) follows at once, and the failure goes to the
// application's general error handler, queued, so that it is shown outside the
// paint or timer event that raised it. Only the first failure of each opening
// of the window is shown: a fault that recurs on every paint, tick or mouse
// move never stacks a box per event.
#pragma once

#include <QObject>

#include <exception>

class THandlerGuard {
public:
    // A new opening of the window: its first failure is shown again.
    void rearm()
    {
        m_reported = false;
        m_failures = 0;
    }

    // Runs `handler`; false when it failed.
    template <typename F>
    bool run(QObject *context, F &&handler)
    {
        try {
            handler();
            return true;
        } catch (...) {
            report(context, std::current_exception());
            return false;
        }
    }

    // Failures so far in this opening, shown or not.
    int failures() const { return m_failures; }

private:
    void report(QObject *context, std::exception_ptr error);

    bool m_reported = false;
    int m_failures = 0;
};
