// A JPEG-like copy of part of a picture, to see which of its pixels a JPEG
// screenshot would change: the colors as JPEG's YCbCr with the two color
// channels averaged over 2 x 2 pixels, each 8 x 8 block of the three
// transformed (DCT), quantized with the standard tables at a quality, and
// put back. It models an encoder, not any one encoder's exact bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesk::workbench {

struct JpegLikePart {
  int32_t left = 0, top = 0, width = 0, height = 0;  // in the picture's columns and rows
  std::vector<uint32_t> pixels;                      // pixel words, byte 0 blue
  bool Holds(int32_t x, int32_t y) const {
    return x >= left && y >= top && x < left + width && y < top + height;
  }
  uint32_t At(int32_t x, int32_t y) const {
    return pixels[static_cast<size_t>(y - top) * static_cast<size_t>(width) + static_cast<size_t>(x - left)];
  }
};

// The copy of at least columns x0..x1 and rows y0..y1 of the w x h picture
// `px` (clipped to it), widened to whole blocks of 16 x 16 counted from
// column originX and row originY (where the screen's corner lies, so that
// the blocks fall where a screenshot's do); a block's pixels past the
// picture repeat its edge. Quality 1 to 100, as JPEG encoders take it.
JpegLikePart JpegLikeCopy(const uint32_t* px, int32_t w, int32_t h, int32_t x0, int32_t y0, int32_t x1,
                          int32_t y1, int32_t originX, int32_t originY, int quality);

}  // namespace vesk::workbench
