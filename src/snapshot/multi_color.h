// FindMultiColorEx: the first pixel, in the chosen direction, of a color,
// around which every group of a feature string has (or has not) its color.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "capture/evidence.h"
#include "capture/platform.h"
#include "snapshot/pattern_search.h"
#include "snapshot/scan_direction.h"

namespace vesk {

// The scan directions of iType: kScanForward, kScanBackward (scan_direction.h).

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

// FindMultiColorEx(iLeft, iTop, iRight, iBottom, strColor, cmpColor,
// Similar, iType); FindMultiColor is the same with iType kScanForward.
struct FindMultiColorCall {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::string color;     // the first point's color text
  std::string features;  // the feature string
  float similarity = 1.0f;
  int32_t iType = kScanForward;
};

// The search's tests of the call: its groups parsed (ParseFeatureString),
// its first color (ReadColorWord), its tolerance (ToleranceFromSimilar).
PatternSearch PatternSearchOf(const FindMultiColorCall& call);

// The method: the display snapshot of the rectangle with room for every
// offset point of the groups, then the search (SearchPattern,
// pattern_search.h); "x|y" of the first point of the color whose offset
// points match, walked in the direction of iType, or "-1|-1".
PatternOutcome RunFindMultiColor(Platform& platform, const FindMultiColorCall& call,
                                 const Ask& ask = Ask());

}  // namespace vesk
