// Save and Load through the real main window: the commands of the grid, the
// file dialogs answered through the dialog seam, the file's bytes against a
// record built by hand, damaged and crafted files that must change nothing,
// files at the edge of what is accepted that must leave the program working,
// and failed saves that must leave the user's old file as it was.
#include "formFixture.h"
#include "handRecord.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <linux/fs.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Failure messages show texts as texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace formtest;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// Each index stands for the scale the scale list and byte 8 of the record use with it: index 0 is
// 0.1, index 4 is 2, index 6 is 10.
const double kScales[7] = {0.1, 0.2, 0.5, 1, 2, 5, 10};
// The caption is this prefix followed by the name of the last file saved or loaded. Before any
// file, it is the prefix without its trailing space.
const QString kTitle = "AREOLITH (version 1.1): ";

// bit_cast builds the double from the exact pattern, so NaN payloads and the sign of zero reach
// the polygon unchanged.
double fromBits(std::uint64_t u) { return std::bit_cast<double>(u); }

// Values for the corner slots a polygon does not use: NaNs with payloads (one
// of them signalling), -0.0, infinities, the extremes of the double range.
const std::uint64_t kOddBits[] = {
    0x7FF8000000012345, 0x7FF0000000000001, 0xFFF80000DEADBEEF, 0x8000000000000000, 0x7FF0000000000000,
    0xFFF0000000000000, 0x7FEFFFFFFFFFFFFF, 0x0000000000000001, 0xC00921FB54442D18,
};

// A polygon of `count` corners around (cx, cy), convex or, with `crossed`, with
// two corners swapped so that its edges cross; the unused slots hold odd values.
TPolygon makePolygon(int count, double cx, double cy, double r, bool crossed, int seed)
{
    // Value-initialised, so every slot is zero before the loops below fill it.
    TPolygon p{};
    p.count = static_cast<std::uint8_t>(count);
    for (int k = 1; k <= count; ++k) {
        // Corners start at slot 1 and lie evenly on a circle of radius r. The seed turns the whole
        // polygon by 0.1 radian per step. With count 4 and seed 0, corner 2 lies at angle pi/2,
        // straight above the centre.
        const double angle = 2 * M_PI * (k - 1) / count + 0.1 * seed;
        p.points[k] = {cx + r * std::cos(angle), cy + r * std::sin(angle)};
    }
    // In a convex polygon of four or more corners, swapping corners 1 and 2 makes edge 1-3 and
    // edge n-2 cross.
    if (crossed)
        std::swap(p.points[1], p.points[2]);
    for (int k = count + 1; k <= 12; ++k)
        p.points[k] = {fromBits(kOddBits[(k + seed) % 9]), fromBits(kOddBits[(k + seed + 4) % 9])};
    return p;
}

// The start workspace as a record (scale "1", the start view).
QByteArray startRecord() { return handRecord(3, polyA, polyB, RightTop, LeftBottom); }

// ---------------------------------------------------------------------------
// Everything a load may change, doubles as bit patterns.

std::string bits(double v)
{
    std::ostringstream s;
    // The hex of the raw pattern gives -0.0 and 0.0, and NaNs with different payloads, different
    // texts.
    s << std::hex << std::bit_cast<std::uint64_t>(v);
    return s.str();
}

// All twelve slots are written, unused ones too, so a comparison also catches a load or save that
// loses the odd values kept there.
std::string describe(const TPolygon &p)
{
    std::ostringstream s;
    s << int(p.count) << ":";
    for (int k = 1; k <= 12; ++k)
        s << " " << bits(p.points[k].x) << "," << bits(p.points[k].y);
    return s.str();
}

// This compares patterns, not values. == would call two equal NaNs different and -0.0 equal to
// 0.0.
bool sameBits(const TPolygon &p, const TPolygon &q) { return describe(p) == describe(q); }

// Gives the flag the program keeps for a polygon. A TRunError thrown by CheckShape counts as an
// invalid shape instead of ending the test.
bool checkedShape(const TPolygon &p)
{
    try {
        return CheckShape(p);
    } catch (const TRunError &) {
        return false;
    }
}

