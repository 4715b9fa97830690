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

namespace {

bool WatchUnchanged(Platform& platform, const IsDisplayDeadCall& call) {
  const int32_t l = call.left, t = call.top, r = call.right, b = call.bottom;
  // Every image holds the lines the walk reads on the screen of its moment,
  // so a change of the screen's size between images is read as the whole
  // screens would show it.
  const PixelImage first = TakeScreenRegion(platform, l, t, r, b);
  if (!first.holds()) return true;
  uint32_t reference = platform.TickCount();
  int32_t polls = call.waitTime / 100;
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
    const PixelImage next = TakeScreenRegion(platform, l, t, r, b);
    if (!next.holds()) return false;
    if (!RectUnchanged(first, next, l, t, r, b)) return false;
  }
  return true;
}

}  // namespace

IsDisplayDeadOutcome RunIsDisplayDead(Platform& platform, const IsDisplayDeadCall& call) {
  IsDisplayDeadOutcome outcome;
  outcome.answer = WatchUnchanged(platform, call);
  return outcome;
}

}  // namespace vesk
