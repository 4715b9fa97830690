#include "search/is_display_dead.h"

#include <algorithm>

#include "capture/screen_image.h"
#include "search/screen_scan.h"

namespace vesk {

bool RectUnchanged(const ScreenImage& first, const ScreenImage& next,
                   int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (right < left || bottom < top) return true;
  // Walked coordinates beyond both screens read what the last line of the
  // wider one reads in each image, and those left of or above both read
  // line 0: the walk reduces to the lines of the larger screen.
  const int32_t wideW = std::max(first.width, next.width);
  const int32_t wideH = std::max(first.height, next.height);
  return SameOverScreenRect(first, next, ClampToScreen(left, wideW),
                            ClampToScreen(top, wideH), ClampToScreen(right, wideW),
                            ClampToScreen(bottom, wideH));
}

bool IsDisplayDead(Platform& platform, int32_t nLeft, int32_t nTop,
                   int32_t nRight, int32_t nBottom, int32_t nWaitTime) {
  ScreenImage first;
  if (!TakeScreenImage(platform, first, kSrcCopyCaptureBlt)) return true;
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
    ScreenImage next;
    if (!TakeScreenImage(platform, next, kSrcCopyCaptureBlt)) return false;
    if (!RectUnchanged(first, next, nLeft, nTop, nRight, nBottom)) return false;
  }
  return true;
}

}  // namespace vesk
