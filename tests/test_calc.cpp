// areolith-calc run as a process, as a script runs it: polygon files written
// by its own writer and built by hand, every output form against its
// expected text, the well-known-text stream with a table of bad lines, the
// exit statuses, and the plot it draws against the window's own plot bitmap
// after the window has loaded the same file.
#include "formFixture.h"
#include "handRecord.h"
#include "polyRecord.h"
#include "testPolygons.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <bit>
#include <charconv>
#include <cstring>
#include <map>
#include <set>
#include <sys/stat.h>

// Failure messages show texts as texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QByteArray &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
// Google Test finds PrintTo overloads by argument-dependent lookup, so these sit in the namespace
// that Qt's classes live in. Failure messages then show QByteArray and QString values as quoted
// text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// ---------------------------------------------------------------------------
// The program as a process.

struct TRun {
    // A default TRun also stands for a run that never happened: runCalc returns {} when the
    // process fails to start or times out, so status -1 fails every check that expects 0, 1 or 2.
    int status = -1; // exit status; -1 when it did not exit normally
    QByteArray out;
    QByteArray err;
};

// Runs areolith-calc in `dir` with `input` on its standard input. It gets no
// display: rendering must work without one.
TRun runCalc(const QStringList &args, const QString &dir, const QByteArray &input = {},
             const QString &stdoutFile = {})
{
    // The test binary links the engine, but the program is started as a separate process so its
    // exit status and both output streams can be checked.
    QProcess p;
    p.setProgram(AREOLITH_CALC);
    p.setArguments(args);
    p.setWorkingDirectory(dir);
    // The child gets the test's environment minus the display variables. Removing QT_QPA_PLATFORM
    // as well keeps a platform choice made for the test run from reaching the child.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    p.setProcessEnvironment(env);
    // With a file given, standard output goes there instead of the pipe, and r.out stays empty.
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    p.start();
    if (!p.waitForStarted())
        return {};
    // The input is written and the write channel is closed before waiting, so a --wkt run sees end
    // of input and finishes. An empty input still gets the close, and the program ends at once.
    p.write(input);
    p.closeWriteChannel();
    // Two minutes covers the 50 000-line stream. A process that overruns is killed and waited for,
    // so no child outlives the test, and the caller gets status -1.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    TRun r;
    // A crash or kill counts as -1 rather than whatever exit code QProcess reports for it.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Both streams are read only after exit; QProcess buffers them while it waits for the process
    // to finish.
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Builds the exact two-line text a usage error leaves on standard error. For example,
// usageMessage("no polygon file given") gives "areolith-calc: no polygon file given\n" followed by
// the line pointing to --help.
QByteArray usageMessage(const char *reason)
{
    return QByteArray("areolith-calc: ") + reason +
           "\nareolith-calc: try 'areolith-calc --help' for more information\n";
}

// ---------------------------------------------------------------------------
// Polygons for the files built by hand (handRecord.h).

const TPolygon kSquare = poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
// The same square as kSquare with its corners in the opposite, clockwise order. inside.pol uses it
// to show that the order of corners changes neither the areas nor the overlap.
const TPolygon kSquareCW = poly({{0, 0}, {0, 4}, {4, 4}, {4, 0}});
// Triangle with base 2 (x 1 to 3) and height 2, area 2, lying wholly inside the square. That is
// why inside.pol expects B-area and overlap of 2.000 and its own three corners as the overlap.
const TPolygon kInner = poly({{3, 1}, {1, 1}, {2, 3}});
// Another triangle of area 2, far from the square, so the overlap is 0 and there are no corners.
const TPolygon kFar = poly({{10, 10}, {12, 10}, {11, 12}});
// Its first and third edges, (0,0)-(4,4) and (4,0)-(0,4), cross each other, so the program reports
// B-shape "wrong" and gives no B-area.
const TPolygon kCrossed = poly({{0, 0}, {4, 4}, {4, 0}, {0, 4}});

// ASSERT_* in a void helper returns from the helper only. A failed write is recorded, but the
// calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// ---------------------------------------------------------------------------
// Polygon files: one folder of files the window accepts and refuses.

class CalcFiles : public ::testing::Test {
protected:
    // Builds one folder that holds every kind of file the window accepts and refuses. Each test
    // then names the files it wants, and missing.pol is never created.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The view used with scale index 3, the same pair the program writes for scale 1 without
        // --view (right top 40 25, left bottom at the origin).
        const TPolyPoint rt{40, 25}, lb{0, 0};
        // Written by the program's own writer.
        const TRun w = run({"--write", "squares.pol", "--a", "0 0, 4 0, 4 4, 0 4", "--b", "2 2, 6 2, 6 6, 2 6"});
        ASSERT_EQ(w.status, 0) << w.err.toStdString();
        // Built by hand.
        writeFile(path("inside.pol"), handRecord(0, kSquareCW, kInner, {4.35, 2.3}, {0.35, -0.2}));
        writeFile(path("disjoint.pol"), handRecord(3, kSquare, kFar, rt, lb));
        writeFile(path("crossed.pol"), handRecord(3, kSquare, kCrossed, rt, lb));
        // Both polygons have area 0 and make the engine stop with "Range check error" instead of
        // giving an overlap.
        writeFile(path("zigzag.pol"), handRecord(3, zigzag({-1, 0}, {1, 0}), zigzag({0, -1}, {0, 1}), rt, lb));
        // A good record with one byte replaced, which the program refuses as "not a polygon file".
        QByteArray wrongType = handRecord(3, kSquare, kInner, rt, lb);
        wrongType[7] = 'D';
        writeFile(path("wrongtype.pol"), wrongType);
        // Cut to its first 447 bytes, so reading runs past the end of the file: "Read beyond end
        // of file".
        writeFile(path("short.pol"), handRecord(3, kSquare, kInner, rt, lb).left(447));
        // A count of 13 is just above the 3-to-12 limit, so the whole file is refused rather than
        // read in part.
        TPolygon thirteen = kSquare;
        thirteen.count = 13;
        writeFile(path("thirteen.pol"), handRecord(3, thirteen, kInner, rt, lb));
        // A folder named like a polygon file; opening it as a file gives "File access denied".
        ASSERT_TRUE(QDir(dir.path()).mkdir("folder.pol"));
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    // Runs the program in the fixture's folder, so the bare file names in the tests resolve there.
    TRun run(const QStringList &args, const QByteArray &input = {}) const { return runCalc(args, dir.path(), input); }

    // The order here is the order of the results, in text, JSON and CSV alike.
    static QStringList allFiles()
    {
        return {"squares.pol", "inside.pol", "disjoint.pol", "crossed.pol", "zigzag.pol",
                "wrongtype.pol", "short.pol", "thirteen.pol", "missing.pol", "folder.pol"};
    }

    // QTemporaryDir removes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir dir;
};

// Every file gets a block on standard output, refused ones included, and standard error stays
// empty. Status 1 says at least one file was not computed. Numbers are rounded to three decimals:
// 15.999999999999995 shows as 16.000.
TEST_F(CalcFiles, TextShowsWhatTheWindowShowsAndGoesOnPastRefusedFiles)
{
    const TRun r = run(allFiles());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "squares.pol\n"
                     "  A-shape:  valid\n"
                     "  B-shape:  valid\n"
                     "  A-area:   16.000\n"
                     "  B-area:   16.000\n"
                     "  overlap:  4.000\n"
                     "  corners:  4.000 2.000, 4.000 4.000, 2.000 4.000, 2.000 2.000\n"
                     "\n"
                     "inside.pol\n"
                     "  A-shape:  valid\n"
                     "  B-shape:  valid\n"
                     "  A-area:   16.000\n"
                     "  B-area:   2.000\n"
                     "  overlap:  2.000\n"
                     "  corners:  3.000 1.000, 1.000 1.000, 2.000 3.000\n"
                     "\n"
                     "disjoint.pol\n"
                     "  A-shape:  valid\n"
                     "  B-shape:  valid\n"
                     "  A-area:   16.000\n"
                     "  B-area:   2.000\n"
                     "  overlap:  0.000\n"
                     "  corners:  none\n"
                     "\n"
                     "crossed.pol\n"
                     "  A-shape:  valid\n"
                     "  B-shape:  wrong\n"
                     "  A-area:   16.000\n"
                     "  overlap:  wrong shape\n"
                     "\n"
                     "zigzag.pol\n"
                     "  A-shape:  valid\n"
                     "  B-shape:  valid\n"
                     "  A-area:   0.000\n"
                     "  B-area:   0.000\n"
                     "  overlap:  Range check error\n"
                     "\n"
                     "wrongtype.pol\n"
                     "  cannot read file: not a polygon file\n"
                     "\n"
                     "short.pol\n"
                     "  cannot read file: Read beyond end of file\n"
                     "\n"
                     "thirteen.pol\n"
                     "  cannot read file: a polygon without 3 to 12 corners\n"
                     "\n"
                     "missing.pol\n"
                     "  cannot read file: File not found\n"
                     "\n"
                     "folder.pol\n"
                     "  cannot read file: File access denied\n");
}

