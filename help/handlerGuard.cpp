#include "handlerGuard.h"

#include <QMetaObject>

void THandlerGuard::report(QObject *context, std::exception_ptr error)
{
    ++m_failures;
    if (m_reported)
        return;
    m_reported = true;
    // Thrown again from a queued call: the application's event handler catches
    // it at the event boundary and shows it in its message box.
    QMetaObject::invokeMethod(
        context, [error] { std::rethrow_exception(error); }, Qt::QueuedConnection);
}
