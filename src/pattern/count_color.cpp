/*
 * Counts the similar pixels of an owned snapshot, turning the color text and similarity into a
 * pixel word and an integer tolerance first.
 */
#include "pattern/count_color.h"

#include "pattern/feature_string.h"
#include "pattern/pixel_kernels.h"

namespace vesk {

int32_t CountColor(DisplaySnapshot snapshot, const std::string& strColor,
                   float similar) {
  DisplayPixels pixels = std::move(snapshot.pixels);
  if (!pixels) return -1;
  // Red sits in the low byte of the value but in byte 2 of a pixel, so "0000FF" becomes
  // 0x00FF0000.
  const uint32_t color = PixelWordOf(
      ChannelsOf(static_cast<uint32_t>(ReadHexColor(strColor.c_str()))));
  const int32_t tolerance = ToleranceFromSimilar(similar);
  const size_t n = snapshot.pixelCount > 0 ? static_cast<size_t>(snapshot.pixelCount) : 0;
  const int64_t count = CountSimilar(pixels.get(), n, color, tolerance);
  pixels.reset();
  // At most pixelCount, which is a 32-bit count.
  return count > 0 ? static_cast<int32_t>(count) : -1;
}

}  // namespace vesk