// Every entry of a folder, hidden ones included.
QStringList entries(const QString &folder)
{
    // Hidden entries are listed too, so a temporary file left beside a saved file shows up in the
    // comparisons.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class PolyFile : public FormTest {
protected:
    // state holds every value and text a load may touch as one string, so a single EXPECT_EQ shows
    // the first difference. The two images catch changes the text does not hold.
    struct Snapshot {
        std::string state;
        QImage plot;
        QImage shown;
    };

    // A command through the grid; the pointer then leaves the grid, so the
    // same command can follow.
    void command(int BtnNr)
    {
        clickCommand(BtnNr);
        move(form.get(), {600, 715});
    }
    void save(const QString &name)
    {
        // The dialog seam answers the next file dialog with this name. The tests use an empty name
        // as the user's cancel.
        answers.fileAnswers = {name};
        command(mcSave);
    }
    void load(const QString &name)
    {
        answers.fileAnswers = {name};
        command(mcLoad);
    }

    // Puts a workspace in place as the program holds one: the lists show the
    // counts and the scale, the flags are the shape check's, all is shown.
    void setWorkspace(int scaleIndex, const TPolygon &a, const TPolygon &b, TPolyPoint rt, TPolyPoint lb, bool editB)
    {
        form->scalebox->setCurrentIndex(scaleIndex);
        // The list index and the scale value must agree: index i stands for kScales[i].
        scale = kScales[scaleIndex];
        polyA = a;
        polyB = b;
        RightTop = rt;
        LeftBottom = lb;
        // The corner lists start at 3 corners, so a count of 3 is index 0 and a count of 12 is
        // index 9.
        form->AanglesSelect->setCurrentIndex(a.count - 3);
        form->Banglesselect->setCurrentIndex(b.count - 3);
        // The flags come from the shape check, so a snapshot taken here can equal one taken after
        // loading the same workspace.
        AshapeOK = checkedShape(a);
        BshapeOK = checkedShape(b);
        showExtent();
        if (editB)
            selectEditB();
        else
            selectEditA();
        redrawPlot();
    }

    Snapshot snapshot() const
    {
        std::ostringstream s;
        s << "A " << describe(polyA) << "\nB " << describe(polyB) << "\nshapes " << AshapeOK << BshapeOK
          << "\nscale " << bits(scale) << "\nRightTop " << bits(RightTop.x) << "," << bits(RightTop.y)
          << "\nLeftBottom " << bits(LeftBottom.x) << "," << bits(LeftBottom.y)
          << "\neditPoly " << (editPoly == &polyA ? "A" : editPoly == &polyB ? "B" : "?")
          << "\nbuttons " << form->AtextBtn->isChecked() << form->BtextBtn->isChecked()
          << "\nlists " << form->AanglesSelect->currentIndex() << " " << form->Banglesselect->currentIndex() << " "
          << form->scalebox->currentIndex() << "\nextent " << text(form->xtoptext) << " " << text(form->ytoptext) << " "
          << text(form->xbottext) << " " << text(form->ybottext) << "\neditor";
        // Edits are numbered from 1, two per corner (x, then y), which makes 24 for 12 corners. A
        // hidden edit is written as "-", so a change in how many are shown is caught.
        for (int i = 1; i <= 24; ++i)
            s << " " << (form->coordEdits[i]->isHidden() ? "-" : form->coordEdits[i]->text().toStdString());
        s << "\ncaption " << form->windowTitle().toStdString() << "\nproctext " << text(form->proctext)
          << "\noverlapValid " << overlapValid;
        // copy() gives the snapshot its own pixels, so later drawing on plotBitmap cannot alter
        // it.
        return {s.str(), plotBitmap.copy(), shown()};
    }

    void expectSame(const Snapshot &before, const Snapshot &after)
    {
        EXPECT_EQ(after.state, before.state);
        EXPECT_TRUE(after.plot == before.plot) << "the plot";
        EXPECT_TRUE(after.shown == before.shown) << "what the paint box shows";
    }

    void SetUp() override
    {
        FormTest::SetUp();
        // A known processing time lets expectResultFieldsCleared check that a load leaves this
        // field alone while clearing the three result fields.
        form->proctext->setText("17");
    }

    // Leaves a mouse mode: the pointer comes back onto the grid.
    void leaveMode()
    {
        move(form->mainbtn, {2, 2});
        move(form.get(), {600, 715});
    }

    void fillResultFields()
    {
        // Any non-empty texts will do here. Every load, even a failed or cancelled one, must empty
        // these fields.
        form->Atext->setText("1.000");
        form->Btext->setText("2.000");
        form->OVtext->setText("0.500");
    }
    void expectResultFieldsCleared()
    {
        EXPECT_EQ(text(form->Atext), "");
        EXPECT_EQ(text(form->Btext), "");
        EXPECT_EQ(text(form->OVtext), "");
        EXPECT_EQ(text(form->proctext), "17") << "the processing time stays";
    }

    // A fresh folder for each test, removed with the fixture. Every file the tests write goes
    // here, so entries() of it sees only their own files.
    QTemporaryDir dir;
};

// ---------------------------------------------------------------------------
// Round trip

