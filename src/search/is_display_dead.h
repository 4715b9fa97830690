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

// The method: a first image of the rectangle's screen lines, then
// nWaitTime / 100 polls (0 counts as one,
// a negative quotient as none), each after a sleep to 100 ms past the tick
// reading of the poll before, each comparing a new image with the first.
// True when no poll finds a difference or the first image cannot be taken;
// false at the first difference or at a poll whose image cannot be taken.
// The clock and the sleep are the platform's.
bool IsDisplayDead(Platform& platform, int32_t nLeft, int32_t nTop,
                   int32_t nRight, int32_t nBottom, int32_t nWaitTime);

}  // namespace vesk
