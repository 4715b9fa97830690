// The whole-screen image of the region searches and the color blocks.
#pragma once

#include <cstdint>

#include "capture/platform.h"

namespace vesk {

// Copies the whole primary screen into `image` with the given raster
// operation. Returns true when the image holds the screen; on failure leaves
// `image.pixels` empty and nothing acquired behind.
bool TakeScreenImage(Platform& platform, ScreenImage& image,
                     uint32_t rasterOperation);

// Address of the first byte (blue) of the pixel that stands for screen point
// (x, y): points at or beyond the right edge read the last column, at or
// below the bottom edge the last row; points left of or above the screen read
// column or row 0. Never outside `image.pixels`. The image must hold pixels.
inline const uint8_t* PixelAt(const ScreenImage& image, int32_t x, int32_t y) {
  const int32_t cx = x < image.width ? (x < 0 ? 0 : x) : image.width - 1;
  const int32_t cy = y < image.height ? (y < 0 ? 0 : y) : image.height - 1;
  return image.pixels.get() + static_cast<uint32_t>(cy) * image.stride +
         static_cast<uint32_t>(cx) * image.bytesPerPixel;
}

}  // namespace vesk
