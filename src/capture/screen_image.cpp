#include "capture/screen_image.h"

#include <utility>

namespace vesk {

namespace {

// What the platform hands back must describe a buffer that PixelAt can
// address: at least one pixel, 3 or 4 bytes a pixel (blue, green, red
// first), rows wide enough for their pixels, and every offset within 32 bits.
bool Describable(const ScreenImage& image) {
  if (!image.pixels) return false;
  if (image.width < 1 || image.height < 1) return false;
  if (image.bytesPerPixel != 3 && image.bytesPerPixel != 4) return false;
  const uint64_t rowBytes =
      static_cast<uint64_t>(image.width) * image.bytesPerPixel;
  if (image.stride < rowBytes) return false;
  const uint64_t total =
      static_cast<uint64_t>(image.stride) * static_cast<uint64_t>(image.height);
  return total <= UINT32_MAX;
}

}  // namespace

bool TakeScreenImage(Platform& platform, ScreenImage& image,
                     uint32_t rasterOperation) {
  image = ScreenImage();
  const int32_t width = platform.ScreenWidth();
  const int32_t height = platform.ScreenHeight();
  if (width < 1 || height < 1) return false;
  ScreenImage taken;
  const bool copied =
      platform.CopyScreenRect(0, 0, width, height, rasterOperation, taken);
  if (!copied || !Describable(taken) || taken.width != width ||
      taken.height != height) {
    return false;
  }
  image = std::move(taken);
  image.originX = 0;
  image.originY = 0;
  return true;
}

}  // namespace vesk
