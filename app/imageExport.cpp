// Image export: the plot to a bitmap file or the clipboard, the window to the
// clipboard. None of it changes the workspace.
//
// The bitmap file is written to a temporary file beside the chosen one and
// renamed over it only when complete, so a failed export never leaves a
// broken file where the user's old file was. A failure stops the export
// before its message and reaches the general error handler.
#include "Unit1.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>

namespace {

const char *const kWriteError = "Stream write error";

[[noreturn]] void cannotCreate(const QString &fileName, const QString &reason)
{
    throw TRunError(QString("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), reason).toStdString());
}

// Writes `image` as a Windows bitmap (24 bits a pixel) to `fileName`,
// replacing a file of that name only once the new one is complete.
void writeBitmapFile(const QImage &image, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        cannotCreate(fileName, file.errorString());
    QImageWriter writer(&file, "bmp");
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888))) {
        file.cancelWriting();
        throw TRunError(kWriteError);
    }
    // The last buffered bytes are written here, then the file is renamed.
    if (!file.commit()) {
        if (file.error() == QFileDevice::WriteError)
            throw TRunError(kWriteError);
        cannotCreate(fileName, file.errorString());
    }
}

} // namespace

void TForm1::exportPlotFile()
{
    if (!SaveDialog2.Execute(this))
        return;
    writeBitmapFile(plotBitmap, SaveDialog2.FileName);
    showMsg(mkInfo, "image saved");
}

void TForm1::copyPlotImage()
{
    QGuiApplication::clipboard()->setImage(plotBitmap);
    showMsg(mkInfo, "image send to clipboard");
}

void TForm1::copyWindowImage()
{
    // The client area as it is drawn now, before the message below appears.
    const QImage windowImage = grab().toImage();
    QGuiApplication::clipboard()->setImage(windowImage);
    showMsg(mkInfo, "form image send to clipboard");
}
