// What must hold for any input given to the polygon file's record reader, as
// one function that the fuzz target and the normal test suite both run: the
// fuzz target on every input it makes, the suite on the committed corpus and
// on every input that ever made the fuzz target fail.
#pragma once

#include "polyRecord.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace recordfuzz {

inline bool sameBits(const TSaveRecord &a, const TSaveRecord &b)
{
    const auto same = [](double x, double y) { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y); };
    const auto samePoly = [&](const TPolygon &p, const TPolygon &q) {
        if (p.count != q.count)
            return false;
        for (int k = 1; k <= 12; ++k)
            if (!same(p.points[k].x, q.points[k].x) || !same(p.points[k].y, q.points[k].y))
                return false;
        return true;
    };
    return a.scaleIndex == b.scaleIndex && samePoly(a.polyA, b.polyA) && samePoly(a.polyB, b.polyB) &&
           same(a.RightTop.x, b.RightTop.x) && same(a.RightTop.y, b.RightTop.y) && same(a.LeftBottom.x, b.LeftBottom.x) &&
           same(a.LeftBottom.y, b.LeftBottom.y);
}

// Bytes of the record that carry no field: 9..15 and 1..7 of each polygon block.
inline bool unusedByte(std::size_t i)
{
    return (i >= 9 && i <= 15) || (i >= 17 && i <= 23) || (i >= 217 && i <= 223);
}

inline TSaveRecord sentinelRecord()
{
    TSaveRecord r;
    r.scaleIndex = 0xEE;
    const double marker = std::bit_cast<double>(std::uint64_t{0x7FF4DEADBEEF0001});
    for (TPolygon *p : {&r.polyA, &r.polyB}) {
        p->count = 0xEE;
        for (int k = 1; k <= 12; ++k)
            p->points[k] = {marker, -marker};
    }
    r.RightTop = {marker, marker};
    r.LeftBottom = {-marker, -marker};
    return r;
}

inline bool finitePoint(const TPolyPoint &p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Empty when everything holds, else what did not.
inline std::string recordPropertyViolation(const std::uint8_t *data, std::size_t size)
{
    TSaveRecord record = sentinelRecord();
    const TRecordCheck check = readSaveRecord(std::span<const std::uint8_t>(data, size), record);
    if (check != rcAccepted) {
        if (!sameBits(record, sentinelRecord()))
            return "a refused record changed the output";
        if ((size < kSaveRecordSize) != (check == rcTooShort))
            return "a short input is refused as too short, and nothing else is";
        if (check == rcWrongType && size >= 8 && std::memcmp(data, polyFileMagic.data(), 8) == 0)
            return "the right file-type word refused as the wrong type";
        return {};
    }

    // Accepted: every rule holds.
    if (size < kSaveRecordSize)
        return "a short input accepted";
    if (std::memcmp(data, polyFileMagic.data(), 8) != 0)
        return "a wrong file-type word accepted";
    if (record.scaleIndex > 6)
        return "a scale index beyond 6 accepted";
    for (const TPolygon *p : {&record.polyA, &record.polyB}) {
        if (p->count < 3 || p->count > 12)
            return "a corner count outside 3..12 accepted";
        for (int k = 1; k <= p->count; ++k)
            if (!finitePoint(p->points[k]))
                return "a used corner that is not finite accepted";
    }
    if (!finitePoint(record.RightTop) || !finitePoint(record.LeftBottom))
        return "a view corner that is not finite accepted";
    const Extended width = Extended(record.RightTop.x) - record.LeftBottom.x;
    const Extended height = Extended(record.RightTop.y) - record.LeftBottom.y;
    if (!(width > 0 && height > 0 && width <= kMaxViewSpan && height <= kMaxViewSpan))
        return "a view of a width or height out of range accepted";

    // Written again, the record gives back the same bytes, the unused ones zero.
    const TRecordBytes again = writeSaveRecord(record);
    for (std::size_t i = 0; i < kSaveRecordSize; ++i)
        if (again[i] != (unusedByte(i) ? 0 : data[i]))
            return "written again, byte " + std::to_string(i) + " differs";

    return {};
}

} // namespace recordfuzz