TEST_F(PolyFile, SaveAndLoadRestoreEverySlotTheViewAndTheScale)
{
    // Empty before the first save, which is what the save dialog must offer then.
    QString previousName;
    // One pass per scale index. A runs through 3 to 9 corners and B through 12 down to 6, and A is
    // crossed on odd passes.
    for (int i = 0; i <= 6; ++i) {
        SCOPED_TRACE("scale index " + std::to_string(i));
        const double s = kScales[i];
        const TPolyPoint lb{-3.25 - 0.1 * i, 1.5 + i};
        // Not exactly as wide as the scale gives, as after panning.
        const TPolyPoint rt{lb.x + 40 * s * (1 + 1e-12), lb.y + 25 * s};
        TPolygon a = makePolygon(3 + i, lb.x + 14 * s, lb.y + 13 * s, 8 * s, i % 2 == 1, i);
        TPolygon b = makePolygon(12 - i, lb.x + 26 * s, lb.y + 13 * s, 8 * s, false, i + 3);
        // A used corner at x = -0.0: B moved so that its corner 1 lies on x = 0.
        const double shift = b.points[1].x;
        for (int k = 1; k <= b.count; ++k)
            b.points[k].x -= shift;
        b.points[1].x = -0.0;
        const bool editB = i % 2 == 0;
        setWorkspace(i, a, b, rt, lb, editB);
        // Set after the workspace is in place, so the check after Load can show that Load does not
        // reset it.
        overlapValid = true;

        // A new name on each pass keeps the name the dialog offers apart from the one just used.
        const QString name = dir.filePath(QString("workspace%1").arg(i));
        save(name);
        ASSERT_TRUE(answers.errorTexts.isEmpty()) << answers.errorTexts.join("; ").toStdString();
        EXPECT_EQ(answers.lastFileDialog.kind, TFileDialog::fdSave);
        EXPECT_EQ(answers.lastFileDialog.Filter, "");
        EXPECT_EQ(answers.lastFileDialog.DefaultExt, "");
        EXPECT_FALSE(answers.lastFileDialog.overwritePrompt);
        EXPECT_EQ(answers.lastFileDialog.FileName, previousName) << "the save dialog offers the last name";
        previousName = name;
        // The 448 bytes hold: the length byte and letters (0-7), the scale index (8), A's count
        // (16) and its twelve 16-byte corners (24-215), B's count (216) and corners (224-415),
        // then RightTop x, y and LeftBottom x, y (416-447).
        EXPECT_EQ(QFileInfo(name).size(), 448) << "exactly the chosen name, no extension added";
        EXPECT_EQ(form->windowTitle(), kTitle + name);
        EXPECT_EQ(text(form->msgbox), "") << "no message on success";
        const Snapshot saved = snapshot();

        // Change everything, then show the same polygon in the editor again.
        command(mcReset);
        form->scalebox->setCurrentIndex(i == 3 ? 0 : 3);
        (editB ? form->BtextBtn : form->AtextBtn)->click();
        // If Reset had left A as saved, the load would prove nothing.
        ASSERT_NE(describe(polyA), describe(a));

        fillResultFields();
        load(name);
        ASSERT_TRUE(answers.errorTexts.isEmpty()) << answers.errorTexts.join("; ").toStdString();
        EXPECT_EQ(answers.lastFileDialog.kind, TFileDialog::fdOpen);
        // The name is emptied before the dialog opens, so the open dialog offers none even right
        // after a save.
        EXPECT_EQ(answers.lastFileDialog.FileName, "") << "the open dialog's name is cleared before each load";
        EXPECT_EQ(answers.lastFileDialog.Filter, "");
        EXPECT_EQ(answers.lastFileDialog.DefaultExt, "");
        expectResultFieldsCleared();
        // The whole state, both images included, must equal the one taken just after saving.
        expectSame(saved, snapshot());

        // What the window shows of it, stated directly.
        EXPECT_TRUE(sameBits(polyA, a));
        EXPECT_TRUE(sameBits(polyB, b));
        // sameBits already compares patterns; this checks the -0.0 corner on its own.
        EXPECT_TRUE(std::signbit(polyB.points[1].x));
        EXPECT_EQ(scale, s);
        EXPECT_EQ(form->scalebox->currentIndex(), i);
        EXPECT_EQ(form->AanglesSelect->currentText(), QString::number(a.count));
        EXPECT_EQ(form->Banglesselect->currentText(), QString::number(b.count));
        // A was built crossed on the odd passes.
        EXPECT_EQ(AshapeOK, i % 2 == 0) << "a crossed polygon loads marked invalid";
        EXPECT_TRUE(BshapeOK);
        EXPECT_EQ(text(form->xtoptext), rt::format3(rt.x));
        EXPECT_EQ(text(form->ybottext), rt::format3(lb.y));
        const TPolygon &shownPoly = editB ? b : a;
        // Edit 2*count-1 holds the x of the last used corner. On pass 0, B is shown with 12
        // corners, so that is edit 23.
        EXPECT_EQ(form->coordEdits[2 * shownPoly.count - 1]->text().toStdString(), rt::format3(shownPoly.points[shownPoly.count].x));
        EXPECT_TRUE(form->coordEdits[2 * shownPoly.count]->isVisible());
        // With 12 corners all 24 edits are in use, so there is no next edit to check as hidden.
        if (shownPoly.count < 12) {
            EXPECT_FALSE(form->coordEdits[2 * shownPoly.count + 1]->isVisible());
        }
        // A's corner squares are full blue for a valid shape and pale blue for an invalid one.
        const QColor aColour = AshapeOK ? QColor(0, 0, 255) : QColor(192, 192, 255);
        QPoint cornerPixel;
        // Corner 3 is used in every A of this loop, since A has at least 3 corners.
        ASSERT_TRUE(pixelOfPoint(polyA.points[3], cornerPixel));
        EXPECT_EQ(hex(plotBitmap.pixel(cornerPixel)), hex(aColour.rgb())) << "A's corner square in A's colour";
        EXPECT_EQ(form->windowTitle(), kTitle + name);
        EXPECT_TRUE(overlapValid) << "Load leaves overlapValid alone";
        EXPECT_EQ(text(form->msgbox), "") << "no message on success";
    }
}

