// Writing a file whole or not at all, for every file the program writes.
#pragma once

#include <QString>

#include <functional>

class QIODevice;

// Writes `fileName`: `fill` writes the new content to a temporary file beside
// it (returning false when a write failed), and that file replaces the old
// one only once every byte has reached it. A failure raises the runtime's
// error ("Cannot create file ...", "Stream write error") and leaves the old
// file as it was, with no temporary file behind.
void writeFileWhole(const QString &fileName, const std::function<bool(QIODevice &file)> &fill);
