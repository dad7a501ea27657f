// The polygon file's one record, `saveRecord`: 448 bytes holding the file-type
// word, the scale selection, both polygons and the view corners.
//
// The record is written and read field by field at fixed offsets, numbers
// little-endian and doubles as IEEE binary64 bit patterns, so the layout never
// depends on the compiler and every double comes back bit for bit (NaN
// payloads and -0.0 included). Nothing here needs a window: the program, a
// command-line tool and the fuzz target share it.
#pragma once

#include "OvUnit.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t kSaveRecordSize = 448;

// Bytes 0..7: the length byte 7, then the letters "vazarad".
inline constexpr std::array<std::uint8_t, 8> polyFileMagic{7, 'v', 'a', 'z', 'a', 'r', 'a', 'd'};

// Offsets of the fields.
namespace recordLayout {
inline constexpr std::size_t kMagic = 0;
inline constexpr std::size_t kScaleIndex = 8;
inline constexpr std::size_t kPolyA = 16;
inline constexpr std::size_t kPolyB = 216;
inline constexpr std::size_t kRightTopX = 416;
inline constexpr std::size_t kRightTopY = 424;
inline constexpr std::size_t kLeftBottomX = 432;
inline constexpr std::size_t kLeftBottomY = 440;
// Within a 200-byte polygon block: the count, then x and y of corner k.
inline constexpr std::size_t kPolyBlockSize = 200;
inline constexpr std::size_t kCount = 0;
inline constexpr std::size_t cornerX(int k) { return 8 + 16 * static_cast<std::size_t>(k - 1); }
inline constexpr std::size_t cornerY(int k) { return 16 + 16 * static_cast<std::size_t>(k - 1); }
} // namespace recordLayout

// What a polygon file holds. The numeric scale follows from the scale index.
struct TSaveRecord {
    std::uint8_t scaleIndex = 0; // position 0..6 in the scale list
    TPolygon polyA{};
    TPolygon polyB{};
    TPolyPoint RightTop{};
    TPolyPoint LeftBottom{};
};

using TRecordBytes = std::array<std::uint8_t, kSaveRecordSize>;

// The whole record; the unused bytes are zero. Nothing is checked: the
// polygons are stored as they are, valid shapes or not.
TRecordBytes writeSaveRecord(const TSaveRecord &record);

// Why a record was refused, or rcAccepted.
enum TRecordCheck : std::uint8_t {
    rcAccepted = 0,
    rcTooShort,     // fewer than 448 bytes
    rcWrongType,    // bytes 0..7 are not polyFileMagic
    rcScaleIndex,   // not 0..6
    rcCornerCount,  // a polygon with fewer than 3 or more than 12 corners
    rcCorner,       // a used corner with a NaN or infinite coordinate
    rcView,         // a view corner not finite, or a width or height out of range
};

// The scale list's entries are 0..6.
inline constexpr int kScaleEntries = 7;
// Their texts, in the list's order; the numeric scale of an entry is its text
// read as a number (scaleOfIndex).
inline constexpr std::array<const char *, kScaleEntries> kScaleTexts{"0.1", "0.2", "0.5", "1", "2", "5", "10"};
double scaleOfIndex(int index);

// The widest and highest view a file may bring, in world units. Views the
// program makes are 4 to 400 units wide. The regular polygons are generated
// with a single-precision radius of a quarter of the view's width, so a view
// much wider than single precision's range (about 3.4e38) would make every
// regeneration fail; this limit keeps a margin. It also bounds the view's
// position: a view this narrow cannot lie beyond about 1e54, since neighbouring
// doubles there are farther apart, so the mapping never comes near the end of
// the double range, even for pixels well outside the plot.
inline constexpr double kMaxViewSpan = 1e38;

// Reads the first 448 bytes of `bytes` (anything after them is ignored) into
// `record`. A record that the program could not work with is refused, and then
// `record` is left as it was:
// - the file-type word must be polyFileMagic;
// - the scale index must be 0..6;
// - both corner counts must be 3..12;
// - the used corners (1..count) must have finite coordinates;
// - the view corners must be finite, RightTop right of and above LeftBottom,
//   and the width and height at most kMaxViewSpan.
// Corner slots beyond the count are taken over as they are, whatever they
// hold, and a polygon that is not a valid shape is accepted. The unused bytes
// are not read.
TRecordCheck readSaveRecord(std::span<const std::uint8_t> bytes, TSaveRecord &record);

// The view checks on their own, in extended precision: the width and height
// of a pair of finite doubles never overflow there.
bool viewAcceptable(const TPolyPoint &RightTop, const TPolyPoint &LeftBottom);

// What a refusal means, in a few words for a message ("not a polygon file").
const char *recordCheckText(TRecordCheck check);

// The shape flag of a loaded polygon: the shape check's verdict, a fault
// counting as a wrong shape, so that the polygon is drawn pale and
// "calculate" answers "wrong shape" instead of failing each time. Nobody is
// told of the fault. (Inline, so that the record code itself links without
// the engine, as the fuzz target builds it.)
inline bool loadedShapeOK(const TPolygon &polygon)
{
    std::exception_ptr unreported;
    return checkShapeOf(polygon, unreported);
}