TEST_F(PolyFile, ALoadedInvalidShapeIsRefusedByCalculate)
{
    // Only A is crossed, so only A's flag must come out false.
    const TPolygon crossed = makePolygon(4, 14, 13, 6, true, 0);
    const TPolygon square = makePolygon(4, 26, 13, 6, false, 0);
    const QString name = dir.filePath("crossed.pol");
    // Scale index 3 (scale 1) and the view from (0, 0) to (40, 25).
    ASSERT_TRUE(writeFile(name, handRecord(3, crossed, square, {40, 25}, {0, 0})));
    load(name);
    EXPECT_FALSE(AshapeOK);
    EXPECT_TRUE(BshapeOK);
    // With A marked invalid, Calculate still fills B's area, leaves A's empty and reports in the
    // status line without an error box.
    form->calcBtn->click();
    EXPECT_EQ(text(form->msgbox), "wrong shape");
    EXPECT_EQ(text(form->Atext), "");
    EXPECT_NE(text(form->Btext), "");
    EXPECT_TRUE(answers.errorTexts.isEmpty());
}

// ---------------------------------------------------------------------------
// The bytes of the file

TEST_F(PolyFile, SavedFileHoldsTheRecordFieldByField)
{
    // A is crossed and gets a -0.0, and B uses all 12 corners, so the bytes cover sign bits and
    // every slot of B.
    TPolygon a = makePolygon(5, 14, 13, 7, true, 1);
    TPolygon b = makePolygon(12, 26, 13, 7, false, 2);
    a.points[2].y = -0.0;
    // These values are exact in binary, so the little-endian check below has a fixed pattern.
    const TPolyPoint rt{1040.125, -974.5}, lb{1000.0625, -999.75};
    setWorkspace(5, a, b, rt, lb, false);
    const QString name = dir.filePath("layout");
    save(name);
    ASSERT_TRUE(answers.errorTexts.isEmpty());
    const QByteArray expected = handRecord(5, a, b, rt, lb);
    const QByteArray written = readAll(name);
    ASSERT_EQ(written.size(), 448);
    for (int i = 0; i < 448; ++i)
        EXPECT_EQ(static_cast<std::uint8_t>(written[i]), static_cast<std::uint8_t>(expected[i])) << "byte " << i;
    // A few fields spelled out, against a mistake shared by both builders.
    EXPECT_EQ(written.left(8), QByteArray("\x07vazarad"));
    // Byte 8 holds scale index 5, byte 16 A's 5 corners and byte 216 B's 12.
    EXPECT_EQ(written[8], 5);
    EXPECT_EQ(written[16], 5);
    EXPECT_EQ(written[216], 12);
    // RightTop.x starts right after B's twelfth corner: 224 + 12 * 16 = 416.
    EXPECT_EQ(written.mid(416, 8), QByteArray::fromHex("0000000080409040")) << "1040.125 little-endian";
    // Bytes 9 to 15 follow the scale index and carry nothing.
    EXPECT_EQ(written.mid(9, 7), QByteArray(7, '\0')) << "unused bytes are zero";
}

TEST_F(PolyFile, AHandBuiltFileLoads)
{
    TPolygon a = makePolygon(7, -50, 40, 20, false, 5);
    TPolygon b = makePolygon(3, -30, 30, 10, false, 6);
    const TPolyPoint rt{-20.5, 72.25}, lb{-100.5, 22.25};
    // Scale index 4 must read back as scale 2.
    QByteArray bytes = handRecord(4, a, b, rt, lb);
    // These are the bytes after the scale index (9-15), after A's count (17-23) and two after B's
    // count (217, 223). The load must ignore what they hold.
    for (int i : {9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 217, 223})
        bytes[i] = static_cast<char>(0x5A); // unused bytes carry no meaning
    const QString name = dir.filePath("by hand.pol");
    ASSERT_TRUE(writeFile(name, bytes));
    // B is shown in the editor before the load, and the load keeps it there.
    form->BtextBtn->click();
    load(name);
    ASSERT_TRUE(answers.errorTexts.isEmpty());
    EXPECT_TRUE(sameBits(polyA, a));
    EXPECT_TRUE(sameBits(polyB, b));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(RightTop.x), std::bit_cast<std::uint64_t>(rt.x));
    EXPECT_EQ(LeftBottom.y, lb.y);
    EXPECT_EQ(scale, 2.0);
    EXPECT_EQ(form->scalebox->currentText(), "2");
    EXPECT_EQ(form->AanglesSelect->currentText(), "7");
    EXPECT_EQ(form->Banglesselect->currentText(), "3");
    EXPECT_TRUE(AshapeOK);
    EXPECT_TRUE(BshapeOK);
    EXPECT_EQ(editPoly, &polyB) << "the editor keeps showing B";
    EXPECT_EQ(text(form->xtoptext), "-20.500");
    EXPECT_EQ(text(form->ybottext), "22.250");
    // Edit 1 shows the x of B's corner 1, because B stays in the editor.
    EXPECT_EQ(form->coordEdits[1]->text().toStdString(), rt::format3(b.points[1].x));
    // B has 3 corners, so only edits 1 to 6 are shown.
    EXPECT_FALSE(form->coordEdits[7]->isVisible());
    EXPECT_EQ(form->windowTitle(), kTitle + name);

    // A file one byte longer loads from its first 448 bytes.
    TPolygon c = makePolygon(4, -60, 50, 5, false, 7);
    const QString longer = dir.filePath("longer");
    // 449 bytes in all. Scale index 0 must read back as "0.1".
    ASSERT_TRUE(writeFile(longer, handRecord(0, c, a, rt, lb) + QByteArray("\xFF", 1)));
    load(longer);
    ASSERT_TRUE(answers.errorTexts.isEmpty());
    EXPECT_TRUE(sameBits(polyA, c));
    EXPECT_TRUE(sameBits(polyB, a));
    EXPECT_EQ(form->scalebox->currentText(), "0.1");
    EXPECT_EQ(form->windowTitle(), kTitle + longer);
}

