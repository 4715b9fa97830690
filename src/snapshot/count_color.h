// CountColor: the number of pixels of a screen rectangle whose color lies
// within the tolerance of one color, on the display snapshot of the
// rectangle.
#pragma once

#include <cstdint>
#include <string>

#include "capture/display_snapshot.h"
#include "capture/platform.h"
#include "color/tolerance.h"

namespace vesk {

// What CountColor counts: the pixels whose ColorDistance to the color is at
// most the tolerance.
struct CountColorTest {
  uint32_t colorWord = 0;
  int32_t tolerance = 0;
  bool Holds(uint32_t pixel) const { return ColorDistance(pixel, colorWord) <= tolerance; }
};

// The test of the color text (ReadColorWord) at the similarity
// (ToleranceFromSimilar).
CountColorTest CountColorTestOf(const std::string& strColor, float similar);

// The pixels of the snapshot's whole rectangle that pass: those of its
// on-display part one by one, and the black of the rest at once. 0 for a
// snapshot without pixels.
int64_t CountInSnapshot(const DisplaySnapshot& snapshot, const CountColorTest& test);

// The method: the snapshot of the rectangle, then the count; -1 when the
// snapshot cannot be had (strColor is then not read) or nothing passes.
int32_t CountColor(Platform& platform, int32_t iLeft, int32_t iTop,
                   int32_t iRight, int32_t iBottom, const std::string& strColor,
                   float similar);

}  // namespace vesk
