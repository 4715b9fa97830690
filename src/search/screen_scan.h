// Building blocks of the whole-screen searches: how walked coordinates map
// onto the screen image, and the color matcher that tests the pixels of a
// row against a color target (with the row kernels of row_kernels.h).
//
// A search walks its rectangle unchanged while every read is clamped onto
// the screen (PixelAt), so all walked columns left of the screen read column
// 0 and all at or beyond its right edge read the last column; rows likewise.
// The searches therefore scan each screen column and row the walk can reach
// once and map what they find back to the walked coordinate that the full
// walk would have reported: the first walked coordinate that reads that
// screen line, in the walk's direction.
#pragma once

#include <algorithm>
#include <cstdint>

#include "capture/platform.h"
#include "capture/screen_image.h"
#include "color/similarity.h"

namespace vesk {

// Of the walked coordinates lo .. hi that read screen line c (c between
// ScreenLineOf(lo) and ScreenLineOf(hi)), the smallest and the largest.
inline int64_t FirstWalkedAt(int32_t c, int64_t lo) {
  return c == 0 ? lo : std::max<int64_t>(lo, c);
}
inline int64_t LastWalkedAt(int32_t c, int64_t hi, int32_t size) {
  return c == size - 1 ? hi : std::min<int64_t>(hi, c);
}

// Row start of image row `row` (already on the image).
inline const uint32_t* RowAt(const PixelImage& image, int32_t row) { return image.Row(row); }

// The similarity test against one target at one threshold. Gives exactly
// IsColorSimilar(target, pixel, threshold).
class ColorMatcher {
 public:
  ColorMatcher(const ColorTarget& target, float threshold);

  bool Matches(const uint8_t* pixel) const {
    return near_[0][pixel[0]] && near_[1][pixel[1]] && near_[2][pixel[2]] &&
           test_.Passes(target_.bytes, pixel);
  }
  const ColorTarget& target() const { return target_; }
  const SimilarityTest& test() const { return test_; }
  bool PassesNothing() const { return test_.PassesNothing(); }

  // The first column from c0 to c1 (c0 <= c1, both on the screen) of the
  // row whose pixel matches, walking left to right when `forward`, right to
  // left otherwise; -1 when none matches (FirstMatchInRow).
  int32_t FirstInRow(const uint32_t* row, int32_t c0, int32_t c1, bool forward) const;

  // out[i] = 1 when the pixel of column c0 + i matches, else 0 (MatchRow).
  void MatchRow(const uint32_t* row, int32_t c0, int32_t c1, uint8_t* out) const;

  // The same as bits: bit i % 64 of bits[i / 64] set when the pixel of
  // column c0 + i matches (c0 <= c1); the bits of the last word past c1
  // cleared (MatchRowBits).
  void MatchRowBits(const uint32_t* row, int32_t c0, int32_t c1, uint64_t* bits) const;

 private:
  ColorTarget target_;
  SimilarityTest test_;
  bool near_[3][256];  // channel value within maxChannelDifference of the target
};

// True when every pixel of screen rows y0..y1 and columns x0..x1 (x0 <= x1,
// y0 <= y1, all within the lines that one image or the other holds) reads
// the same blue, green and red in both images, each image read with its own
// clamping (PixelAt).
bool SameOverScreenRect(const PixelImage& a, const PixelImage& b, int64_t x0,
                        int64_t y0, int64_t x1, int64_t y1);

}  // namespace vesk