// The same files as one JSON array. A value the text form leaves out, such as B-area for
// crossed.pol, is null here. The text is compared byte for byte, then parsed to prove it is valid
// JSON with one element per file.
TEST_F(CalcFiles, JsonIsOneDocumentWithEveryNumberInFullPrecision)
{
    const TRun r = run(QStringList{"--json"} + allFiles());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "[\n"
              "  {\"file\": \"squares.pol\", \"a_shape\": \"valid\", \"b_shape\": \"valid\", \"a_area\": 15.999999999999995, "
              "\"b_area\": 15.999999999999995, \"overlap\": 3.9999999999999987, \"corners\": [[4, 2], [4, 4], [2, 4], "
              "[2, 2]], \"error\": null},\n"
              "  {\"file\": \"inside.pol\", \"a_shape\": \"valid\", \"b_shape\": \"valid\", \"a_area\": 15.999999999999995, "
              "\"b_area\": 2, \"overlap\": 2, \"corners\": [[3, 1], [1, 1], [2, 3]], \"error\": null},\n"
              "  {\"file\": \"disjoint.pol\", \"a_shape\": \"valid\", \"b_shape\": \"valid\", \"a_area\": 15.999999999999995, "
              "\"b_area\": 2, \"overlap\": 0, \"corners\": [], \"error\": null},\n"
              "  {\"file\": \"crossed.pol\", \"a_shape\": \"valid\", \"b_shape\": \"wrong\", \"a_area\": 15.999999999999995, "
              "\"b_area\": null, \"overlap\": null, \"corners\": null, \"error\": \"wrong shape\"},\n"
              "  {\"file\": \"zigzag.pol\", \"a_shape\": \"valid\", \"b_shape\": \"valid\", \"a_area\": 0, \"b_area\": 0, "
              "\"overlap\": null, \"corners\": null, \"error\": \"Range check error\"},\n"
              "  {\"file\": \"wrongtype.pol\", \"a_shape\": null, \"b_shape\": null, \"a_area\": null, \"b_area\": null, "
              "\"overlap\": null, \"corners\": null, \"error\": \"cannot read file: not a polygon file\"},\n"
              "  {\"file\": \"short.pol\", \"a_shape\": null, \"b_shape\": null, \"a_area\": null, \"b_area\": null, "
              "\"overlap\": null, \"corners\": null, \"error\": \"cannot read file: Read beyond end of file\"},\n"
              "  {\"file\": \"thirteen.pol\", \"a_shape\": null, \"b_shape\": null, \"a_area\": null, \"b_area\": null, "
              "\"overlap\": null, \"corners\": null, \"error\": \"cannot read file: a polygon without 3 to 12 corners\"},\n"
              "  {\"file\": \"missing.pol\", \"a_shape\": null, \"b_shape\": null, \"a_area\": null, \"b_area\": null, "
              "\"overlap\": null, \"corners\": null, \"error\": \"cannot read file: File not found\"},\n"
              "  {\"file\": \"folder.pol\", \"a_shape\": null, \"b_shape\": null, \"a_area\": null, \"b_area\": null, "
              "\"overlap\": null, \"corners\": null, \"error\": \"cannot read file: File access denied\"}\n"
              "]\n");
    // Parsing catches a syntax fault even if the expected text above were changed to match it.
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &parseError);
    EXPECT_EQ(parseError.error, QJsonParseError::NoError) << parseError.errorString().toStdString();
    EXPECT_EQ(doc.array().size(), allFiles().size());
}

