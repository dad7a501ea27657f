// The program's own dialogs, as the seam shows them when no test answers for
// them: the Qt file dialog, opened for real on the offscreen platform.
#include "dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

// A file dialog that blocks the GUI thread would hang the suite; the watchdog
// ends it with a message instead.
class TWatchdog
{
public:
    explicit TWatchdog(const char *what)
        : m_thread([this, what] {
              for (int i = 0; i < 600 && !m_done; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              if (!m_done) {
                  std::fprintf(stderr, "%s: the GUI thread is frozen\n", what);
                  std::_Exit(1);
              }
          })
    {
    }
    ~TWatchdog()
    {
        m_done = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// The entries of a folder that Qt's own file dialog would type by reading
// them: a PNG picture without an extension, PNG bytes under a text file's
// name, a folder and a named pipe.
void fillFolder(const QTemporaryDir &dir)
{
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    for (const char *name : {"picture", "notes.txt"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
}

// Opens the Qt file dialog through the seam, waits inside it until its list
// has typed `names`, cancels it and returns the types it showed.
std::map<std::string, std::string> typesShown(const TFileDialog &settings, const QTemporaryDir &dir,
                                              const QStringList &names, QString &chosen)
{
    std::map<std::string, std::string> types;
    QTimer::singleShot(0, [&] {
        QElapsedTimer waited;
        waited.start();
        QFileDialog *fd = nullptr;
        QFileSystemModel *model = nullptr;
        while (waited.elapsed() < 20000) {
            fd = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            model = fd ? fd->findChild<QFileSystemModel *>() : nullptr;
            bool all = model != nullptr;
            for (const QString &name : names) {
                if (!model)
                    break;
                const QModelIndex entry = model->index(dir.filePath(name));
                const QString type = model->data(entry.siblingAtColumn(2)).toString();
                all = all && !type.isEmpty();
                if (!type.isEmpty())
                    types[name.toStdString()] = type.toStdString();
            }
            if (all)
                break;
            QTest::qWait(20);
        }
        if (fd)
            fd->reject();
    });
    TQtDialogs qt;
    chosen = qt.runFileDialog(nullptr, settings);
    return types;
}

// Every file dialog of the program (the polygon file's open and save, the
// bitmap export) types its entries by their names and kinds alone.
TEST(FileDialogs, EntriesAreTypedByNameAndKindWithoutReadingThem)
{
    const TWatchdog watchdog("FileDialogs");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    fillFolder(dir);
    struct Row {
        const char *name;
        TFileDialog::TKind kind;
        const char *defaultExt;
        const char *filter;
    };
    const Row rows[] = {
        {"polygon file, open", TFileDialog::fdOpen, "", ""},
        {"polygon file, save", TFileDialog::fdSave, "", ""},
        {"bitmap export", TFileDialog::fdSave, "bmp", "*"},
    };
    const std::map<std::string, std::string> expected = {
        {"picture", "File"}, {"notes.txt", "txt File"}, {"folder", "Folder"}, {"pipe", "File"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TFileDialog settings;
        settings.kind = row.kind;
        settings.DefaultExt = row.defaultExt;
        settings.Filter = row.filter;
        settings.FileName = dir.filePath("plot.bmp");
        QString chosen = "not asked";
        const auto types = typesShown(settings, dir, {"picture", "notes.txt", "folder", "pipe"}, chosen);
        EXPECT_EQ(types, expected);
        EXPECT_TRUE(chosen.isEmpty()) << "cancelled";
    }
}

} // namespace
