#include "wktReader.h"

#include <geos_c.h>

#include <cmath>
#include <memory>

namespace {

constexpr std::string_view kBlanks = " \t\r\n\f\v";

std::string_view trimmed(std::string_view t)
{
    const auto first = t.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return t.substr(first, t.find_last_not_of(kBlanks) - first + 1);
}

// A piece of the input for a message: at most `limit` bytes, with "..." when cut.
std::string excerpt(std::string_view t, std::size_t limit = 40)
{
    if (t.size() <= limit)
        return std::string(t);
    return std::string(t.substr(0, limit)) + "...";
}

// Where the geometry's text ends: after the bracket that closes its first
// one. 0 for text without brackets ("POLYGON EMPTY"), npos when the first
// bracket is never closed.
std::size_t geometryEnd(std::string_view t)
{
    const auto open = t.find('(');
    if (open == std::string_view::npos)
        return 0;
    int depth = 0;
    for (std::size_t i = open; i < t.size(); ++i) {
        if (t[i] == '(')
            ++depth;
        else if (t[i] == ')' && --depth == 0)
            return i + 1;
    }
    return std::string_view::npos;
}

} // namespace

TWktReader::TWktReader()
    : m_context(GEOS_init_r())
{
    GEOSContext_setErrorMessageHandler_r(m_context, &TWktReader::onMessage, this);
    m_reader = GEOSWKTReader_create_r(m_context);
}

TWktReader::~TWktReader()
{
    GEOSWKTReader_destroy_r(m_context, m_reader);
    GEOS_finish_r(m_context);
}

void TWktReader::onMessage(const char *message, void *self)
{
    std::string &m = static_cast<TWktReader *>(self)->m_message;
    m = message ? message : "";
    // "ParseException: Expected number ...": the exception's name says
    // nothing to the user.
    const auto colon = m.find(": ");
    const std::string_view prefix = std::string_view(m).substr(0, colon);
    if (colon != std::string::npos && prefix.find(' ') == std::string_view::npos && prefix.ends_with("Exception"))
        m.erase(0, colon + 2);
    if (m.size() > 200)
        m = m.substr(0, 200) + "...";
}

bool TWktReader::splitPair(std::string_view line, std::string_view &a, std::string_view &b)
{
    const auto at = line.find_first_of("\t;");
    if (at == std::string_view::npos)
        return false;
    a = line.substr(0, at);
    b = line.substr(at + 1);
    return true;
}

bool TWktReader::read(std::string_view text, TPolygon &polygon, std::string &error)
{
    text = trimmed(text);
    if (text.empty()) {
        error = "no text where a POLYGON should be";
        return false;
    }
    // GEOS's reader stops at the end of the geometry and does not look at
    // what follows it, and it names a missing bracket only as an early end.
    const std::size_t end = geometryEnd(text);
    if (end == std::string_view::npos) {
        error = "a bracket is not closed";
        return false;
    }
    if (end > 0 && end < text.size()) {
        error = "extra text after the polygon: '" + excerpt(trimmed(text.substr(end))) + "'";
        return false;
    }
    m_text.assign(text);
    m_message.clear();
    const auto destroy = [this](GEOSGeometry *g) { GEOSGeom_destroy_r(m_context, g); };
    const std::unique_ptr<GEOSGeometry, decltype(destroy)> geometry(GEOSWKTReader_read_r(m_context, m_reader, m_text.c_str()),
                                                                    destroy);
    const GEOSGeometry *g = geometry.get();
    if (g == nullptr) {
        error = m_message.empty() ? "not well-known text" : m_message;
        return false;
    }
    if (GEOSGeomTypeId_r(m_context, g) != GEOS_POLYGON) {
        char *type = GEOSGeomType_r(m_context, g);
        error = std::string("a ") + (type ? type : "geometry") + ", not a POLYGON";
        GEOSFree_r(m_context, type);
        return false;
    }
    if (GEOSisEmpty_r(m_context, g) == 1) {
        error = "an empty polygon";
        return false;
    }
    if (GEOSGetNumInteriorRings_r(m_context, g) != 0) {
        error = "a polygon with holes";
        return false;
    }
    if (GEOSGeom_getCoordinateDimension_r(m_context, g) != 2) {
        error = "coordinates with a third value; the polygons lie in the plane (x y)";
        return false;
    }
    const GEOSGeometry *ring = GEOSGetExteriorRing_r(m_context, g);
    const GEOSCoordSequence *seq = ring ? GEOSGeom_getCoordSeq_r(m_context, ring) : nullptr;
    unsigned int size = 0;
    if (seq == nullptr || GEOSCoordSeq_getSize_r(m_context, seq, &size) == 0) {
        error = m_message.empty() ? "no ring" : m_message;
        return false;
    }
    // GEOS has made sure that the ring is closed: its last point is its first.
    TPolygon read{};
    TPolyPoint first{}, previous{};
    int corners = 0;
    for (unsigned int i = 0; i + 1 < size; ++i) {
        double x = 0, y = 0;
        GEOSCoordSeq_getXY_r(m_context, seq, i, &x, &y);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            error = "corner " + std::to_string(i + 1) + " is not a finite number";
            return false;
        }
        if (corners > 0 && x == previous.x && y == previous.y)
            continue;
        previous = {x, y};
        if (corners == 0)
            first = previous;
        if (++corners <= 12)
            read.points.unchecked(corners) = previous;
    }
    // A ring may also repeat its first corner just before closing.
    if (corners > 1 && previous.x == first.x && previous.y == first.y)
        --corners;
    if (corners < 3 || corners > 12) {
        error = std::to_string(corners) + " distinct corners; a polygon has 3 to 12";
        return false;
    }
    read.count = static_cast<std::uint8_t>(corners);
    polygon = read;
    return true;
}
