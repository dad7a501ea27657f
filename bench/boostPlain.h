// Boost.Geometry built without its rescaling to an integer grid, as a second
// contender beside the library's default configuration. It lives in its own
// translation unit because the configuration is a macro.
#pragma once

#include "OvUnit.h"

#include <cstddef>
#include <vector>

namespace boostplain {

// Converts one set of pairs (outside the timing); returns the set's number.
std::size_t prepare(const std::vector<TPolygon> &a, const std::vector<TPolygon> &b);

// Intersection and area of pair k of set s.
double overlap(std::size_t s, std::size_t k);

} // namespace boostplain