// ---------------------------------------------------------------------------
// Files that change nothing

TEST_F(PolyFile, CancelClearsTheResultFieldsAndNothingElse)
{
    // A stale name that the load must clear before the dialog shows.
    form->OpenDialog1.FileName = "left over";
    // Taken before the result fields are filled, since a cancel still clears them.
    const Snapshot before = snapshot();
    fillResultFields();
    answers.fileAnswers = {""};
    command(mcLoad);
    // A cancel shows exactly one dialog and does not ask again.
    EXPECT_EQ(answers.fileDialogsShown, 1);
    EXPECT_EQ(answers.lastFileDialog.FileName, "");
    EXPECT_EQ(text(form->Atext), "");
    EXPECT_EQ(text(form->Btext), "");
    EXPECT_EQ(text(form->OVtext), "");
    expectSame(before, snapshot());
    EXPECT_TRUE(answers.errorTexts.isEmpty());
}

TEST_F(PolyFile, BrokenAndCraftedFilesChangeNothing)
{
    // errorBox is the text of the one error box a row expects. Rows without one expect "cannot
    // read file" in red in the status line and no box.
    struct Row {
        const char *name;
        std::function<void(QByteArray &)> change; // of the start workspace's record
        const char *errorBox;                     // nullptr: "cannot read file" in the status line
    };
    // at writes a double at a byte offset and byte sets a single byte. Each returns the change for
    // one row.
    const auto at = [](int offset, double v) { return [=](QByteArray &b) { put64(b, offset, v); }; };
    const auto byte = [](int offset, int v) { return [=](QByteArray &b) { b[offset] = static_cast<char>(v); }; };
    // Offsets follow the record: A's corner 2 x is 24 + 16 = 40, and B's corner 3 y is 224 + 32 +
    // 8 = 264. The good record's view is (0, 0) to (40, 25), so 0 at 416 gives zero width and 25
    // at 440 zero height. Only files shorter than 448 bytes bring the "Read beyond end of file"
    // box.
    const Row rows[] = {
        {"length byte 6", byte(0, 6), nullptr},
        {"length byte 0", byte(0, 0), nullptr},
        {"letters vazaraD", byte(7, 'D'), nullptr},
        {"letters Bazarad", byte(1, 'B'), nullptr},
        {"a text file", [](QByteArray &b) { b = QByteArray(500, 'x'); }, nullptr},
        {"empty file", [](QByteArray &b) { b.clear(); }, "Read beyond end of file"},
        {"447 bytes", [](QByteArray &b) { b.chop(1); }, "Read beyond end of file"},
        {"8 bytes of the right type", [](QByteArray &b) { b = b.left(8); }, "Read beyond end of file"},
        {"A count 0", byte(16, 0), nullptr},
        {"A count 2", byte(16, 2), nullptr},
        {"B count 13", byte(216, 13), nullptr},
        {"B count 255", byte(216, 255), nullptr},
        {"scale index 7", byte(8, 7), nullptr},
        {"scale index 255", byte(8, 255), nullptr},
        {"NaN x in A's corner 2", at(16 + 8 + 16, kNaN), nullptr},
        {"infinite y in B's corner 3", at(216 + 16 + 32, kInf), nullptr},
        {"NaN RightTop y", at(424, kNaN), nullptr},
        {"infinite LeftBottom x", at(432, -kInf), nullptr},
        {"zero-width view", at(416, 0), nullptr},
        {"zero-height view", at(440, 25), nullptr},
        {"inverted view", [](QByteArray &b) { put64(b, 416, 0), put64(b, 432, 40); }, nullptr},
        {"upside-down view", [](QByteArray &b) { put64(b, 424, 0), put64(b, 440, 25); }, nullptr},
        {"view too wide", [](QByteArray &b) { put64(b, 416, 1e39); }, nullptr},
        {"view across the double range", [](QByteArray &b) { put64(b, 424, DBL_MAX), put64(b, 440, -DBL_MAX); }, nullptr},
    };
    // A workspace that differs from the start one in everything, shown in B.
    setWorkspace(6, makePolygon(9, 100, 80, 40, true, 3), makePolygon(4, 150, 90, 40, false, 4), {412.5, 255.5},
                 {12.5, 5.5}, true);
    const QString first = dir.filePath("first");
    // This save puts "first" in the caption, which the snapshot includes.
    save(first);
    ASSERT_TRUE(answers.errorTexts.isEmpty());
    // Each row changes its own copy of this valid record, so each failure comes from that row's
    // one change.
    const QByteArray good = handRecord(3, makePolygon(3, 14, 13, 8, false, 0), makePolygon(5, 26, 13, 8, false, 0),
                                       {40, 25}, {0, 0});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray bytes = good;
        row.change(bytes);
        const QString name = dir.filePath("bad");
        ASSERT_TRUE(writeFile(name, bytes));
        // The status line holds a known text before each load, so the checks show what the load
        // put there.
        showMsg(mkInfo, "before");
        const Snapshot before = snapshot();
        fillResultFields();
        // Only the boxes of this row's load are counted.
        answers.errorTexts.clear();
        load(name);
        expectResultFieldsCleared();
        expectSame(before, snapshot());
        if (row.errorBox) {
            EXPECT_EQ(answers.errorTexts, QStringList{row.errorBox}) << "one error box";
            EXPECT_EQ(text(form->msgbox), "");
        } else {
            EXPECT_TRUE(answers.errorTexts.isEmpty());
            EXPECT_EQ(text(form->msgbox), "cannot read file");
            EXPECT_EQ(textColour(form->msgbox), QColor(255, 0, 0));
        }
    }
    // The good record itself loads: the rows failed for what they changed.
    ASSERT_TRUE(writeFile(dir.filePath("good"), good));
    // The unchanged record is accepted, so the rows failed on their change alone. B's 5 corners
    // show that it loaded.
    load(dir.filePath("good"));
    EXPECT_TRUE(answers.errorTexts.isEmpty());
    EXPECT_EQ(polyB.count, 5);
}

