// Image export through the window's keys: the plot as a bitmap file (read back
// pixel for pixel), the plot and the whole window on the clipboard, and what a
// failed export leaves: the user's old file intact, the error box, nothing else
// changed.
#include "formFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <sys/resource.h>

using namespace formtest;

namespace {

const QRgb kMarkGreen = qRgb(0, 128, 0);

class ImageExport : public FormTest {
protected:
    void ctrl(Qt::Key key) { QTest::keyClick(form.get(), key, Qt::ControlModifier); }
    QImage rgb(const QImage &img) const { return img.convertToFormat(QImage::Format_RGB32); }
    // Puts the cursor mark and a corner highlight on the paint box.
    void markThePlot()
    {
        clickCommand(mcModifyA); // "Modify-A"
        move(form->PaintBox1, {450, 340});
        ASSERT_TRUE(form->PaintBox1->cursorMarkShown());
        ASSERT_TRUE(form->PaintBox1->highlightShown());
    }

    QTemporaryDir dir;
};

// ---------------------------------------------------------------------------
// Bitmap file

TEST_F(ImageExport, SavesThePlotAsABitmapFile)
{
    markThePlot();
    showMsg(mkError, "old");
    answers.fileAnswers = {dir.filePath("plot")};
    ctrl(Qt::Key_F);
    const QString name = dir.filePath("plot.bmp");
    ASSERT_TRUE(QFileInfo::exists(name)) << "the default extension is appended";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("plot")));
    const QByteArray bytes = readAll(name);
    ASSERT_GE(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    QImage img;
    ASSERT_TRUE(img.loadFromData(bytes, "BMP"));
    EXPECT_EQ(img.size(), QSize(801, 501));
    EXPECT_EQ(rgb(img), rgb(plotBitmap)) << "the plot's pixels";
    EXPECT_NE(rgb(img), rgb(shown())) << "the paint box showed marks";
    int green = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            green += img.pixel(x, y) == kMarkGreen;
    EXPECT_EQ(green, 0) << "no cursor mark in the file";
    EXPECT_EQ(text(form->msgbox), "image saved");
    EXPECT_EQ(textColour(form->msgbox), QColor(0, 0, 0));

    // The dialog as it was shown.
    EXPECT_EQ(answers.lastFileDialog.kind, TFileDialog::fdSave);
    EXPECT_EQ(answers.lastFileDialog.DefaultExt, "bmp");
    EXPECT_EQ(answers.lastFileDialog.Filter, "*.bmp");
    EXPECT_FALSE(answers.lastFileDialog.overwritePrompt);
}

TEST_F(ImageExport, DialogOffersTheLastNameAndReplacesWithoutAsking)
{
    const QString name = dir.filePath("view.bmp");
    answers.fileAnswers = {name};
    ctrl(Qt::Key_F);
    const QByteArray first = readAll(name);
    ASSERT_FALSE(first.isEmpty());

    // The view moves; the same name is offered again and replaced.
    form->navBtnBtnChange(form->navBtn, 5, stDown, Qt::LeftButton);
    form->navBtnBtnChange(form->navBtn, 5, stFlat, Qt::LeftButton);
    answers.fileAnswers = {name};
    ctrl(Qt::Key_F);
    EXPECT_EQ(answers.lastFileDialog.FileName, name) << "the last name offered again";
    const QByteArray second = readAll(name);
    EXPECT_NE(first, second);
    QImage img;
    ASSERT_TRUE(img.loadFromData(second, "BMP"));
    EXPECT_EQ(rgb(img), rgb(plotBitmap));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"view.bmp"}) << "no temporary file left";
}

TEST_F(ImageExport, CancelWritesNothingAndSaysNothing)
{
    showMsg(mkInfo, "unchanged");
    answers.fileAnswers = {""};
    ctrl(Qt::Key_F);
    EXPECT_EQ(answers.fileDialogsShown, 1);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(text(form->msgbox), "unchanged");
    EXPECT_TRUE(answers.errorTexts.isEmpty());
}

