/*
 * Turns a TSaveRecord into a fixed-size byte record and back, and checks a read record before
 * handing it out. TByteWriter zeroes the buffer and puts each field at its recordLayout offset;
 * TByteReader takes fields out again, with every access bounds-checked against kSaveRecordSize.
 * readSaveRecord decodes all fields into a local record, tests scale index, corner counts, corner
 * values and view in that order, and copies into the caller's record only when every test passes.
 * scaleOfIndex turns a list index into its numeric scale.
 */
#include "polyRecord.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

using namespace recordLayout;

// Puts fields into the record at their offsets; the bytes in between stay zero.
class TByteWriter {
public:
    // Zeroing first means the gaps between fields hold zero bytes in every record written.
    explicit TByteWriter(TRecordBytes &bytes) : m_bytes(bytes) { m_bytes.fill(0); }

    void u8(std::size_t at, std::uint8_t v) { m_bytes.at(at) = v; }

    void f64(std::size_t at, double v)
    {
        // Bytes go out least significant first: 1.0, bit pattern 0x3FF0000000000000, puts 0x00 at
        // `at` and 0x3F at `at` + 7.
        const auto bits = std::bit_cast<std::uint64_t>(v);
        for (std::size_t i = 0; i < 8; ++i)
            m_bytes.at(at + i) = static_cast<std::uint8_t>(bits >> (8 * i));
    }

    void polygon(std::size_t at, const TPolygon &p)
    {
        u8(at + kCount, p.count);
        // All 12 slots are written whatever the count, so corners beyond it keep whatever values
        // the polygon holds.
        for (int k = 1; k <= 12; ++k) {
            f64(at + cornerX(k), p.points[k].x);
            f64(at + cornerY(k), p.points[k].y);
        }
    }

private:
    TRecordBytes &m_bytes;
};

// Takes fields out of the first 448 bytes of a buffer at their offsets.
class TByteReader {
public:
    explicit TByteReader(std::span<const std::uint8_t, kSaveRecordSize> bytes) : m_bytes(bytes) {}

    std::uint8_t u8(std::size_t at) const { return m_bytes[checked(at, 1)]; }

    double f64(std::size_t at) const
    {
        checked(at, 8);
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < 8; ++i)
            bits |= std::uint64_t(m_bytes[at + i]) << (8 * i);
        return std::bit_cast<double>(bits);
    }

    void polygon(std::size_t at, TPolygon &p) const
    {
        p.count = u8(at + kCount);
        for (int k = 1; k <= 12; ++k) {
            p.points[k].x = f64(at + cornerX(k));
            p.points[k].y = f64(at + cornerY(k));
        }
    }

private:
    // Written as `size > kSaveRecordSize - at` so that `at + size` can never overflow; with a
    // 448-byte record, at = 445 and size = 8 gives 8 > 3, a range error.
    std::size_t checked(std::size_t at, std::size_t size) const
    {
        if (at > kSaveRecordSize || size > kSaveRecordSize - at)
            rt::rangeError();
        return at;
    }

    std::span<const std::uint8_t, kSaveRecordSize> m_bytes;
};

bool finite(const TPolyPoint &p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool countAcceptable(const TPolygon &p) { return p.count >= 3 && p.count <= 12; }

bool usedCornersFinite(const TPolygon &p)
{
    // Only corners 1..count are tested, so with count 5 a NaN in slot 9 is still accepted; this
    // relies on countAcceptable having run first.
    for (int k = 1; k <= p.count; ++k)
        if (!finite(p.points[k]))
            return false;
    return true;
}

} // namespace

TRecordBytes writeSaveRecord(const TSaveRecord &record)
{
    TRecordBytes bytes;
    TByteWriter w(bytes);
    for (std::size_t i = 0; i < polyFileMagic.size(); ++i)
        w.u8(kMagic + i, polyFileMagic[i]);
    w.u8(kScaleIndex, record.scaleIndex);
    w.polygon(kPolyA, record.polyA);
    w.polygon(kPolyB, record.polyB);
    w.f64(kRightTopX, record.RightTop.x);
    w.f64(kRightTopY, record.RightTop.y);
    w.f64(kLeftBottomX, record.LeftBottom.x);
    w.f64(kLeftBottomY, record.LeftBottom.y);
    return bytes;
}

bool viewAcceptable(const TPolyPoint &RightTop, const TPolyPoint &LeftBottom)
{
    if (!finite(RightTop) || !finite(LeftBottom))
        return false;
    const Extended width = Extended(RightTop.x) - LeftBottom.x;
    const Extended height = Extended(RightTop.y) - LeftBottom.y;
    // A zero or negative width or height (corners equal or swapped) is refused, as is a span
    // beyond kMaxViewSpan.
    return width > 0 && height > 0 && width <= kMaxViewSpan && height <= kMaxViewSpan;
}

TRecordCheck readSaveRecord(std::span<const std::uint8_t> bytes, TSaveRecord &record)
{
    // A longer buffer is accepted; only its first kSaveRecordSize bytes are looked at.
    if (bytes.size() < kSaveRecordSize)
        return rcTooShort;
    const TByteReader r(bytes.first<kSaveRecordSize>());
    for (std::size_t i = 0; i < polyFileMagic.size(); ++i)
        if (r.u8(kMagic + i) != polyFileMagic[i])
            return rcWrongType;

    // Decoding into a local record leaves the caller's record untouched whenever a check fails.
    TSaveRecord read;
    read.scaleIndex = r.u8(kScaleIndex);
    r.polygon(kPolyA, read.polyA);
    r.polygon(kPolyB, read.polyB);
    read.RightTop = {r.f64(kRightTopX), r.f64(kRightTopY)};
    read.LeftBottom = {r.f64(kLeftBottomX), r.f64(kLeftBottomY)};

    // The first failing test decides the code: a bad scale index is reported even when the corners
    // are bad too.
    if (read.scaleIndex >= kScaleEntries)
        return rcScaleIndex;
    if (!countAcceptable(read.polyA) || !countAcceptable(read.polyB))
        return rcCornerCount;
    if (!usedCornersFinite(read.polyA) || !usedCornersFinite(read.polyB))
        return rcCorner;
    if (!viewAcceptable(read.RightTop, read.LeftBottom))
        return rcView;
    record = read;
    return rcAccepted;
}

double scaleOfIndex(int index)
{
    if (index < 0 || index >= kScaleEntries)
        rt::rangeError();
    const char *text = kScaleTexts[static_cast<std::size_t>(index)];
    double value = 0;
    // std::from_chars ignores the locale, so the list texts parse the same everywhere.
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

const char *recordCheckText(TRecordCheck check)
{
    switch (check) {
    case rcAccepted: return "accepted";
    case rcTooShort: return "shorter than a polygon file";
    case rcWrongType: return "not a polygon file";
    case rcScaleIndex: return "no scale of the list";
    case rcCornerCount: return "a polygon without 3 to 12 corners";
    case rcCorner: return "a corner that is not a finite number";
    case rcView: return "a view that cannot be shown";
    }
    // Reached only for a value outside the enumerators.
    return "refused";
}
