// The polygon file: both polygons, the view and the scale in one binary record.
//
// Save writes the whole record into a new file beside the chosen one and puts
// it in place only when it is complete, so a failed save leaves the user's old
// file as it was. Load reads and checks the whole record before it changes
// anything: a file is taken over completely or not at all.
#include "Unit1.h"

#include "fileAccess.h"
#include "polyRecord.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace {

QString captionFor(const QString &name)
{
    return QString(TForm1::kCaption) + " " + QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath());
}

// Selects the entry showing `count` without raising the list's change handler
// (that listens to user picks only); no entry matches a count outside 3..12.
void selectCount(QComboBox *box, int count) { box->setCurrentIndex(box->findText(QString::number(count))); }

} // namespace

void TForm1::savePolygonFile()
{
    TSaveRecord record;
    record.scaleIndex = rt::narrow<std::uint8_t>(scalebox->currentIndex());
    record.polyA = polyA;
    record.polyB = polyB;
    record.RightTop = RightTop;
    record.LeftBottom = LeftBottom;
    const TRecordBytes bytes = writeSaveRecord(record);

    if (!SaveDialog1.Execute(this))
        return;
    fileio::replaceFile(SaveDialog1.LocalPath(), bytes);
    setWindowTitle(captionFor(SaveDialog1.FileName));
}

void TForm1::loadPolygonFile()
{
    Atext->clear();
    Btext->clear();
    OVtext->clear();

    OpenDialog1.FileName.clear();
    if (!OpenDialog1.Execute(this))
        return;
    const QString name = OpenDialog1.FileName;
    const std::vector<std::uint8_t> bytes = fileio::readFileStart(OpenDialog1.LocalPath(), kSaveRecordSize);
    TSaveRecord record;
    if (readSaveRecord(bytes, record) != rcAccepted) {
        showMsg(mkError, "cannot read file");
        return;
    }
    // Everything that can fail is done before the workspace changes.
    const bool aOK = loadedShapeOK(record.polyA);
    const bool bOK = loadedShapeOK(record.polyB);

    polyA = record.polyA;
    polyB = record.polyB;
    RightTop = record.RightTop;
    LeftBottom = record.LeftBottom;
    // The numeric scale is the selected entry's number; the view keeps the
    // loaded corners.
    scalebox->setCurrentIndex(record.scaleIndex);
    scale = scaleOfIndex(record.scaleIndex);
    selectCount(AanglesSelect, polyA.count);
    selectCount(Banglesselect, polyB.count);
    AshapeOK = aOK;
    BshapeOK = bOK;

    showExtent();
    showCoords();
    redrawPlot();
    setWindowTitle(captionFor(name));
}
