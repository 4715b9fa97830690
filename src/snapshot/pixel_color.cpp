#include "snapshot/pixel_color.h"

#include "capture/display_snapshot.h"
#include "color/color_text.h"

namespace vesk {

std::string GetPixelColor(Platform& platform, int32_t x, int32_t y,
                          int32_t iStyle) {
  const uint32_t rop = iStyle == 0 ? kSrcCopy : kSrcCopyCaptureBlt;
  if (x == INT32_MAX || y == INT32_MAX) return kPixelColorFailed;
  PixelImage copy = CaptureDisplayRect(platform, x, y, x + 1, y + 1, rop);
  if (!copy.holds()) return kPixelColorFailed;
  const uint32_t pixel = copy.pixels[0];
  copy.pixels.reset();
  return FormatColorWord(pixel);
}

}  // namespace vesk
