// FindShape: the first pixel, from the top-left, around which every group of
// a shape string agrees (condition 1) or differs (any other condition) in
// color with that pixel, each channel bounded by the tolerance on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "capture/evidence.h"
#include "capture/platform.h"
#include "snapshot/pattern_search.h"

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

// FindShape(iLeft, iTop, iRight, iBottom, cmpColor, Similar).
struct FindShapeCall {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::string features;  // the shape string
  float similarity = 1.0f;
};

// The search's tests of the call: its groups parsed (ParseFeatureString),
// its tolerance (ToleranceFromSimilar).
PatternSearch PatternSearchOf(const FindShapeCall& call);

// The method: the display snapshot of the rectangle with room for every
// offset point of the groups, then the search (SearchPattern,
// pattern_search.h); "x|y" of the first point whose offset points agree or
// differ with its color as asked, or "-1|-1".
PatternOutcome RunFindShape(Platform& platform, const FindShapeCall& call,
                            const Ask& ask = Ask());

}  // namespace vesk