TEST_F(PolyFile, FilesThatCannotBeReadChangeNothing)
{
    struct Row {
        const char *name;
        QString path;
        const char *errorBox;
    };
    // Targets of each kind the rows need: a folder, a named pipe and a file without permissions.
    QDir(dir.path()).mkdir("folder");
    const QString pipe = dir.filePath("pipe");
    // A blocking open of a pipe for reading waits for a writer, so a load that opened it plainly
    // would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(writeFile(locked, startRecord()));
    ::chmod(QFile::encodeName(locked).constData(), 0);
    // Reading may still succeed after chmod 0 when the user is root.
    const bool lockedReadable = QFile(locked).open(QIODevice::ReadOnly);
    const Row rows[] = {
        {"missing file", dir.filePath("missing"), "File not found"},
        {"missing folder", dir.filePath("nowhere/file"), "File not found"},
        {"a folder", dir.filePath("folder"), "File access denied"},
        {"a named pipe, which must not block", pipe, "File access denied"},
        {"a device", "/dev/zero", "File access denied"},
        {"no read permission", locked, "File access denied"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Root reads any file; for this row it acts as an ordinary user.
        const bool asNobody = row.path == locked && lockedReadable && ::geteuid() == 0;
        // A user other than root who can still read the file leaves nothing to test, so the row is
        // skipped.
        if (row.path == locked && lockedReadable && !asNobody) {
            std::cout << "[ SKIPPED ROW ] no read permission: this user reads any file\n";
            continue;
        }
        const Snapshot before = snapshot();
        fillResultFields();
        answers.errorTexts.clear();
        if (asNobody) {
            ASSERT_EQ(::seteuid(65534), 0);
        }
        load(row.path);
        if (asNobody) {
            ASSERT_EQ(::seteuid(0), 0);
        }
        expectResultFieldsCleared();
        expectSame(before, snapshot());
        // Each row expects its own error text and no other box.
        EXPECT_EQ(answers.errorTexts, QStringList{row.errorBox}) << "one error box";
    }
}

// ---------------------------------------------------------------------------
// Files at the edge of what is accepted: they load, and drawing, editing and
// calculating go on working.

TEST_F(PolyFile, FilesAtTheEdgeLoadAndTheProgramKeepsWorking)
{
    struct Row {
        const char *name;
        TPolygon a;
        TPolyPoint rt, lb;
        int scaleIndex;
        bool aValid;
    };
    // A square whose corners sit at plus and minus DBL_MAX. It must load, marked invalid.
    TPolygon huge = makePolygon(4, 0, 0, 1, false, 0);
    huge.points[1] = {-DBL_MAX, -DBL_MAX};
    huge.points[2] = {DBL_MAX, -DBL_MAX};
    huge.points[3] = {DBL_MAX, DBL_MAX};
    huge.points[4] = {-DBL_MAX, DBL_MAX};
    const TPolygon triangle = makePolygon(3, 14, 13, 8, false, 0);
    // At this size one double step is 2^126, so the "far out" view is one step wide and one step
    // high.
    const double far = std::ldexp(1.0, 178); // neighbouring doubles 2^126 apart
    // 5e-324 is the smallest positive double, so that view spans a single step above zero. "The
    // widest view" spans 1e38 on each axis at scale index 6.
    const Row rows[] = {
        {"corners at the end of the double range", huge, {40, 25}, {0, 0}, 3, false},
        {"a polygon with crossing edges", makePolygon(5, 14, 13, 8, true, 0), {40, 25}, {0, 0}, 3, false},
        {"the widest view", triangle, {5e37, 5e37}, {-5e37, -5e37}, 6, true},
        {"a view one double step wide", triangle, {std::nextafter(14.0, 20.0), std::nextafter(13.0, 20.0)}, {14, 13}, 0, true},
        {"a view of the smallest double", triangle, {5e-324, 5e-324}, {0, 0}, 0, true},
        {"a view far out", triangle, {std::nextafter(far, 2 * far), std::nextafter(far, 2 * far)}, {far, far}, 0, true},
        {"a view not as wide as its scale", triangle, {400, 25}, {0, 0}, 0, true},
    };
    const TPolygon b = makePolygon(4, 26, 13, 6, false, 1);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Reset first, so each file is loaded over the start workspace and not over what the
        // previous row left.
        command(mcReset);
        const QString name = dir.filePath("edge");
        ASSERT_TRUE(writeFile(name, handRecord(row.scaleIndex, row.a, b, row.rt, row.lb)));
        answers.errorTexts.clear();
        load(name);
        EXPECT_TRUE(answers.errorTexts.isEmpty()) << answers.errorTexts.join("; ").toStdString();
        // A refused load would leave the rest testing the start workspace, so the row stops here
        // with a failure.
        if (!sameBits(polyA, row.a)) {
            ADD_FAILURE() << "not loaded";
            continue;
        }
        EXPECT_EQ(AshapeOK, row.aValid);

        // Calculate.
        form->calcBtn->click();
        // A valid A gives "overlap calculated" and an invalid one "wrong shape".
        EXPECT_EQ(text(form->msgbox), row.aValid ? "overlap calculated" : "wrong shape");
        // Navigation: a step to the right and one up.
        for (int arrow : {5, 1}) {
            const QPoint p = centreOf(form->navBtn, arrow);
            move(form->navBtn, p);
            press(form->navBtn, p);
            release(form->navBtn, p);
            form->navtimerTimer();
        }
        // Mouse editing: hover, press, drag and release in "Modify-B" over
        // B's corners and across the plot, then the same in "Shift-A".
        for (int mode : {9, 4}) {
            command(mode);
            // The hover passes two far points of the plot and then B's corner 1, where the press
            // lands.
            QPoint corner(400, 250);
            pixelOfPoint(polyB.points[1], corner);
            for (QPoint p : {QPoint(5, 5), QPoint(795, 495), corner}) {
                movePlot(p.x(), p.y());
            }
            pressPlot(corner.x(), corner.y());
            movePlot(corner.x() + 30, corner.y() + 20);
            movePlot(corner.x() + 60, corner.y() - 20);
            releasePlot(corner.x() + 60, corner.y() - 20);
            leaveMode();
        }
        // New regular polygons for both.
        command(mcResetA);
        command(mcResetB);
        form->calcBtn->click();
        EXPECT_TRUE(answers.errorTexts.isEmpty()) << answers.errorTexts.join("; ").toStdString();
    }
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(PolyFile, SaveReplacesAnOldFileWithoutAskingAndKeepsItsModeAndLinks)
{
    const QString name = dir.filePath("kept");
    // An old file that is not a record, so the replaced content is plain to see.
    ASSERT_TRUE(writeFile(name, "old content"));
    ::chmod(QFile::encodeName(name).constData(), 0640);
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(name, link));

    // Saving through the link must write the file it names while the link itself stays.
    save(link);
    ASSERT_TRUE(answers.errorTexts.isEmpty()) << answers.errorTexts.join("; ").toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays a link";
    EXPECT_EQ(readAll(name), startRecord()) << "the file it names is replaced";
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(form->windowTitle(), kTitle + link);
    // Exactly these two entries, so no temporary file of the save remains.
    EXPECT_EQ(entries(dir.path()), (QStringList{"kept", "link"})) << "nothing left beside them";

    // Saved again under the name it offers, after a change.
    form->scalebox->setCurrentIndex(5);
    save(link);
    EXPECT_EQ(answers.lastFileDialog.FileName, link) << "offered again";
    ASSERT_TRUE(answers.errorTexts.isEmpty());
    EXPECT_EQ(readAll(name)[8], 5) << "the new scale index";
}