// Numbers that need all 17 digits: the JSON must give back the engine's own
// doubles bit for bit, as read by a standard number reader.
TEST_F(CalcFiles, JsonNumbersReadBackAsTheEnginesDoubles)
{
    // Coordinates such as 0.1 and 1/3 have no exact binary form, so the areas need up to 17
    // significant digits to come back unchanged.
    const TPolygon a = poly({{0.1, 0.2}, {7.3, -0.7}, {9.11, 5.5}, {1.0 / 3, 6.25}});
    const TPolygon b = poly({{3.3, 1.7}, {12.9, 2.2}, {5.05, 8.8}});
    writeFile(path("odd.pol"), handRecord(3, a, b, {40, 25}, {0, 0}));
    const TRun r = run({"--json", "odd.pol"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();

    // The engine functions run here, in the test's own process, and give the values the JSON must
    // reproduce. overlapPoly is read after OverlapArea to get the expected corners.
    const double areaA = PolyArea(a), areaB = PolyArea(b), overlap = OverlapArea(a, b);
    const TOverlapPoly corners = overlapPoly;
    // With fewer than three corners the loop below would check nothing.
    ASSERT_GE(corners.count, 3);
    // The numbers as they stand in the text, read with from_chars.
    const std::string text = r.out.toStdString();
    // Finds `"key": ` and parses the number right after it. The offset 4 skips the two quotes, the
    // colon and the space: for "a_area", 6 + 4 = 10 characters from the opening quote. A key that
    // is not found fails the EXPECT_NE.
    const auto numberAfter = [&](const std::string &key) {
        const auto at = text.find("\"" + key + "\": ");
        EXPECT_NE(at, std::string::npos) << key;
        double v = 0;
        const char *first = text.data() + at + key.size() + 4;
        // from_chars reads a correctly rounded double. On failure it leaves v at 0, which then
        // fails the comparison.
        std::from_chars(first, text.data() + text.size(), v);
        return v;
    };
    // Comparing bit patterns catches a last-digit difference and a sign of zero that == would let
    // through.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(numberAfter("a_area")), std::bit_cast<std::uint64_t>(areaA));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(numberAfter("b_area")), std::bit_cast<std::uint64_t>(areaB));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(numberAfter("overlap")), std::bit_cast<std::uint64_t>(overlap));
    // The corners are read by Qt's JSON reader. The engine's points are numbered from 1, so corner
    // k is element k - 1 of the list.
    const QJsonArray list = QJsonDocument::fromJson(r.out).array()[0].toObject()["corners"].toArray();
    ASSERT_EQ(list.size(), corners.count);
    for (int k = 1; k <= corners.count; ++k) {
        EXPECT_EQ(list[k - 1].toArray()[0].toDouble(), corners.points[k].x) << "corner " << k;
        EXPECT_EQ(list[k - 1].toArray()[1].toDouble(), corners.points[k].y) << "corner " << k;
    }
}

// A value that does not exist is an empty field. The corners field is quoted because it holds
// commas, and a result without an error ends in a trailing comma.
TEST_F(CalcFiles, CsvHasAHeaderAndOneRowPerFile)
{
    const TRun r = run({"--csv", "squares.pol", "crossed.pol", "zigzag.pol", "missing.pol"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "file,a_shape,b_shape,a_area,b_area,overlap,corners,error\n"
                     "squares.pol,valid,valid,15.999999999999995,15.999999999999995,3.9999999999999987,"
                     "\"4 2, 4 4, 2 4, 2 2\",\n"
                     "crossed.pol,valid,wrong,15.999999999999995,,,,wrong shape\n"
                     "zigzag.pol,valid,valid,0,0,,,Range check error\n"
                     "missing.pol,,,,,,,cannot read file: File not found\n");
}

// Names that JSON and CSV must quote: a quote, a comma, a control character
// and a byte that is not UTF-8 (file names are bytes, passed here through
// the shell's printf).
TEST_F(CalcFiles, OddFileNamesStayValidJsonAndCsv)
{
    // The name goes through /bin/sh because QStringList arguments cannot carry the lone byte 0xFF
    // as it is. printf turns \001 and \377 into the bytes 1 and 255. "$0" is the program path
    // passed after the script, exec replaces the shell, and the quoted command substitution keeps
    // the name one argument.
    const auto runOdd = [&](const char *format) {
        QProcess p;
        p.setProgram("/bin/sh");
        p.setArguments({"-c", QString("exec \"$0\" %1 \"$(printf 'a \"b\",c\\001\\377.pol')\"").arg(format),
                        AREOLITH_CALC});
        p.setWorkingDirectory(dir.path());
        p.start();
        p.waitForFinished(60000);
        return p.readAllStandardOutput();
    };
    const QByteArray json = runOdd("--json");
    EXPECT_EQ(json, "[\n  {\"file\": \"a \\\"b\\\",c\\u0001\\ufffd.pol\", \"a_shape\": null, \"b_shape\": null, "
                    "\"a_area\": null, \"b_area\": null, \"overlap\": null, \"corners\": null, \"error\": "
                    "\"cannot read file: File not found\"}\n]\n");
    QJsonParseError parseError{};
    QJsonDocument::fromJson(json, &parseError);
    EXPECT_EQ(parseError.error, QJsonParseError::NoError) << parseError.errorString().toStdString();
    EXPECT_EQ(runOdd("--csv"), "file,a_shape,b_shape,a_area,b_area,overlap,corners,error\n"
                               "\"a \"\"b\"\",c\x01\xff.pol\",,,,,,,cannot read file: File not found\n");
}

// One table checked in all three output forms, 15 runs in all. Any file that was not computed, for
// any reason, gives status 1; only a run where every file was computed gives 0.
TEST_F(CalcFiles, ExitStatusSaysWhetherEveryFileWasComputed)
{
    struct Row {
        const char *name;
        QStringList files;
        int status;
    };
    const Row rows[] = {
        {"all computed", {"squares.pol", "inside.pol", "disjoint.pol"}, 0},
        {"one wrong shape", {"squares.pol", "crossed.pol"}, 1},
        {"one engine error", {"zigzag.pol", "squares.pol"}, 1},
        {"one refused file", {"squares.pol", "wrongtype.pol"}, 1},
        {"one missing file", {"missing.pol"}, 1},
    };
    for (const Row &row : rows)
        for (const QStringList &format : {QStringList{}, QStringList{"--json"}, QStringList{"--csv"}})
            EXPECT_EQ(run(format + row.files).status, row.status) << row.name << " " << format.join("").toStdString();
}

// --time adds one line per computed overlap. Files that stop before the overlap get no time at
// all: null in JSON, an empty field in CSV.
TEST_F(CalcFiles, TimeAddsTheTimedRunInWholeMicroseconds)
{
    QElapsedTimer clock;
    clock.start();
    const TRun text = run({"--time", "squares.pol", "crossed.pol"});
    // The run is expected to take at least about 400 ms, with 10 ms of slack, because of the timer
    // calibration the message names.
    EXPECT_GE(clock.elapsed(), 390) << "the clock is calibrated for 400 ms first";
    ASSERT_EQ(text.status, 1) << text.err.toStdString();
    const QList<QByteArray> lines = text.out.split('\n');
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[6], "  corners:  4.000 2.000, 4.000 4.000, 2.000 4.000, 2.000 2.000");
    ASSERT_TRUE(lines[7].startsWith("  time:     ")) << lines[7].toStdString();
    ASSERT_TRUE(lines[7].endsWith(" microseconds")) << lines[7].toStdString();
    // 12 is the length of "  time:     " and 13 the length of " microseconds". For "  time:
    // 1234 microseconds" (29 bytes) this takes mid(12, 4), which is "1234".
    const QByteArray micros = lines[7].mid(12, lines[7].size() - 12 - 13);
    bool isNumber = false;
    EXPECT_GE(micros.toInt(&isNumber), 0);
    EXPECT_TRUE(isNumber) << micros.toStdString();
    // crossed.pol stops at the wrong shape, so the one time line belongs to squares.pol.
    EXPECT_EQ(text.out.count("time:"), 1) << "no time where no overlap was computed";

    const TRun json = run({"--json", "--time", "squares.pol", "crossed.pol"});
    const QJsonArray results = QJsonDocument::fromJson(json.out).array();
    ASSERT_EQ(results.size(), 2) << json.out.toStdString();
    EXPECT_TRUE(results[0].toObject()["time_us"].isDouble());
    EXPECT_TRUE(results[1].toObject()["time_us"].isNull());
    const TRun csv = run({"--csv", "--time", "crossed.pol"});
    // In CSV the time_us column sits just before error, and here it is empty.
    EXPECT_EQ(csv.out, "file,a_shape,b_shape,a_area,b_area,overlap,corners,time_us,error\n"
                       "crossed.pol,valid,wrong,15.999999999999995,,,,,wrong shape\n");
}

// A result that never reached its reader is not a success.
TEST_F(CalcFiles, AFailedWriteOfTheResultsIsReported)
{
    // /dev/full takes no data: every write fails with "No space left on device". Results that
    // never arrived give status 1 and a message on standard error.
    const TRun r = runCalc({"squares.pol"}, dir.path(), {}, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "areolith-calc: cannot write the results: No space left on device\n");
}

// ---------------------------------------------------------------------------
// The command line.

TEST(CalcCommandLine, UsageErrorsExitWithTwoAndAReason)
{
    // Relative names such as x.pol resolve in this empty folder, so the last check can see whether
    // one was created.
    QTemporaryDir dir;
    struct Row {
        const char *name;
        QStringList args;
        const char *reason;
    };
    const Row rows[] = {
        {"nothing", {}, "no polygon file given"},
        {"unknown option", {"--area", "x.pol"}, "unknown option --area"},
        {"short option", {"-j", "x.pol"}, "unknown option -j (a file of that name goes after \"--\")"},
        {"json and csv", {"--json", "--csv", "x.pol"}, "--json and --csv cannot be combined"},
        {"two modes", {"--wkt", "--render", "x.png", "x.pol"}, "--wkt, --render and --write cannot be combined"},
        {"wkt with a file", {"--wkt", "x.pol"}, "--wkt reads the pairs from standard input, not from 'x.pol'"},
        {"render without file", {"--render", "x.png"}, "--render needs the polygon file to draw"},
        {"render two files", {"--render", "x.png", "a.pol", "b.pol"}, "--render draws one polygon file"},
        {"render as bmp", {"--render", "x.bmp", "a.pol"}, "--render writes a .png or .svg image, not 'x.bmp'"},
        {"render without name", {"--render"}, "--render needs the name of the image to write"},
        {"render empty name", {"--render=", "a.pol"}, "--render needs a file name"},
        {"time with render", {"--time", "--render", "x.png", "a.pol"}, "--time applies to results, not to --render"},
        {"json with write", {"--json", "--write", "x.pol", "--a", "0 0, 1 0, 0 1", "--b", "0 0, 1 0, 0 1"},
         "--json applies to results, not to --write"},
        {"a without write", {"--a", "0 0, 1 0, 0 1", "x.pol"}, "--a belongs to --write"},
        {"view without write", {"--view", "0", "0", "40", "25", "x.pol"}, "--view belongs to --write"},
        {"write without b", {"--write", "x.pol", "--a", "0 0, 1 0, 0 1"}, "--write needs --b with the polygon's corners"},
        {"write with a file", {"--write", "x.pol", "--a", "0 0, 1 0, 0 1", "--b", "0 0, 1 0, 0 1", "y.pol"},
         "--write takes no polygon file besides its own, not 'y.pol'"},
        {"a twice", {"--write", "x.pol", "--a", "0 0, 1 0, 0 1", "--a", "0 0, 1 0, 0 1"}, "--a is given twice"},
        {"view of three numbers", {"--write", "x.pol", "--view", "0", "0", "40"}, "--view needs four numbers: x0 y0 x1 y1"},
        {"flag with a value", {"--json=yes", "x.pol"}, "--json takes no value"},
        {"two polygons of two corners", {"--write", "x.pol", "--a", "0 0, 1 0", "--b", "0 0, 1 0, 0 1"},
         "--a: 2 corners; a polygon has 3 to 12, given as \"x y, x y, ...\""},
        {"thirteen corners",
         {"--write", "x.pol", "--a", "0 0, 1 0, 0 1", "--b", "0 0,1 0,2 0,3 0,4 0,5 0,6 0,7 0,8 0,9 0,10 0,11 0,12 1"},
         "--b: 13 corners; a polygon has 3 to 12, given as \"x y, x y, ...\""},
        {"a word for a number", {"--write", "x.pol", "--a", "0 0, one 0, 0 1", "--b", "0 0, 1 0, 0 1"},
         "--a: corner 2: 'one' is not a number"},
        {"NaN", {"--write", "x.pol", "--a", "0 0, 1 0, 0 NaN", "--b", "0 0, 1 0, 0 1"}, "--a: corner 3: 'NaN' is not a number"},
        {"beyond doubles", {"--write", "x.pol", "--a", "0 0, 1 0, 0 1", "--b", "0 0, 1e999 0, 0 1"},
         "--b: corner 2: '1e999' is not a number"},
        {"three numbers for a corner", {"--write", "x.pol", "--a", "0 0 0, 1 0, 0 1", "--b", "0 0, 1 0, 0 1"},
         "--a: corner 1: expected \"x y\", found '0 0 0'"},
        {"scale not in the list", {"--write", "x.pol", "--a", "0 0, 1 0, 0 1", "--b", "0 0, 1 0, 0 1", "--scale", "3"},
         "--scale: '3' is not one of the scales 0.1, 0.2, 0.5, 1, 2, 5, 10"},
        {"inverted view", {"--write", "x.pol", "--a", "0 0, 1 0, 0 1", "--b", "0 0, 1 0, 0 1", "--view", "40", "0", "0", "25"},
         "--view: the top-right corner (x1, y1) must lie right of and above the bottom-left corner (x0, y0), at most "
         "1e38 away"},
        {"view beyond the window's limit",
         {"--write", "x.pol", "--a", "0 0, 1 0, 0 1", "--b", "0 0, 1 0, 0 1", "--view", "-1e38", "0", "1e38", "25"},
         "--view: the top-right corner (x1, y1) must lie right of and above the bottom-left corner (x0, y0), at most "
         "1e38 away"},
    };
    // Every usage error must give status 2, exactly the two-line message, and nothing on standard
    // output.
    for (const Row &row : rows) {
        const TRun r = runCalc(row.args, dir.path());
        EXPECT_EQ(r.status, 2) << row.name;
        EXPECT_EQ(r.err, usageMessage(row.reason)) << row.name;
        EXPECT_EQ(r.out, "") << row.name;
    }
    // All --write rows are refused before the file would be opened, so x.pol must not exist.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.pol"))) << "no refused --write wrote a file";
}

TEST(CalcCommandLine, HelpAndVersion)
{
    QTemporaryDir dir;
    const TRun help = runCalc({"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: areolith-calc [--json | --csv] [--time] FILE...\n")) << help.out.toStdString();
    for (const char *option : {"--wkt", "--render", "--write", "--scale", "--view", "--time", "Exit status"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    // -h does not stop the check of the remaining arguments: an unknown option after it still
    // gives status 2.
    EXPECT_EQ(runCalc({"-h", "--bogus-after-help"}, dir.path()).status, 2) << "an unknown option is still an error";
    // --help output does not depend on the output-form options given with it.
    EXPECT_EQ(runCalc({"--json", "-h"}, dir.path()).out, help.out);
    const TRun version = runCalc({"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "areolith-calc 1.1\n");
}

// ---------------------------------------------------------------------------
// Pairs of polygons in well-known text.

const QByteArray kSquares = "POLYGON((0 0, 4 0, 4 4, 0 4, 0 0));POLYGON((2 2, 6 2, 6 6, 2 6, 2 2))";
// Both squares have area 4 × 4 = 16, and they overlap in the 2-by-2 square from (2,2) to (4,4),
// area 4.
const QByteArray kSquaresResult = "16.000\t16.000\t4.000";

TEST(CalcWkt, OneResultPerLineAsTheWindowShowsIt)
{
    QTemporaryDir dir;
    const QByteArray input =
        kSquares + "\n"
        // A clockwise, B inside it, separated by a tab.
        "POLYGON((0 0, 0 4, 4 4, 4 0, 0 0))\tPOLYGON((1 1, 1 2, 2 2, 2 1, 1 1))\n"
        // Lower case, blanks, a line ending in CR LF; B touches A along an edge.
        "  polygon (( 0 0,4 0,4 4,0 4,0 0 )) ; POLYGON((4 0, 8 0, 8 4, 4 4, 4 0))\r\n"
        // Corners repeated right after themselves count once.
        "POLYGON((0 0, 4 0, 4 0, 4 4, 0 4, 0 0, 0 0));POLYGON((2 2, 2 2, 6 2, 6 6, 2 6, 2 2))\n"
        // Exponents and signs.
        "POLYGON((-1e1 -1e1, 1e1 -1e1, 1e1 1e1, -1e1 1e1, -1e1 -1e1));POLYGON((0 0, +2E1 0, 20 20, 0 20, 0 0))\n"
        // 12 corners.
        "POLYGON((3 0, 5 0, 7 1, 8 3, 8 5, 7 7, 5 8, 3 8, 1 7, 0 5, 0 3, 1 1, 3 0));"
        "POLYGON((4 -4, 12 4, 4 12, -4 4, 4 -4))\n"
        // B wrong (crossed), then both wrong (an L and a crossed one).
        "POLYGON((0 0, 4 0, 4 4, 0 4, 0 0));POLYGON((0 0, 4 4, 4 0, 0 4, 0 0))\n"
        "POLYGON((0 0, 4 0, 4 1, 1 1, 1 4, 0 4, 0 0));POLYGON((0 0, 4 4, 4 0, 0 4, 0 0))\n"
        // All 144 edge pairs cross at the origin: the 51st candidate.
        "POLYGON((-1 0, 1 0, -1 0, 1 0, -1 0, 1 0, -1 0, 1 0, -1 0, 1 0, -1 0, 1 0, -1 0));"
        "POLYGON((0 -1, 0 1, 0 -1, 0 1, 0 -1, 0 1, 0 -1, 0 1, 0 -1, 0 1, 0 -1, 0 1, 0 -1))\n"
        // The last line has no line end.
        + kSquares;
    // Status 1 because of the wrong-shape and engine-error lines. There is one result line per
    // input line, in order, including the last line with no line end.
    const TRun r = runCalc({"--wkt"}, dir.path(), input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    // Each result is A-area, B-area, then the overlap or a reason, separated by tabs. A value
    // missing for a wrong shape is an empty field, as "16.000\t\twrong shape" shows for a wrong B.
    EXPECT_EQ(r.out, kSquaresResult + "\n"
                     "16.000\t1.000\t1.000\n"
                     "16.000\t16.000\t0.000\n"
                     + kSquaresResult + "\n"
                     "400.000\t400.000\t100.000\n"
                     "52.000\t128.000\t52.000\n"
                     "16.000\t\twrong shape\n"
                     "\t\twrong shape\n"
                     "0.000\t0.000\tRange check error\n"
                     + kSquaresResult + "\n");

    // Status 0 needs every line computed. An empty stream has no line at all and also gives 0.
    const TRun good = runCalc({"--wkt"}, dir.path(), kSquares + "\n" + kSquares + "\n");
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out, kSquaresResult + "\n" + kSquaresResult + "\n");
    EXPECT_EQ(runCalc({"--wkt"}, dir.path(), {}).status, 0) << "an empty stream has nothing that failed";
}

TEST(CalcWkt, JsonLinesAndCsvGiveEveryLineItsNumber)
{
    QTemporaryDir dir;
    const QByteArray input = kSquares + "\nPOLYGON((0 0, 4 0, 4 4, 0 4));" + kSquares.mid(36) +
                             "\nPOLYGON((0 0, 4 0, 4 4, 0 4, 0 0));POLYGON((0 0, 4 4, 4 0, 0 4, 0 0))\n";
    // JSON here is one object per line, not an array, with "line" where files have "file". A line
    // that cannot be read keeps its number, and its reason carries the "cannot read line:" prefix.
    const TRun json = runCalc({"--wkt", "--json"}, dir.path(), input);
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.out,
              "{\"line\": 1, \"a_shape\": \"valid\", \"b_shape\": \"valid\", \"a_area\": 15.999999999999995, \"b_area\": "
              "15.999999999999995, \"overlap\": 3.9999999999999987, \"corners\": [[4, 2], [4, 4], [2, 4], [2, 2]], "
              "\"error\": null}\n"
              "{\"line\": 2, \"a_shape\": null, \"b_shape\": null, \"a_area\": null, \"b_area\": null, \"overlap\": null, "
              "\"corners\": null, \"error\": \"cannot read line: polygon A: Points of LinearRing do not form a closed "
              "linestring\"}\n"
              "{\"line\": 3, \"a_shape\": \"valid\", \"b_shape\": \"wrong\", \"a_area\": 15.999999999999995, \"b_area\": "
              "null, \"overlap\": null, \"corners\": null, \"error\": \"wrong shape\"}\n");
    // Each line is parsed on its own, because the output as a whole is not one JSON document.
    for (const QByteArray &line : json.out.trimmed().split('\n')) {
        QJsonParseError parseError{};
        QJsonDocument::fromJson(line, &parseError);
        EXPECT_EQ(parseError.error, QJsonParseError::NoError) << line.toStdString();
    }
    const TRun csv = runCalc({"--wkt", "--csv"}, dir.path(), input);
    EXPECT_EQ(csv.status, 1);
    EXPECT_EQ(csv.out, "line,a_shape,b_shape,a_area,b_area,overlap,corners,error\n"
                       "1,valid,valid,15.999999999999995,15.999999999999995,3.9999999999999987,\"4 2, 4 4, 2 4, 2 2\",\n"
                       "2,,,,,,,cannot read line: polygon A: Points of LinearRing do not form a closed linestring\n"
                       "3,valid,wrong,15.999999999999995,,,,wrong shape\n");
}

// Each bad line between two good ones: its reason on standard error with its
// line number, its place in the results kept, the run going on, and the exit
// status saying that a line failed.
TEST(CalcWkt, BadLinesAreReportedAndTheRunGoesOn)
{
    QTemporaryDir dir;
    // A valid polygon B with its ';' separator in front. It is appended to each bad A so that only
    // A is at fault, except where a row says otherwise.
    const QByteArray B = ";POLYGON((2 2, 6 2, 6 6, 2 6, 2 2))";
    struct Row {
        const char *name;
        QByteArray line;
        const char *reason;
    };
    // The corner counts exclude the closing corner and corners repeated right after themselves.
    // "too many" has x from 0 to 12 plus (12,1), 14 in all; "thirteen" has 0 to 11 plus (11,1);
    // "too few" collapses to (0,0) and (4,0).
    const Row rows[] = {
        {"unclosed ring", "POLYGON((0 0, 4 0, 4 4, 0 4))" + B,
         "polygon A: Points of LinearRing do not form a closed linestring"},
        {"too many corners",
         "POLYGON((0 0, 1 0, 2 0, 3 0, 4 0, 5 0, 6 0, 7 0, 8 0, 9 0, 10 0, 11 0, 12 0, 12 1, 0 0))" + B,
         "polygon A: 14 distinct corners; a polygon has 3 to 12"},
        {"thirteen corners",
         "POLYGON((0 0, 1 0, 2 0, 3 0, 4 0, 5 0, 6 0, 7 0, 8 0, 9 0, 10 0, 11 0, 11 1, 0 0, 0 0))" + B,
         "polygon A: 13 distinct corners; a polygon has 3 to 12"},
        {"too few distinct corners", "POLYGON((0 0, 4 0, 4 0, 0 0))" + B, "polygon A: 2 distinct corners; a polygon has 3 to 12"},
        {"non-numeric", "POLYGON((0 0, 4 0, abc 4, 0 4, 0 0))" + B, "polygon A: Expected number but encountered word: 'abc'"},
        {"NaN", "POLYGON((0 0, 4 0, NaN 4, 0 4, 0 0))" + B, "polygon A: corner 3 is not a finite number"},
        {"infinite", "POLYGON((0 0, 4 0, 4 4, 0 4, 0 0));POLYGON((2 2, 6 2, 6 1e999, 2 6, 2 2))",
         "polygon B: corner 3 is not a finite number"},
        {"empty line", "", "empty line; expected two polygons separated by a tab or ';'"},
        {"blank line", " \t ", "empty line; expected two polygons separated by a tab or ';'"},
        {"empty polygon", "POLYGON EMPTY" + B, "polygon A: an empty polygon"},
        {"no text for A", B, "polygon A: no text where a POLYGON should be"},
        {"extra text", "POLYGON((0 0, 4 0, 4 4, 0 4, 0 0)) junk" + B, "polygon A: extra text after the polygon: 'junk'"},
        {"a third polygon", "POLYGON((0 0, 4 0, 4 4, 0 4, 0 0))" + B + B,
         "polygon B: extra text after the polygon: ';POLYGON((2 2, 6 2, 6 6, 2 6, 2 2))'"},
        {"a bracket not closed", "POLYGON((0 0, 4 0, 4 4, 0 4, 0 0)" + B, "polygon A: a bracket is not closed"},
        {"one polygon", "POLYGON((0 0, 4 0, 4 4, 0 4, 0 0))", "one polygon only; expected two separated by a tab or ';'"},
        {"a point", "POINT(1 2)" + B, "polygon A: a Point, not a POLYGON"},
        {"a hole", "POLYGON((0 0, 4 0, 4 4, 0 4, 0 0), (1 1, 2 1, 2 2, 1 1))" + B, "polygon A: a polygon with holes"},
        {"z coordinates", "POLYGON Z ((0 0 1, 4 0 1, 4 4 1, 0 4 1, 0 0 1))" + B,
         "polygon A: coordinates with a third value; the polygons lie in the plane (x y)"},
        {"not well-known text", "SQUARE(0 0, 4 4)" + B, "polygon A: Unknown type: 'SQUARE'"},
        {"longer than a MiB", QByteArray(1048577, ' '), "longer than 1048576 bytes"},
        {"far longer than a MiB", "POLYGON((" + QByteArray(3'000'000, '1') + B, "longer than 1048576 bytes"},
    };
    for (const Row &row : rows) {
        // Each bad line sits between two good ones, so one run shows that the line before and the
        // line after are both still computed.
        const TRun r = runCalc({"--wkt"}, dir.path(), kSquares + "\n" + row.line + "\n" + kSquares + "\n");
        EXPECT_EQ(r.status, 1) << row.name;
        // On standard output the bad line keeps its place as two empty fields and the short
        // reason. The full reason goes to standard error with the line number.
        EXPECT_EQ(r.out, kSquaresResult + "\n\t\tcannot read line\n" + kSquaresResult + "\n") << row.name;
        EXPECT_EQ(r.err, QByteArray("areolith-calc: line 2: ") + row.reason + "\n") << row.name;
    }
}

TEST(CalcWkt, ALineOfOneMiBIsStillRead)
{
    QTemporaryDir dir;
    // Exactly 1048576 bytes, the limit itself, which must still be accepted. The second copy ends
    // in CR LF, and the expected status 0 shows the CR does not push it over.
    const QByteArray padded = kSquares + QByteArray(1048576 - kSquares.size(), ' ');
    ASSERT_EQ(padded.size(), 1048576);
    const TRun r = runCalc({"--wkt"}, dir.path(), padded + "\n" + padded + "\r\n");
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, kSquaresResult + "\n" + kSquaresResult + "\n");
}

// A program that writes a pair and waits for its result gets it before it
// writes the next: results are not held back until the input ends.
TEST(CalcWkt, AnswersEachLineBeforeWaitingForTheNext)
{
    // Started by hand, not through runCalc, because the test has to write and read while the
    // process runs.
    QProcess p;
    p.setProgram(AREOLITH_CALC);
    p.setArguments({"--wkt"});
    p.start();
    ASSERT_TRUE(p.waitForStarted());
    for (int i = 0; i < 3; ++i) {
        p.write(kSquares + "\n");
        QByteArray got;
        // Reads until a whole line arrives, or until 10 s pass with no data. A program that held
        // its output until end of input would leave got empty here.
        while (!got.endsWith('\n') && p.waitForReadyRead(10000))
            got += p.readAllStandardOutput();
        EXPECT_EQ(got, kSquaresResult + "\n") << "pair " << i;
    }
    p.closeWriteChannel();
    // Closing the input is what lets the program finish with status 0.
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
}

// A long stream checks that no result line is lost or moved. The 50 000 lines produce a single
// output that is compared by sampling.
TEST(CalcWkt, ALongStreamGivesOneResultPerLine)
{
    QTemporaryDir dir;
    constexpr int kLines = 50000;
    QByteArray input;
    for (int i = 0; i < kLines; ++i) {
        // B is the rectangle from x = d to 9 and y = 1 to 2, with d = i % 7, so its area is 9 - d.
        // Its overlap with the square [0,4]² is 4 - d when d < 4, otherwise 0. For i = 3:
        // "16.000\t6.000\t1.000".
        const QByteArray d = QByteArray::number(i % 7);
        input += "POLYGON((0 0, 4 0, 4 4, 0 4, 0 0));POLYGON((" + d + " 1, 9 1, 9 2, " + d + " 2, " + d + " 1))\n";
    }
    const TRun r = runCalc({"--wkt"}, dir.path(), input);
    ASSERT_EQ(r.status, 0) << r.err.left(500).toStdString();
    const QList<QByteArray> lines = r.out.split('\n');
    // The output ends in a newline, so split gives one empty element after the last line.
    ASSERT_EQ(lines.size(), kLines + 1);
    // Every 997th line is checked. Since 997 is not a multiple of 7, the samples cover each value
    // of d.
    for (int i = 0; i < kLines; i += 997) {
        const int d = i % 7;
        const QByteArray overlap = QByteArray::number(d < 4 ? 4 - d : 0) + ".000";
        EXPECT_EQ(lines[i], "16.000\t" + QByteArray::number(9 - d) + ".000\t" + overlap) << "line " << i + 1;
    }
}

// ---------------------------------------------------------------------------
// --write and --render against the window.

class CalcWindow : public formtest::FormTest {
protected:
    void SetUp() override
    {
        // The folder is checked before the window fixture is set up.
        ASSERT_TRUE(dir.isValid());
        FormTest::SetUp();
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    TRun run(const QStringList &args) const { return runCalc(args, dir.path()); }

    // The window's Load command with the file dialog answered.
    void load(const QString &name)
    {
        // The file dialog is answered with this name before Load runs. After settle, the tests
        // read the loaded polygons, scale and view from the engine's globals.
        answers.fileAnswers = {name};
        clickCommand(mcLoad);
        move(form.get(), {600, 715});
        settle();
    }

    QTemporaryDir dir;
};

// Shows a double as the 16 hex digits of its bit pattern, so a failure shows the exact bits. For
// example, bits(1.0) is "3ff0000000000000".
std::string bits(double v)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(v)));
    return buf;
}

TEST_F(CalcWindow, AWrittenFileIsTheRecordTheWindowLoads)
{
    // The corner lists allow blanks around commas and numbers. --view gives x0 y0 x1 y1, which the
    // record stores as right top (77, 46) and left bottom (-3, -4). Scale "2.0" is stored as index
    // 4.
    const TRun w = run({"--write", "w.pol", "--a", "1.5 -2, 7 -2.25, 9.125 3, 4 8, -1e-3 4", "--b", " 3 3 ,10 3,6.5 9 ",
                        "--scale", "2.0", "--view", "-3", "-4", "77", "46"});
    ASSERT_EQ(w.status, 0) << w.err.toStdString();
    EXPECT_EQ(w.err, "");
    const TPolygon a = poly({{1.5, -2}, {7, -2.25}, {9.125, 3}, {4, 8}, {-1e-3, 4}});
    const TPolygon b = poly({{3, 3}, {10, 3}, {6.5, 9}});
    // Written byte for byte as handRecord builds it, so the program's writer and the test's
    // hand-built records agree.
    EXPECT_EQ(formtest::readAll(path("w.pol")), handRecord(4, a, b, {77, 46}, {-3, -4}));

    load(path("w.pol"));
    EXPECT_EQ(formtest::text(form->msgbox), "");
    EXPECT_EQ(form->scalebox->currentText(), "2");
    EXPECT_EQ(scale, 2.0);
    EXPECT_EQ(polyA.count, 5);
    // Corner 5 is the last one, since polygon points are numbered from 1. -1e-3 has no exact
    // binary form, so comparing bits shows it survived writing and reading unchanged.
    EXPECT_EQ(bits(polyA.points[5].x), bits(-1e-3));
    EXPECT_EQ(bits(RightTop.x), bits(77));
    EXPECT_EQ(bits(LeftBottom.y), bits(-4));
    EXPECT_TRUE(AshapeOK);
    EXPECT_TRUE(BshapeOK);
}

TEST_F(CalcWindow, WithoutAViewTheScaleGivesTheWindowsViewFromTheOrigin)
{
    // Each scale's index in the list 0.1, 0.2, 0.5, 1, 2, 5, 10, and the right-top corner of 40 ×
    // 25 times the scale. For example, scale 0.5 gives index 2 and (20, 12.5); the left bottom
    // stays at the origin.
    const struct {
        const char *scale;
        int index;
        TPolyPoint rightTop;
    } rows[] = {{"0.1", 0, {4, 2.5}}, {"0.5", 2, {20, 12.5}}, {"1", 3, {40, 25}}, {"10", 6, {400, 250}}};
    const TPolygon a = poly({{0, 0}, {1, 0}, {0, 1}});
    for (const auto &row : rows) {
        const TRun w = run({"--write", "s.pol", "--a", "0 0, 1 0, 0 1", "--b", "0 0, 1 0, 0 1", "--scale", row.scale});
        ASSERT_EQ(w.status, 0) << row.scale << w.err.toStdString();
        EXPECT_EQ(formtest::readAll(path("s.pol")), handRecord(row.index, a, a, row.rightTop, {0, 0})) << row.scale;
    }
    // And the window shows the same view when the user picks that scale.
    form->scalebox->setFocus(Qt::TabFocusReason);
    settle();
    // Up moves the combo box one entry back in its list. The test then checks that it shows 0.5
    // and that the window's view is the one the program wrote for 0.5.
    QTest::keyClick(form->scalebox, Qt::Key_Up);
    settle();
    ASSERT_EQ(form->scalebox->currentText(), "0.5");
    EXPECT_EQ(bits(RightTop.x), bits(20));
    EXPECT_EQ(bits(RightTop.y), bits(12.5));
    EXPECT_EQ(bits(LeftBottom.x), bits(0));
}

TEST_F(CalcWindow, AWrongShapeIsWrittenWithANote)
{
    // A is the crossed square. A wrong shape is still written, with status 0, and only a note on
    // standard error.
    const TRun w = run({"--write", "x.pol", "--a", "0 0, 4 4, 4 0, 0 4", "--b", "0 0, 4 0, 4 4, 0 4"});
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.err, "areolith-calc: note: polygon A is not a valid shape; the window draws it pale and \"calculate\" "
                     "answers \"wrong shape\"\n");
    load(path("x.pol"));
    EXPECT_FALSE(AshapeOK);
    EXPECT_TRUE(BshapeOK);
}

TEST_F(CalcWindow, AFailedWriteLeavesTheOldFile)
{
    const QByteArray old = "the user's old file";
    writeFile(path("old.pol"), old);
    // Refused arguments: nothing is written.
    EXPECT_EQ(run({"--write", "old.pol", "--a", "0 0, 1 0", "--b", "0 0, 1 0, 0 1"}).status, 2);
    EXPECT_EQ(formtest::readAll(path("old.pol")), old);
    // A file without write permission is not replaced.
    ASSERT_EQ(::chmod(QFile::encodeName(path("old.pol")).constData(), 0444), 0);
    // The part that follows runs only if the file really cannot be written. A process running as
    // root could still write it, and then the part is skipped.
    if (::access(QFile::encodeName(path("old.pol")).constData(), W_OK) != 0) { // root may write anyway
        const TRun r = run({"--write", "old.pol", "--a", "0 0, 1 0, 0 1", "--b", "0 0, 1 0, 0 1"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "areolith-calc: cannot write old.pol: File access denied\n");
        EXPECT_EQ(formtest::readAll(path("old.pol")), old);
    }
    // A folder that does not exist gives status 1 and "Path not found".
    const TRun r = run({"--write", "no/such/folder.pol", "--a", "0 0, 1 0, 0 1", "--b", "0 0, 1 0, 0 1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "areolith-calc: cannot write no/such/folder.pol: Path not found\n");
}

// The PNG is the window's plot bitmap after loading the same file, pixel for
// pixel: the grid, the scale lines of the loaded view, both polygons in the
// colours of their shape flags, corners outside the view.
TEST_F(CalcWindow, RenderedPngIsTheWindowsPlotBitmap)
{
    // Scale index 3 with its own view. The other rows use other scales and views, including a view
    // panned away from the origin.
    const TPolyPoint rt{40, 25}, lb{0, 0};
    const struct {
        const char *name;
        QByteArray record;
    } rows[] = {
        {"start triangles",
         handRecord(3, poly({{5.3401693, 7.9999996}, {22.6598307, 8.0000009}, {14, 23}}),
                    poly({{17.3401693, 7.9999996}, {34.6598307, 8.0000009}, {26, 23}}), rt, lb)},
        {"scale 0.1 panned", handRecord(0, poly({{0.5, 0.5}, {2.5, 0.4}, {1.5, 2}}), poly({{1, 1}, {3.9, 1}, {3.9, 2.2}, {1, 2.2}}),
                                        {4.35, 2.3}, {0.35, -0.2})},
        {"pale wrong shapes", handRecord(3, kCrossed, poly({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}), {10, 6.25},
                                         {-2, -1})},
        {"corners outside the view", handRecord(6, poly({{-1e6, 50}, {300, 20}, {200, 1e9}}), kSquare, {400, 250}, {0, 0})},
        {"a view of its own shape", handRecord(5, kSquare, kInner, {5, 50}, {-1, -2})},
    };
    for (const auto &row : rows) {
        // The same r.pol is overwritten for each row. The program draws it, then the window loads
        // it, and the PNG is compared with the window's bitmap.
        writeFile(path("r.pol"), row.record);
        const TRun r = run({"--render", "r.png", "r.pol"});
        ASSERT_EQ(r.status, 0) << row.name << r.err.toStdString();
        EXPECT_EQ(r.err, "") << row.name;
        load(path("r.pol"));
        ASSERT_EQ(formtest::text(form->msgbox), "") << row.name;
        // Both images go to RGB32 first, so only pixel colours are compared, not the storage
        // format.
        const QImage png = QImage(path("r.png")).convertToFormat(QImage::Format_RGB32);
        const QImage window = plotBitmap.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(png.size(), window.size()) << row.name;
        int differing = 0;
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x)
                differing += png.pixel(x, y) != window.pixel(x, y);
        EXPECT_EQ(differing, 0) << row.name;
    }
}

// The SVG: a document Qt's SVG renderer reads, 801 by 501 units, whose
// outlines are the polygons' edges in the polygons' colours.
TEST_F(CalcWindow, RenderedSvgHoldsBothPolygons)
{
    // B is crossed, so the window marks it as a wrong shape and draws it in the pale colour
    // checked below.
    const TPolygon crossed = poly({{30, 10}, {34, 14}, {34, 10}, {30, 14}});
    writeFile(path("s.pol"), handRecord(3, poly({{5, 5}, {20, 4}, {24, 15}, {9, 19}}), crossed, {40, 25}, {0, 0}));
    const TRun r = run({"--render", "s.svg", "s.pol"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    const QByteArray svg = formtest::readAll(path("s.svg"));

    // Outline segments by stroke colour, as "x1,y1 x2,y2".
    std::map<QString, std::set<QString>> segments;
    // A stack with one entry per open element. Each element pushes its own stroke, or else the
    // stroke of the element around it, and pops at its end. Each polyline is therefore filed under
    // the nearest stroke colour.
    QStringList strokes; // of the enclosing groups
    QString viewBox;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto attrs = xml.attributes();
            if (xml.name() == u"svg")
                viewBox = attrs.value("viewBox").toString();
            strokes << (attrs.hasAttribute("stroke") ? attrs.value("stroke").toString()
                                                      : strokes.isEmpty() ? QString() : strokes.last());
            if (xml.name() == u"polyline")
                segments[strokes.last()].insert(attrs.value("points").toString().trimmed());
        } else if (xml.isEndElement()) {
            strokes.removeLast();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // 801 by 501 units, the plot bitmap's size in pixels.
    EXPECT_EQ(viewBox, "0 0 801 501");
    EXPECT_TRUE(QSvgRenderer(svg).isValid());

    load(path("s.pol"));
    ASSERT_TRUE(AshapeOK);
    ASSERT_FALSE(BshapeOK);
    // For each edge, from corner k to the next and from the last corner back to the first, builds
    // the pixel segment using the window's own conversion. The SVG must contain it under the given
    // stroke colour.
    const auto expectOutline = [&](const TPolygon &p, const QString &colour, const char *name) {
        for (int k = 1; k <= p.count; ++k) {
            const TPolyPoint &s = p.points[k], &e = p.points[k < p.count ? k + 1 : 1];
            const QString seg = QString("%1,%2 %3,%4")
                                    .arg(worldToPixelX(s.x))
                                    .arg(worldToPixelY(s.y))
                                    .arg(worldToPixelX(e.x))
                                    .arg(worldToPixelY(e.y));
            // Accepts the edge drawn in either direction: "1,2 3,4" is also looked for as "3,4
            // 1,2".
            const QString reversed = seg.section(' ', 1) + " " + seg.section(' ', 0, 0);
            EXPECT_TRUE(segments[colour].count(seg) || segments[colour].count(reversed))
                << name << " edge " << k << ": " << seg.toStdString();
        }
    };
    // A valid shape is drawn in full blue; the wrong B in pale pink (255, 192, 192).
    expectOutline(polyA, "#0000ff", "A");
    expectOutline(polyB, "#ffc0c0", "B, pale");

    // Drawn at the plot's size, the corner squares sit where the window's are.
    QImage drawn(kPlotWidth, kPlotHeight, QImage::Format_RGB32);
    // A white background, so pixels the SVG leaves uncovered are not read as any polygon's colour.
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        QSvgRenderer(svg).render(&painter);
    }
    for (const auto &[p, colour] : {std::pair{&polyA, QColor(0, 0, 255)}, std::pair{&polyB, QColor(255, 192, 192)}})
        for (int k = 1; k <= p->count; ++k) {
            const int x = worldToPixelX(p->points[k].x), y = worldToPixelY(p->points[k].y);
            // The pixel two up and two left of each corner must have the polygon's colour, both in
            // the rendered SVG and in the window's bitmap.
            EXPECT_EQ(QColor(drawn.pixel(x - 2, y - 2)), colour) << "corner " << k;
            EXPECT_EQ(QColor(plotBitmap.pixel(x - 2, y - 2)), colour) << "corner " << k;
        }
}

TEST_F(CalcWindow, ARefusedFileDrawsNothing)
{
    QByteArray record = handRecord(3, kSquare, kInner, {40, 25}, {0, 0});
    // A changed first byte makes the program refuse the file as "not a polygon file".
    record[0] = 6;
    writeFile(path("bad.pol"), record);
    for (const char *out : {"bad.png", "bad.svg"}) {
        // A refused file gives status 1 and a message naming the file, and no image is left
        // behind, in either format.
        const TRun r = run({"--render", out, "bad.pol"});
        EXPECT_EQ(r.status, 1) << out;
        EXPECT_EQ(r.err, "areolith-calc: bad.pol: cannot read file: not a polygon file\n") << out;
        EXPECT_FALSE(QFile::exists(path(out))) << out;
    }
    load(path("bad.pol"));
    // The window refuses the same file, with its shorter message.
    EXPECT_EQ(formtest::text(form->msgbox), "cannot read file") << "the window refuses the same file";
}

} // namespace
