// Image export: the plot to a bitmap file or the clipboard, the window to the
// clipboard. None of it changes the workspace.
//
// The bitmap file replaces the chosen one only when complete, so a failed
// export never leaves a broken file where the user's old file was. A failure
// stops the export before its message and reaches the general error handler.
#include "Unit1.h"
#include "fileAccess.h"
#include "paintBox.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>

#include <vector>

void TForm1::exportPlotFile()
{
    if (!SaveDialog2.Execute(this))
        return;
    // A Windows bitmap, 24 bits a pixel, made whole in memory first.
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "bmp").write(plotBitmap.convertToFormat(QImage::Format_RGB888)))
        throw TRunError("Out of memory"); // a buffer in memory fails for no other reason
    fileio::replaceFile(SaveDialog2.LocalPath(),
                        {reinterpret_cast<const std::uint8_t *>(bitmap.constData()), static_cast<std::size_t>(bitmap.size())});
    showMsg(mkInfo, "image saved");
}

void TForm1::copyPlotImage()
{
    QGuiApplication::clipboard()->setImage(plotBitmap);
    showMsg(mkInfo, "image send to clipboard");
}

void TForm1::copyWindowImage()
{
    // The client area as it is drawn now, before the message below appears,
    // but without what only follows the pointer: the cursor mark and the
    // corner highlight on the plot, and the lit button under the pointer.
    // Qt's own controls draw themselves lit while they are under the mouse.
    std::vector<QWidget *> underMouse;
    for (QWidget *w : findChildren<QWidget *>())
        if (w->testAttribute(Qt::WA_UnderMouse))
            underMouse.push_back(w);
    for (QWidget *w : underMouse)
        w->setAttribute(Qt::WA_UnderMouse, false);
    QImage windowImage = grab().toImage();
    for (QWidget *w : underMouse)
        w->setAttribute(Qt::WA_UnderMouse, true);
    {
        QPainter painter(&windowImage);
        painter.drawImage(PaintBox1->pos(), PaintBox1->plotImage());
        for (const TKorArrayBtn *array : {mainbtn, navBtn})
            painter.drawImage(array->pos(), array->restingImage());
    }
    QGuiApplication::clipboard()->setImage(windowImage);
    showMsg(mkInfo, "form image send to clipboard");
}
