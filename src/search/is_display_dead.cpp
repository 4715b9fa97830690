#include "search/is_display_dead.h"

#include <algorithm>

#include "capture/screen_image.h"
#include "search/screen_scan.h"

namespace vesk {

bool RectUnchanged(const PixelImage& first, const PixelImage& next,
                   int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (right < left || bottom < top) return true;
  // Walked coordinates before the first line of both images read the first
  // line of each, and those past the last line of both the last of each: the
  // walk reduces to the lines that one image or the other holds.
  const auto reduce = [](int32_t v, int64_t originA, int32_t sizeA,
                         int64_t originB, int32_t sizeB) {
    const int64_t lo = std::min(originA, originB);
    const int64_t hi = std::max(originA + sizeA, originB + sizeB) - 1;
    return std::clamp<int64_t>(v, lo, hi);
  };
  return SameOverScreenRect(
      first, next,
      reduce(left, first.originX, first.width, next.originX, next.width),
      reduce(top, first.originY, first.height, next.originY, next.height),
      reduce(right, first.originX, first.width, next.originX, next.width),
      reduce(bottom, first.originY, first.height, next.originY, next.height));
}

bool IsDisplayDead(Platform& platform, int32_t nLeft, int32_t nTop,
                   int32_t nRight, int32_t nBottom, int32_t nWaitTime) {
  // Every image holds the lines the walk reads on the screen of its moment,
  // so a change of the screen's size between images is read as the whole
  // screens would show it.
  const PixelImage first = TakeScreenRegion(platform, nLeft, nTop, nRight, nBottom);
  if (!first.holds()) return true;
  uint32_t reference = platform.TickCount();
  int32_t polls = nWaitTime / 100;
  if (polls == 0) polls = 1;
  if (polls < 0) return true;
  for (int32_t k = 0; k < polls; ++k) {
    // Sleep until 100 ms after the reference reading, in 32-bit signed
    // arithmetic so that a wrap of the tick count does no harm; this poll's
    // reading, taken before the sleep, is the next reference.
    const uint32_t now = platform.TickCount();
    const int32_t wait = static_cast<int32_t>(reference + 100u - now);
    if (wait > 0) platform.Sleep(static_cast<uint32_t>(wait));
    reference = now;
    const PixelImage next = TakeScreenRegion(platform, nLeft, nTop, nRight, nBottom);
    if (!next.holds()) return false;
    if (!RectUnchanged(first, next, nLeft, nTop, nRight, nBottom)) return false;
  }
  return true;
}

}  // namespace vesk
