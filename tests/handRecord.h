// A polygon file's record built by hand at the offsets of the file's layout,
// independent of the program's own writer, for tests that check the writer
// against it or feed crafted files to a reader.
#pragma once

#include "OvUnit.h"

#include <QByteArray>

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

inline void put64(QByteArray &b, int at, double v)
{
    const auto u = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        b[at + i] = static_cast<char>(static_cast<std::uint8_t>(u >> (8 * i)));
}

inline QByteArray handRecord(int scaleIndex, const TPolygon &a, const TPolygon &b, TPolyPoint rt, TPolyPoint lb)
{
    QByteArray r(448, '\0');
    r[0] = 7;
    std::memcpy(r.data() + 1, "vazarad", 7);
    r[8] = static_cast<char>(scaleIndex);
    for (const auto &[block, p] : {std::pair{16, &a}, std::pair{216, &b}}) {
        r[block] = static_cast<char>(p->count);
        for (int k = 1; k <= 12; ++k) {
            put64(r, block + 8 + 16 * (k - 1), p->points[k].x);
            put64(r, block + 16 + 16 * (k - 1), p->points[k].y);
        }
    }
    put64(r, 416, rt.x);
    put64(r, 424, rt.y);
    put64(r, 432, lb.x);
    put64(r, 440, lb.y);
    return r;
}
