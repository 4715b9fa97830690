/*
 * Tests screen pixels against a color target, and compares two screen images over a rectangle. The
 * constructor turns the threshold into one table per channel, and the row methods hand the row
 * kernels a callback to Matches, which consults those tables before the full similarity test.
 * SameOverScreenRect shares no state with the matcher and stops at the first differing pixel.
 */
#include "search/screen_scan.h"

#include <cstring>

#include "capture/screen_image.h"
#include "search/row_kernels.h"

namespace vesk {

ColorMatcher::ColorMatcher(const ColorTarget& target, float threshold)
    : target_(target), test_(threshold) {
  // The tables hold for this target and threshold only. With a target byte of 250 and a bound of
  // 10, the entries 240 to 255 are true.
  const int32_t bound = test_.maxChannelDifference();
  for (int i = 0; i < 3; ++i) {
    for (int v = 0; v < 256; ++v) {
      const int d = v > target.bytes[i] ? v - target.bytes[i] : target.bytes[i] - v;
      near_[i][v] = d <= bound;
    }
  }
}

int32_t ColorMatcher::FirstInRow(const uint32_t* row, int32_t c0, int32_t c1,
                                 bool forward) const {
  // The same -1 as a row without a match, given without reading a pixel.
  if (PassesNothing()) return -1;
  return FirstMatchInRow(row, c0, c1, forward, target_, test_.maxChannelDifference(),
                         [this](const uint8_t* pixel) { return Matches(pixel); });
}

void ColorMatcher::MatchRow(const uint32_t* row, int32_t c0, int32_t c1, uint8_t* out) const {
  if (PassesNothing()) {
    // Both ends count, so columns 5 to 9 clear five bytes.
    std::memset(out, 0, static_cast<size_t>(c1 - c0 + 1));
    return;
  }
  // The qualifier is needed: inside the class the plain name finds the member, not the kernel.
  vesk::MatchRow(row, c0, c1, target_, test_.maxChannelDifference(), test_.maxSureDifference(),
                 [this](const uint8_t* pixel) { return Matches(pixel); }, out);
}

void ColorMatcher::MatchRowBits(const uint32_t* row, int32_t c0, int32_t c1,
                                uint64_t* bits) const {
  if (PassesNothing()) {
    // Whole words are cleared, so the bits past c1 in the last word are zero here too.
    std::memset(bits, 0, BitWordsFor(static_cast<size_t>(c1 - c0) + 1) * sizeof(uint64_t));
    return;
  }
  vesk::MatchRowBits(row, c0, c1, target_, test_.maxChannelDifference(),
                     test_.maxSureDifference(),
                     [this](const uint8_t* pixel) { return Matches(pixel); }, bits);
}

namespace {

bool SamePixel(const uint8_t* p, const uint8_t* q) {
  return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
}

}  // namespace

bool SameOverScreenRect(const PixelImage& a, const PixelImage& b, int64_t x0,
                        int64_t y0, int64_t x1, int64_t y1) {
  // Columns both images hold read directly; beyond either one's first or
  // last column, each image clamps on its own.
  const int64_t directFrom =
      std::max<int64_t>(x0, std::max<int64_t>(a.originX, b.originX));
  // Inclusive, hence the - 1: images holding columns 0..99 and 10..109 share 10..99.
  const int64_t directTo = std::min<int64_t>(
      x1, std::min<int64_t>(static_cast<int64_t>(a.originX) + a.width,
                            static_cast<int64_t>(b.originX) + b.width) - 1);
  // False when the images share no column of the range; n would then not be positive, so every
  // column goes through the clamped reads.
  const bool anyDirect = directFrom <= directTo;
  for (int64_t y = y0; y <= y1; ++y) {
    // Each image has its own origin, so one y can be a different row in each, clamped separately.
    const uint32_t* ra = RowAt(a, ScreenLineOf(y - a.originY, a.height));
    const uint32_t* rb = RowAt(b, ScreenLineOf(y - b.originY, b.height));
    const auto samePixel = [&](int64_t x) {
      return SamePixel(
          reinterpret_cast<const uint8_t*>(ra + ScreenLineOf(x - a.originX, a.width)),
          reinterpret_cast<const uint8_t*>(rb + ScreenLineOf(x - b.originX, b.width)));
    };
    if (anyDirect) {
      const uint32_t* pa = ra + (directFrom - a.originX);
      const uint32_t* pb = rb + (directFrom - b.originX);
      const int32_t n = static_cast<int32_t>(directTo - directFrom + 1);
      // Equal bytes are equal pixels; only rows whose bytes differ are
      // looked at again without the fourth bytes.
      if (std::memcmp(pa, pb, static_cast<size_t>(n) * 4) != 0 &&
          !SameColors(pa, pb, static_cast<size_t>(n)))
        return false;
      for (int64_t x = x0; x < directFrom; ++x)
        if (!samePixel(x)) return false;
      for (int64_t x = directTo + 1; x <= x1; ++x)
        if (!samePixel(x)) return false;
    } else {
      for (int64_t x = x0; x <= x1; ++x)
        if (!samePixel(x)) return false;
    }
  }
  return true;
}

}  // namespace vesk
