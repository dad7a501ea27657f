// Polygons from OGC well-known text, read with GEOS's WKT reader: one polygon
// of 3 to 12 corners in the plane, its ring closed, in either orientation.
#pragma once

#include "OvUnit.h"

#include <string>
#include <string_view>

// GEOS's types, kept out of this header.
typedef struct GEOSContextHandle_HS *GEOSContextHandle_t;
typedef struct GEOSWKTReader_t GEOSWKTReader;

class TWktReader {
public:
    TWktReader();
    ~TWktReader();
    TWktReader(const TWktReader &) = delete;
    TWktReader &operator=(const TWktReader &) = delete;

    // Reads `text`, which must be exactly one POLYGON, into `polygon`: the
    // corners of its ring without the closing one, a corner repeated right
    // after itself taken once. False, with the reason in `error`, for text
    // that is not such a polygon; `polygon` is then unchanged.
    bool read(std::string_view text, TPolygon &polygon, std::string &error);

    // Splits a line into the texts of its two polygons at the first tab or
    // ';' (neither occurs inside well-known text). False when there is none.
    static bool splitPair(std::string_view line, std::string_view &a, std::string_view &b);

private:
    static void onMessage(const char *message, void *self);

    GEOSContextHandle_t m_context;
    GEOSWKTReader *m_reader;
    std::string m_text;    // the text as GEOS takes it, ending in a zero byte
    std::string m_message; // GEOS's last error message
};
