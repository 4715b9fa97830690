// The display snapshot of the multi-point methods: a rectangle of the screen
// fitted to the primary screen, copied through the display device context into
// 32-bit pixels (byte 0 blue, 1 green, 2 red), rows top-down.
#pragma once

#include <cstdint>
#include <memory>

#include "capture/platform.h"

namespace vesk {

// Fits an inclusive rectangle to the primary screen and puts its corners in
// order: left and top are raised to 0, right and bottom lowered to the screen
// width and height (not width - 1), and only then are reversed edges swapped.
// Nothing bounds left against the width or right against 0, so a rectangle
// wholly off one side becomes the band between the screen edge and its far edge.
void ClampToScreen(Platform& platform, int32_t& left, int32_t& top,
                   int32_t& right, int32_t& bottom);

// Copies the inclusive display rectangle (edges used as given) into a new
// buffer with the raster operation `rasterOperation`. Returns null on every
// failure: an empty or reversed rectangle, a width or height that does not fit
// in 32 bits, a buffer whose size does not fit (see kMaxDisplayBytes), or a
// refused copy. `pixelCount` is written only when the copy succeeded.
std::unique_ptr<uint32_t[]> CaptureDisplayRect(Platform& platform, int32_t left,
                                               int32_t top, int32_t right,
                                               int32_t bottom,
                                               uint32_t rasterOperation,
                                               int32_t& pixelCount);

// The largest pixel buffer a capture asks for, in bytes. The plug-in is a
// 32-bit library: no object of 2 GiB or more can be addressed there, so every
// build refuses such a buffer alike instead of trying to have it.
constexpr uint64_t kMaxDisplayBytes = 0x7FFFFFFFu;

// Width or height of the inclusive span [first, last] when it is a size a
// capture can take (1 to INT32_MAX), or 0 when it is not.
int32_t InclusiveSpan(int64_t first, int64_t last);

struct DisplaySnapshot {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  // right - left + 1 and bottom - top + 1; 0 when the span does not fit in
  // 32 bits (the capture has then failed).
  int32_t width = 0;
  int32_t height = 0;
  std::unique_ptr<uint32_t[]> pixels;  // null when the capture failed
  int32_t pixelCount = 0;              // 0 when the capture failed
};

// ClampToScreen on copies of the edges, then CaptureDisplayRect with SRCCOPY.
// Never fails itself: a failed capture shows as `pixels` == null.
DisplaySnapshot TakeDisplaySnapshot(Platform& platform, int32_t left,
                                    int32_t top, int32_t right, int32_t bottom);

}  // namespace vesk
