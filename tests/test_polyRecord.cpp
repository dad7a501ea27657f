// The polygon file's record on its own: which records the reader refuses and
// for what, that a refused record leaves the target as it was, and the replay
// of the fuzz target's seed corpus and of every input that ever made it fail.
#include "fuzz/recordProperties.h"
#include "polyRecord.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The two non-finite doubles the rows write into corner slots and view bounds; whether they are
// refused depends only on whether the reader uses that slot.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Writes v's eight bytes little-endian from offset at, with no bounds check, so at + 8 must not
// exceed b.size().
void put64(Bytes &b, std::size_t at, double v)
{
    // bit_cast keeps every bit, so NaN payloads and the sign of -0.0 reach the record exactly as
    // given, which the bit-for-bit test relies on.
    const auto u = std::bit_cast<std::uint64_t>(v);
    for (std::size_t i = 0; i < 8; ++i)
        b[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// A good record built by hand at the layout's offsets: scale "1", the two
// start triangles, the start view; the unused bytes hold 0xA5, which the
// reader must not look at.
Bytes goodRecord()
{
    // Layout as used here: a length byte 7 and seven letters at 0, the scale index at 8, polygon
    // A's block at 16, B's at 216, and four view doubles at 416 to 447.
    Bytes b(448, 0xA5);
    const std::uint8_t magic[8] = {7, 'v', 'a', 'z', 'a', 'r', 'a', 'd'};
    std::memcpy(b.data(), magic, 8);
    b[8] = 3;
    const double a[3][2] = {{5.34, 8}, {22.66, 8}, {14, 23}};
    // Each block is a count byte and then 12 slots of x and y from block + 8; 8 + 12 * 16 = 200
    // bytes, so A ends where B starts and B ends at 416. B is A shifted 12 in x, so B's corner 1
    // is (17.34, 8); unused slot k holds (-k, k), e.g. slot 4 is (-4, 4).
    for (std::size_t block : {16u, 216u}) {
        b[block] = 3;
        for (std::size_t k = 1; k <= 12; ++k) {
            put64(b, block + 8 + 16 * (k - 1), k <= 3 ? a[k - 1][0] + (block == 216 ? 12 : 0) : -1.0 * k);
            put64(b, block + 16 + 16 * (k - 1), k <= 3 ? a[k - 1][1] : 1.0 * k);
        }
    }
    // RightTop (40, 25) at 416 and 424, LeftBottom (0, 0) at 432 and 440: a view 40 wide and 25
    // high.
    put64(b, 416, 40);
    put64(b, 424, 25);
    put64(b, 432, 0);
    put64(b, 440, 0);
    return b;
}

// One case: a change applied to a fresh good record and the result the reader must return for it.
struct Row {
    const char *name;
    std::function<void(Bytes &)> change;
    TRecordCheck expected;
};

TEST(PolyRecord, RefusesWhatTheProgramCouldNotWorkWithAndTakesTheRest)
{
    // Slot k's x sits at block + 8 + 16 (k - 1) and its y 8 later, so 16 + 8 + 32 is x of A's
    // corner 3. "too wide" is 1.01e38 against the accepted 1e38, and DBL_MAX - (-DBL_MAX)
    // overflows to infinity.
    const Row rows[] = {
        {"good record", [](Bytes &) {}, rcAccepted},
        {"449 bytes: the last one ignored", [](Bytes &b) { b.push_back(0xFF); }, rcAccepted},
        {"empty", [](Bytes &b) { b.clear(); }, rcTooShort},
        {"447 bytes", [](Bytes &b) { b.pop_back(); }, rcTooShort},
        {"length byte 6", [](Bytes &b) { b[0] = 6; }, rcWrongType},
        {"length byte 8", [](Bytes &b) { b[0] = 8; }, rcWrongType},
        {"letters vazaraD", [](Bytes &b) { b[7] = 'D'; }, rcWrongType},
        {"letters Vazarad", [](Bytes &b) { b[1] = 'V'; }, rcWrongType},
        {"scale index 6", [](Bytes &b) { b[8] = 6; }, rcAccepted},
        {"scale index 7", [](Bytes &b) { b[8] = 7; }, rcScaleIndex},
        {"scale index 255", [](Bytes &b) { b[8] = 255; }, rcScaleIndex},
        {"A count 0", [](Bytes &b) { b[16] = 0; }, rcCornerCount},
        {"A count 2", [](Bytes &b) { b[16] = 2; }, rcCornerCount},
        {"B count 13", [](Bytes &b) { b[216] = 13; }, rcCornerCount},
        {"B count 255", [](Bytes &b) { b[216] = 255; }, rcCornerCount},
        {"A count 12: every slot used", [](Bytes &b) { b[16] = 12; }, rcAccepted},
        {"NaN x of A's corner 3", [](Bytes &b) { put64(b, 16 + 8 + 32, kNaN); }, rcCorner},
        {"infinite y of B's corner 1", [](Bytes &b) { put64(b, 216 + 16, -kInf); }, rcCorner},
        {"NaN in A's unused slot 4", [](Bytes &b) { put64(b, 16 + 8 + 48, kNaN); }, rcAccepted},
        {"infinity in B's unused slot 12", [](Bytes &b) { put64(b, 216 + 16 + 176, kInf); }, rcAccepted},
        {"NaN in B's corner 12 once count is 12",
         [](Bytes &b) {
             // With B's count at 12, slot 12 becomes a corner, so the same NaN that the
             // unused-slot row accepts is now refused.
             b[216] = 12;
             put64(b, 216 + 16 + 176, kNaN);
         },
         rcCorner},
        {"huge corners", [](Bytes &b) { put64(b, 16 + 8, -DBL_MAX), put64(b, 16 + 16, DBL_MAX); }, rcAccepted},
        {"NaN RightTop x", [](Bytes &b) { put64(b, 416, kNaN); }, rcView},
        {"infinite LeftBottom y", [](Bytes &b) { put64(b, 440, -kInf); }, rcView},
        {"zero width", [](Bytes &b) { put64(b, 416, 0); }, rcView},
        {"zero height", [](Bytes &b) { put64(b, 440, 25); }, rcView},
        {"inverted width", [](Bytes &b) { put64(b, 432, 41); }, rcView},
        {"inverted height", [](Bytes &b) { put64(b, 424, -25); }, rcView},
        {"width not what the scale gives", [](Bytes &b) { put64(b, 416, 40.0000001); }, rcAccepted},
        {"width of one double step", [](Bytes &b) { put64(b, 432, 1), put64(b, 416, std::nextafter(1.0, 2.0)); },
         rcAccepted},
        {"subnormal width and height", [](Bytes &b) { put64(b, 416, 5e-324), put64(b, 424, 5e-324); }, rcAccepted},
        {"widest view", [](Bytes &b) { put64(b, 416, 5e37), put64(b, 432, -5e37); }, rcAccepted},
        {"too wide", [](Bytes &b) { put64(b, 416, 5.1e37), put64(b, 432, -5e37); }, rcView},
        {"too high", [](Bytes &b) { put64(b, 424, 1e39); }, rcView},
        {"width beyond the double range", [](Bytes &b) { put64(b, 416, DBL_MAX), put64(b, 432, -DBL_MAX); }, rcView},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Bytes b = goodRecord();
        row.change(b);
        // Starts from a known bit pattern so that a refused read can be shown to have written
        // nothing into the target.
        TSaveRecord record = recordfuzz::sentinelRecord();
        EXPECT_EQ(readSaveRecord(b, record), row.expected);
        if (row.expected != rcAccepted) {
            EXPECT_TRUE(recordfuzz::sameBits(record, recordfuzz::sentinelRecord())) << "the target is left as it was";
        }
        // Every input, refused or not, must also pass the fuzz target's own property check, which
        // returns an empty string when nothing is violated.
        EXPECT_EQ(recordfuzz::recordPropertyViolation(b.data(), b.size()), "");
    }
}

TEST(PolyRecord, ReadsEveryFieldAndEverySlotBitForBit)
{
    Bytes b = goodRecord();
    b[8] = 5;
    b[216] = 12;
    // Four bit patterns placed in A's unused slots 4 to 12, with x taking payloads[k % 4] and y
    // payloads[(k + 1) % 4], so slot 4 gets payloads[0] and payloads[1].
    const std::uint64_t payloads[] = {0x7FF8000000012345, 0x7FF0000000000001, 0xFFF80000DEADBEEF, 0x8000000000000000};
    for (int k = 4; k <= 12; ++k) {
        put64(b, 16 + 8 + 16 * (k - 1), std::bit_cast<double>(payloads[k % 4]));
        put64(b, 16 + 16 + 16 * (k - 1), std::bit_cast<double>(payloads[(k + 1) % 4]));
    }
    // B's corner 1 x is set to -0.0, whose sign must survive the read.
    put64(b, 216 + 8, -0.0);
    // Non-round view values give a width of 40.25 and a height of 25.125, both positive, so the
    // read is accepted and each value is checked exactly.
    put64(b, 416, 1040.5);
    put64(b, 424, -974.75);
    put64(b, 432, 1000.25);
    put64(b, 440, -999.875);

    TSaveRecord r;
    ASSERT_EQ(readSaveRecord(b, r), rcAccepted);
    EXPECT_EQ(r.scaleIndex, 5);
    EXPECT_EQ(r.polyA.count, 3);
    EXPECT_EQ(r.polyB.count, 12);
    // Corners are numbered from 1: A's corner 2 is 22.66, and B's corner 3 is 14 + 12 = 26.
    EXPECT_EQ(r.polyA.points[2].x, 22.66);
    EXPECT_EQ(r.polyB.points[3].x, 26.0);
    for (int k = 4; k <= 12; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r.polyA.points[k].x), payloads[k % 4]);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r.polyA.points[k].y), payloads[(k + 1) % 4]);
        // B's slots keep goodRecord's x of -k.
        EXPECT_EQ(r.polyB.points[k].x, -1.0 * k);
    }
    EXPECT_TRUE(std::signbit(r.polyB.points[1].x)) << "-0.0 stays negative";
    EXPECT_EQ(r.RightTop.x, 1040.5);
    EXPECT_EQ(r.RightTop.y, -974.75);
    EXPECT_EQ(r.LeftBottom.x, 1000.25);
    EXPECT_EQ(r.LeftBottom.y, -999.875);

    // Written again: the same bytes, the unused ones zero.
    const TRecordBytes again = writeSaveRecord(r);
    // Bytes that unusedByte names must come back as zero, whatever filler goodRecord left there;
    // every other byte, NaN payloads and -0.0 included, must match.
    for (std::size_t i = 0; i < 448; ++i)
        EXPECT_EQ(again[i], recordfuzz::unusedByte(i) ? 0 : b[i]) << "byte " << i;
}

// Every file of the seed corpus and of the kept failing inputs.
TEST(PolyRecord, FuzzCorpusAndFailingInputsReplay)
{
    // A missing corpus or crashes folder makes directory_iterator throw, which fails the test.
    const std::filesystem::path root = AREOLITH_FUZZ_DIR;
    int files = 0;
    for (const char *folder : {"corpus", "crashes"}) {
        for (const auto &entry : std::filesystem::directory_iterator(root / folder)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            // The extra parentheses keep this from being parsed as a function declaration; the
            // whole file is read as raw bytes.
            const Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(recordfuzz::recordPropertyViolation(b.data(), b.size()), "") << entry.path();
            ++files;
        }
    }
    // Guards against an empty or wrong directory letting the replay pass without checking
    // anything.
    EXPECT_GE(files, 10) << "the seed corpus is there";
}

} // namespace
