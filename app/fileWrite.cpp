#include "fileWrite.h"

#include "runtime.h"

#include <QDir>
#include <QSaveFile>

namespace {

const char *const kWriteError = "Stream write error";

[[noreturn]] void cannotCreate(const QString &fileName, const QString &reason)
{
    throw TRunError(QString("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), reason).toStdString());
}

} // namespace

void writeFileWhole(const QString &fileName, const std::function<bool(QIODevice &file)> &fill)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        cannotCreate(fileName, file.errorString());
    // The last buffered bytes are written by flush(). Its failure must be
    // seen here: commit() would report success over a short file.
    const bool written = fill(file) && file.flush() && file.error() == QFileDevice::NoError;
    if (!written) {
        file.cancelWriting();
        throw TRunError(kWriteError);
    }
    if (!file.commit()) {
        if (file.error() == QFileDevice::WriteError)
            throw TRunError(kWriteError);
        cannotCreate(fileName, file.errorString());
    }
}
