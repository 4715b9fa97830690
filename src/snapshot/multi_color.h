// FindMultiColorEx: the first pixel, in the chosen direction, of a color,
// around which every group of a feature string has (or has not) its color.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "capture/platform.h"

namespace vesk {

// Scan directions of iType.
constexpr int32_t kScanForward = 1;   // indexes 0 .. pixelCount - 1
constexpr int32_t kScanBackward = 0;  // indexes pixelCount - 1 .. 0

// The search on a plain buffer of `pixelCount` pixels in rows of `width`:
// the index of the first match in scan order, or -1. `firstColor` is the
// first point's color as a pixel word (byte 0 blue); `values` holds `count`
// feature values, read in whole groups (dx, dy, color value). Any iType but
// kScanForward and kScanBackward searches nothing.
int64_t FindMultiColorIndex(const uint32_t* pixels, int32_t pixelCount,
                            int32_t width, uint32_t firstColor,
                            const int32_t* values, size_t count,
                            int32_t tolerance, int32_t iType);

// The same search with rows of bits for every band of rows (FindMultiColorIndex
// takes them only where candidates pass many groups), compared with the
// plain search in the tests.
int64_t FindMultiColorIndexByMasks(const uint32_t* pixels, int32_t pixelCount,
                                   int32_t width, uint32_t firstColor,
                                   const int32_t* values, size_t count,
                                   int32_t tolerance, int32_t iType);

// The same search, one pixel after the other with no four-pixel filter: the
// reference the fast search is compared against.
int64_t FindMultiColorIndexPlain(const uint32_t* pixels, int32_t pixelCount,
                                 int32_t width, uint32_t firstColor,
                                 const int32_t* values, size_t count,
                                 int32_t tolerance, int32_t iType);

// The method: the display snapshot of the rectangle with room for every
// offset point of the groups, then the search; "x|y" of the first point of
// the color whose offset points match, walked in the direction of iType, or
// "-1|-1".
std::string FindMultiColorEx(Platform& platform, int32_t iLeft, int32_t iTop,
                             int32_t iRight, int32_t iBottom,
                             const std::string& strColor,
                             const std::string& cmpColor, float similar,
                             int32_t iType);

}  // namespace vesk
