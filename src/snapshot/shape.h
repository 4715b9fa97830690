// FindShape: the first pixel, from the top-left, around which every group of
// a shape string agrees (condition 1) or differs (any other condition) in
// color with that pixel, each channel bounded by the tolerance on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "capture/platform.h"

namespace vesk {

// The search on a plain buffer: the first matching index, or -1. `values`
// holds `count` feature values, read in whole groups (dx, dy, condition).
int64_t FindShapeIndex(const uint32_t* pixels, int32_t pixelCount, int32_t width,
                       const int32_t* values, size_t count, int32_t tolerance);

// The same search, one candidate after the other with no eight-pixel tests:
// the reference the fast search is compared against.
int64_t FindShapeIndexPlain(const uint32_t* pixels, int32_t pixelCount,
                            int32_t width, const int32_t* values, size_t count,
                            int32_t tolerance);

// The method: the display snapshot of the rectangle with room for every
// offset point of the groups, then the search; "x|y" of the first point
// whose offset points agree or differ with its color as asked, or "-1|-1".
std::string FindShape(Platform& platform, int32_t iLeft, int32_t iTop,
                      int32_t iRight, int32_t iBottom,
                      const std::string& cmpColor, float similar);

}  // namespace vesk
