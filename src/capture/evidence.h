// What a family's run hands back besides its answer, when asked. Each method
// family has one run a method (RunFindColor, RunCountColor, ...): it captures
// once, searches, and returns the method's answer in an outcome record. The
// plug-in asks for nothing more; the command line's --explain asks for what
// it words (what came closest, the thresholds at which the answer changes)
// and --mark for what it draws (the pixels that match, the blocks). Every
// piece of evidence comes from the run's own capture and walk.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "capture/ask.h"

namespace vesk {

// The pixels of a screen rectangle (left, top, width x height) that pass a
// method's test, one bit a pixel, rows top-down.
class PixelMask {
 public:
  // Every bit clear. A width or height below 1 gives an empty mask.
  void Reset(int32_t left, int32_t top, int32_t width, int32_t height) {
    left_ = left;
    top_ = top;
    width_ = width > 0 && height > 0 ? width : 0;
    height_ = width > 0 && height > 0 ? height : 0;
    words_ = (static_cast<size_t>(width_) + 63) / 64;
    bits_.assign(words_ * static_cast<size_t>(height_), 0);
  }
  // Resets the mask to the part of the inclusive rectangle (left, top) ..
  // (right, bottom) that lies on a screen of that size; false when no part
  // does (the mask is then empty).
  bool ResetOnScreen(int64_t left, int64_t top, int64_t right, int64_t bottom,
                     int32_t screenWidth, int32_t screenHeight) {
    const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(right, screenWidth - int64_t{1});
    const int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(bottom, screenHeight - int64_t{1});
    if (x0 > x1 || y0 > y1) {
      Reset(0, 0, 0, 0);
      return false;
    }
    Reset(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0 + 1),
          static_cast<int32_t>(y1 - y0 + 1));
    return true;
  }
  // Screen point (x, y) lies in the mask's rectangle.
  bool Covers(int64_t x, int64_t y) const {
    return x >= left_ && y >= top_ && x - left_ < width_ && y - top_ < height_;
  }
  // Sets the bit of screen point (x, y), which the rectangle covers.
  void Set(int64_t x, int64_t y) {
    const size_t c = static_cast<size_t>(x - left_);
    bits_[static_cast<size_t>(y - top_) * words_ + c / 64] |= uint64_t{1} << (c % 64);
  }
  // The bit of screen point (x, y); false outside the rectangle.
  bool At(int64_t x, int64_t y) const {
    if (!Covers(x, y)) return false;
    const size_t c = static_cast<size_t>(x - left_);
    return (bits_[static_cast<size_t>(y - top_) * words_ + c / 64] >> (c % 64) & 1) != 0;
  }
  int32_t left() const { return left_; }
  int32_t top() const { return top_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  size_t words_ = 0;
  std::vector<uint64_t> bits_;
};

// The evidence of a count (CountColor, CountBlockNum, GetBlockRange): its
// capture was had, the answer at the call's similarity and at those around
// it (with ask.explain), and the pixels of the rectangle's part on the
// screen that pass the call's test (with ask.mark).
struct CountEvidence {
  bool captured = false;
  std::vector<std::pair<float, int32_t>> nearby;
  PixelMask matched;
};

}  // namespace vesk