// Makes a file or folder refuse writing (a folder: new entries), also for a
// user whom permissions do not stop (root): its write permission goes and,
// where that is not enough, it gets the immutable attribute. Both are undone
// at the end.
class ReadOnly {
public:
    // The old mode is read before anything changes, so the destructor can put it back.
    explicit ReadOnly(const QString &path) : m_path(QFile::encodeName(path).toStdString())
    {
        struct stat st{};
        ::stat(m_path.c_str(), &st);
        m_folder = S_ISDIR(st.st_mode);
        m_mode = st.st_mode & 0777;
        ::chmod(m_path.c_str(), m_folder ? 0555 : 0444);
        // A path still writable after chmod means permissions do not stop this user, and only then
        // is the immutable attribute tried.
        if (writable())
            m_immutable = setImmutable(true);
        // locked is true only when writing now fails, by the same test. The rows skip when it is
        // false.
        m_locked = !writable();
    }
    ~ReadOnly()
    {
        // The attribute goes first, because while it is set chmod on the path fails.
        if (m_immutable)
            setImmutable(false);
        ::chmod(m_path.c_str(), m_mode);
    }
    bool locked() const { return m_locked; }

private:
    bool writable() const
    {
        if (!m_folder)
            return ::access(m_path.c_str(), W_OK) == 0;
        // For a folder, writing means adding an entry, so a probe file is created and removed
        // again. O_EXCL makes the open fail rather than reuse an existing "probe".
        const std::string probe = m_path + "/probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        ::unlink(probe.c_str());
        return true;
    }
    bool setImmutable(bool on) const
    {
        // An open descriptor is all the flag ioctls need, and O_RDONLY opens files and folders
        // alike.
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        // The flags are read, changed in the one bit and written back, so other attributes stay.
        // The result is false wherever either ioctl fails.
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    std::string m_path;
    bool m_folder = false;
    // Permission bits only, put back by the destructor.
    mode_t m_mode = 0;
    bool m_locked = false;
    // True only when this object set the attribute, so the destructor clears only what it set.
    bool m_immutable = false;
};

// A failed save: one error box, the old file byte for byte as it was, nothing
// left beside it, the caption and the workspace unchanged.
TEST_F(PolyFile, FailedSavesLeaveTheOldFileAndChangeNothing)
{
    enum TSetUp { suNone, suReadOnlyFolder, suReadOnlyFile, suSizeLimit };
    struct Row {
        const char *name;
        const char *file; // in the temporary folder
        TSetUp setUp;
        const char *errorBox;
    };
    const Row rows[] = {
        {"a folder without write permission", "locked/old.pol", suReadOnlyFolder, "File access denied"},
        {"an old file without write permission", "readonly.pol", suReadOnlyFile, "File access denied"},
        {"a file-size limit while writing", "limited.pol", suSizeLimit, "Disk write error"},
        {"a target that is a folder", "folder.pol", suNone, "File access denied"},
        {"a folder that does not exist", "nowhere/new.pol", suNone, "Path not found"},
    };
    // "locked" holds an old file and is made read-only for its row. "folder.pol" is a folder
    // standing where a file is to be saved.
    QDir(dir.path()).mkdir("locked");
    QDir(dir.path()).mkdir("folder.pol");
    // The old files are workspaces saved earlier.
    for (const char *old : {"locked/old.pol", "readonly.pol", "limited.pol"}) {
        save(dir.filePath(old));
        ASSERT_TRUE(answers.errorTexts.isEmpty());
    }
    // The last good save sets the caption every row expects afterwards.
    save(dir.filePath("caption.pol"));
    // The workspace now differs from the one in the old files.
    setWorkspace(1, makePolygon(6, 3, 2, 1, false, 2), makePolygon(8, 5, 2, 1, true, 3), {9, 7}, {1, 2}, true);

    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = dir.filePath(row.file);
        // The rows without an old file compare what readAll gives before and after alike.
        const QByteArray oldBytes = readAll(name);
        const QString folder = QFileInfo(name).path();
        const QStringList before = entries(dir.path());
        const QStringList beforeInFolder = entries(folder);
        const Snapshot state = snapshot();
        answers.errorTexts.clear();

        if (row.setUp == suReadOnlyFolder || row.setUp == suReadOnlyFile) {
            // The lock lives only in this block, so permissions come back before the file and
            // folders are read for the checks.
            ReadOnly lock(row.setUp == suReadOnlyFolder ? folder : name);
            if (!lock.locked()) {
                // Root on a file system without the immutable attribute can still write, so the
                // row cannot be tested here.
                std::cout << "[ SKIPPED ROW ] " << row.name << ": it cannot be made read-only here\n";
                continue;
            }
            save(name);
        } else if (row.setUp == suSizeLimit) {
            // A limit of 100 bytes, below the record's 448, held for this save only.
            const TFileSizeLimit small(100);
            save(name);
        } else {
            save(name);
        }

        EXPECT_EQ(answers.errorTexts, QStringList{row.errorBox}) << "one error box";
        // Nothing of the new record may reach the old file, not even its first bytes.
        EXPECT_EQ(readAll(name), oldBytes) << "the old file as it was";
        EXPECT_EQ(entries(dir.path()), before) << "nothing left behind";
        EXPECT_EQ(entries(folder), beforeInFolder) << "nothing left behind";
        // The caption keeps the name of the last good save.
        EXPECT_EQ(form->windowTitle(), kTitle + dir.filePath("caption.pol")) << "the caption stays";
        expectSame(state, snapshot());
        EXPECT_EQ(text(form->msgbox), "");
    }
}

TEST_F(PolyFile, CancelledSaveWritesNothing)
{
    const Snapshot before = snapshot();
    answers.fileAnswers = {""};
    command(mcSave);
    EXPECT_EQ(answers.fileDialogsShown, 1);
    // The folder stays empty: nothing was saved before, and nothing is saved now.
    EXPECT_TRUE(entries(dir.path()).isEmpty());
    // No file has been saved or loaded, so the caption is the prefix alone, without its trailing
    // space.
    EXPECT_EQ(form->windowTitle(), "AREOLITH (version 1.1):");
    expectSame(before, snapshot());
    EXPECT_TRUE(answers.errorTexts.isEmpty());
}

} // namespace
