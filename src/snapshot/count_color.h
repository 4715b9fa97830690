// CountColor: the number of pixels of a screen rectangle whose color lies
// within the tolerance of one color, on the display snapshot of the
// rectangle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "capture/display_snapshot.h"
#include "capture/evidence.h"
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

// CountColor(iLeft, iTop, iRight, iBottom, strColor, Similar).
struct CountColorCall {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::string color;
  float similarity = 1.0f;
};

// What CountColor answers on the same snapshot at the call's similarity and
// the nearby ones (NearbySimilarities), and the pixels that pass.
struct CountColorEvidence : CountEvidence {
  // The rectangle counted (after ClampToScreen).
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct CountColorOutcome {
  int32_t answer = -1;  // the count, or -1
  std::optional<CountColorEvidence> evidence;  // with ask.explain or ask.mark
};

// The method: the snapshot of the rectangle, then the count; -1 when the
// snapshot cannot be had or nothing passes.
CountColorOutcome RunCountColor(Platform& platform, const CountColorCall& call,
                                const Ask& ask = Ask());

}  // namespace vesk