// A failed export: the error box, the old file as it was, no temporary file,
// the status line and the workspace unchanged. A write beyond the process's
// file-size limit fails like a full disk; the program (its application
// class, which this suite runs under) is not ended by the kernel's signal.
TEST_F(ImageExport, FailuresLeaveTheOldFileAndChangeNothingElse)
{
    // 54 bytes of header and 501 rows of 801 pixels, 3 bytes each, padded to 4.
    constexpr rlim_t kBitmapSize = 54 + 501 * 2404;
    constexpr rlim_t kNoLimit = RLIM_INFINITY;
    struct Row {
        const char *name;
        const char *file;   // relative to the temporary directory
        rlim_t sizeLimit;   // writes beyond it fail
        const char *errorStart;
    };
    const Row rows[] = {
        {"no such folder", "missing/plot.bmp", kNoLimit, "Path not found"},
        {"the disk fills up while writing", "plot.bmp", 64 * 1024, "Disk write error"},
        {"nothing can be written", "plot.bmp", 0, "Disk write error"},
        {"the last byte does not fit", "plot.bmp", kBitmapSize - 1, "Disk write error"},
        {"the name is a folder", "folder.bmp", kNoLimit, "File access denied"},
    };
    QDir(dir.path()).mkdir("folder.bmp");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = dir.filePath(row.file);
        const QByteArray old = "the user's old file";
        {
            QFile f(name);
            if (QFileInfo(name).dir().exists() && !QFileInfo(name).isDir() && f.open(QIODevice::WriteOnly))
                f.write(old);
        }
        const bool hadOld = QFileInfo(name).isFile();
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        showMsg(mkInfo, "unchanged");
        const TPolygon a = polyA;
        const TPolyPoint lb = LeftBottom;
        const QImage plot = plotBitmap.copy();

        answers.errorTexts.clear();
        answers.fileAnswers = {name};
        {
            const TFileSizeLimit limit(row.sizeLimit);
            ctrl(Qt::Key_F);
        }

        ASSERT_EQ(answers.errorTexts.size(), 1) << "the error box";
        EXPECT_TRUE(answers.errorTexts.front().startsWith(row.errorStart)) << answers.errorTexts.front().toStdString();
        if (hadOld) {
            EXPECT_EQ(readAll(name), old) << "the old file is intact";
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), filesBefore)
            << "no temporary file left behind";
        EXPECT_EQ(text(form->msgbox), "unchanged");
        EXPECT_EQ(std::memcmp(&a, &polyA, sizeof a), 0);
        EXPECT_EQ(lb.x, LeftBottom.x);
        EXPECT_EQ(plotBitmap, plot);
    }
}

// ---------------------------------------------------------------------------
// Clipboard

TEST_F(ImageExport, PlotToTheClipboardWithoutTheMarks)
{
    markThePlot();
    const QImage before = plotBitmap.copy();
    ctrl(Qt::Key_K);
    const QImage clip = QGuiApplication::clipboard()->image();
    EXPECT_EQ(clip.size(), QSize(801, 501));
    EXPECT_EQ(rgb(clip), rgb(plotBitmap));
    EXPECT_EQ(plotBitmap, before);
    EXPECT_TRUE(form->PaintBox1->cursorMarkShown()) << "the paint box keeps its marks";
    EXPECT_EQ(text(form->msgbox), "image send to clipboard");
    EXPECT_EQ(textColour(form->msgbox), QColor(0, 0, 0));

    // The message is remembered: a hint over it is followed by it again.
    showMsg(mkHint, "save to file");
    showMsg(mkRestore, "");
    EXPECT_EQ(text(form->msgbox), "image send to clipboard");
}

// The window image shows the client area as drawn before the message, but
// without what only follows the pointer: the cursor mark and the corner
// highlight on the plot, and a button of the grid or the pad lit under it.
TEST_F(ImageExport, WindowToTheClipboardAsDrawnBeforeTheMessageWithoutTransientMarks)
{
    struct Row {
        const char *name;
        QWidget *control;
        int BtnNr; // of a button array; -1 for a push button
    };
    const Row rows[] = {
        {"a command button lit", form->mainbtn, mcSave},
        {"a pad arrow lit", form->navBtn, 5},
        {"\"calculate\" lit", form->calcBtn, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto *array = qobject_cast<TKorArrayBtn *>(row.control);
        markThePlot();
        showMsg(mkError, "wrong shape");
        // The pointer on to the button: the plot keeps its marks.
        const QPoint lit = array ? centreOf(array, row.BtnNr) : row.control->rect().center();
        move(row.control, lit + QPoint(1, 0));
        move(row.control, lit);
        if (array)
            ASSERT_EQ(array->hotBtn(), row.BtnNr);
        else
            ASSERT_TRUE(row.control->underMouse());
        ASSERT_TRUE(form->PaintBox1->cursorMarkShown());
        ASSERT_TRUE(form->PaintBox1->highlightShown());
        const QImage before = rgb(form->grab().toImage());

        ctrl(Qt::Key_P);
        const QImage clip = rgb(QGuiApplication::clipboard()->image());
        ASSERT_EQ(clip.size(), QSize(TForm1::kClientWidth, TForm1::kClientHeight));
        EXPECT_EQ(text(form->msgbox), "form image send to clipboard");
        const QRect status = form->msgbox->geometry();
        EXPECT_EQ(clip.copy(status), before.copy(status)) << "the status line before the message";
        const QRect plot = form->PaintBox1->geometry();
        EXPECT_NE(before.copy(plot), rgb(plotBitmap)) << "the window showed marks on the plot";
        EXPECT_EQ(clip.copy(plot), rgb(plotBitmap)) << "the image shows none";
        // Everything else as drawn.
        QImage outside = clip, outsideBefore = before;
        for (QImage *img : {&outside, &outsideBefore}) {
            QPainter p(img);
            for (const QRect &r : {plot, row.control->geometry()})
                p.fillRect(r, Qt::black);
        }
        EXPECT_EQ(outside, outsideBefore);

        // The button at rest, as the window shows it once the pointer is gone.
        park();
        ASSERT_FALSE(row.control->underMouse());
        const QRect buttons = row.control->geometry();
        const QImage rest = rgb(form->grab(buttons).toImage());
        EXPECT_NE(before.copy(buttons), rest) << "the window showed the button lit";
        EXPECT_EQ(clip.copy(buttons), rest) << "the image shows it at rest";
    }
}

} // namespace
