// The screen image of the region searches and the color blocks: a copy of
// the screen lines that a walk over a rectangle can read, or of the whole
// primary screen.
#pragma once

#include <cstdint>

#include "capture/platform.h"

namespace vesk {

// Every screen image is copied with SRCCOPY and CAPTUREBLT, so that layered
// windows are part of it.
//
// The whole primary screen (origin 0, 0). No pixels when the screen has no
// size or the copy fails; nothing acquired is left behind.
PixelImage TakeScreenImage(Platform& platform);

// The screen lines that a walk over the inclusive rectangle (left, top) ..
// (right, bottom) reads through PixelAt's clamping, corners taken in either
// order: columns from the screen column of min(left, right) to that of
// max(left, right), rows likewise. Always on the screen and never larger.
struct ScreenRegion {
  int32_t left = 0, top = 0, width = 0, height = 0;
};
ScreenRegion RegionOfWalk(int32_t screenWidth, int32_t screenHeight,
                          int32_t left, int32_t top, int32_t right,
                          int32_t bottom);

// RegionOfWalk of the rectangle on the primary screen as it is now, in one
// block copy, the region's position its origin. A walk over the rectangle
// then reads through PixelAt exactly the pixels it reads in an image of the
// whole screen. No pixels when the screen has no size or the copy fails.
PixelImage TakeScreenRegion(Platform& platform, int32_t left, int32_t top,
                            int32_t right, int32_t bottom);

// Address of the first byte (blue) of the pixel that stands for screen point
// (x, y), clamped into the lines the image holds: for an image of the whole
// screen, points at or beyond the right edge read the last column, at or
// below the bottom edge the last row, and points left of or above the
// screen column or row 0. For an image of RegionOfWalk of a rectangle, every
// point of that rectangle reads the same pixel as in the whole screen. Never
// outside `image.pixels`. The image must hold pixels.
inline const uint8_t* PixelAt(const PixelImage& image, int32_t x, int32_t y) {
  const int64_t ix = static_cast<int64_t>(x) - image.originX;
  const int64_t iy = static_cast<int64_t>(y) - image.originY;
  const int64_t cx = ix < image.width ? (ix < 0 ? 0 : ix) : image.width - 1;
  const int64_t cy = iy < image.height ? (iy < 0 ? 0 : iy) : image.height - 1;
  return reinterpret_cast<const uint8_t*>(image.Row(cy) + cx);
}

// The screen line (0 .. size - 1) that walked coordinate v reads: the
// clamping of PixelAt along one axis of a screen `size` lines long.
inline int32_t ScreenLineOf(int64_t v, int32_t size) {
  if (v < 0) return 0;
  if (v >= size) return size - 1;
  return static_cast<int32_t>(v);
}

// A walked screen coordinate in the coordinates of an image whose first line
// is `origin` (its line v - origin), saturated to 32 bits. For an image of
// RegionOfWalk of the rectangle, every coordinate of the rectangle fits, and
// a walk over the moved rectangle, clamped onto the image as onto a screen
// of the image's size, reads exactly what the walk over the screen reads.
inline int32_t IntoImage(int32_t v, int32_t origin) {
  const int64_t moved = static_cast<int64_t>(v) - origin;
  if (moved < INT32_MIN) return INT32_MIN;
  if (moved > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(moved);
}

}  // namespace vesk
