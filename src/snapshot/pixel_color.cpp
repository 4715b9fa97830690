/*
 * Reads one screen point by copying a tiny rectangle and formatting its first pixel, or answers
 * kPixelColorFailed.
 */
#include "snapshot/pixel_color.h"

#include "capture/display_snapshot.h"
#include "color/color_text.h"

namespace vesk {

namespace {

std::string PixelColorAt(Platform& platform, int32_t x, int32_t y, int32_t iStyle) {
  const uint32_t rop = iStyle == 0 ? kSrcCopy : kSrcCopyCaptureBlt;
  // Tested before the copy because x + 1 or y + 1 would overflow a signed integer at INT32_MAX.
  if (x == INT32_MAX || y == INT32_MAX) return kPixelColorFailed;
  PixelImage copy = CaptureDisplayRect(platform, x, y, x + 1, y + 1, rop);
  if (!copy.holds()) return kPixelColorFailed;
  const uint32_t pixel = copy.pixels[0];
  copy.pixels.reset();
  return FormatColorWord(pixel);
}

}  // namespace

GetPixelColorOutcome RunGetPixelColor(Platform& platform, const GetPixelColorCall& call) {
  return GetPixelColorOutcome{PixelColorAt(platform, call.x, call.y, call.style)};
}

}  // namespace vesk
