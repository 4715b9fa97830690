// IsDisplayDead: whether a screen rectangle stays unchanged for a time.
#pragma once

#include <cstdint>

#include "capture/platform.h"

namespace vesk {

// True when every pixel of the rectangle reads the same blue, green and red
// in both images, each image read with its own clamping (PixelAt): the
// comparison with the threshold 1.0 over the walk of the rectangle, in time
// bounded by the screens' size. Each image is a whole screen or the region
// of the rectangle's walk on its own screen (TakeScreenRegion). A reversed
// rectangle compares nothing (true).
bool RectUnchanged(const PixelImage& first, const PixelImage& next,
                   int32_t left, int32_t top, int32_t right, int32_t bottom);

// IsDisplayDead(nLeft, nTop, nRight, nBottom, nWaitTime).
struct IsDisplayDeadCall {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t waitTime = 0;
};

struct IsDisplayDeadOutcome {
  bool answer = true;
};

// The method: a first image of the rectangle's screen lines, then
// nWaitTime / 100 polls (0 counts as one,
// a negative quotient as none), each after a sleep to 100 ms past the tick
// reading of the poll before, each comparing a new image with the first.
// True when no poll finds a difference or the first image cannot be taken;
// false at the first difference or at a poll whose image cannot be taken.
// The clock and the sleep are the platform's.
// It has no evidence to give.
IsDisplayDeadOutcome RunIsDisplayDead(Platform& platform, const IsDisplayDeadCall& call);

}  // namespace vesk
