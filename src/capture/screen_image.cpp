#include "capture/screen_image.h"

#include <algorithm>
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

// Copies the screen rectangle and checks that the platform handed back what
// was asked for, in a layout PixelAt can address.
bool CopyRegion(Platform& platform, ScreenImage& image, uint32_t rasterOperation,
                const ScreenRegion& region) {
  image = ScreenImage();
  if (region.width < 1 || region.height < 1) return false;
  ScreenImage taken;
  const bool copied =
      platform.CopyScreenRect(region.left, region.top, region.width,
                              region.height, rasterOperation, taken);
  if (!copied || !Describable(taken) || taken.width != region.width ||
      taken.height != region.height) {
    return false;
  }
  image = std::move(taken);
  image.originX = region.left;
  image.originY = region.top;
  return true;
}

}  // namespace

ScreenRegion RegionOfWalk(int32_t screenWidth, int32_t screenHeight,
                          int32_t left, int32_t top, int32_t right,
                          int32_t bottom) {
  ScreenRegion region;
  if (screenWidth < 1 || screenHeight < 1) return region;
  const int32_t c0 = ScreenLineOf(std::min(left, right), screenWidth);
  const int32_t c1 = ScreenLineOf(std::max(left, right), screenWidth);
  const int32_t r0 = ScreenLineOf(std::min(top, bottom), screenHeight);
  const int32_t r1 = ScreenLineOf(std::max(top, bottom), screenHeight);
  region.left = c0;
  region.top = r0;
  region.width = c1 - c0 + 1;
  region.height = r1 - r0 + 1;
  return region;
}

bool TakeScreenImage(Platform& platform, ScreenImage& image,
                     uint32_t rasterOperation) {
  ScreenRegion whole;
  whole.width = platform.ScreenWidth();
  whole.height = platform.ScreenHeight();
  return CopyRegion(platform, image, rasterOperation, whole);
}

bool TakeScreenRegion(Platform& platform, ScreenImage& image,
                      uint32_t rasterOperation, int32_t left, int32_t top,
                      int32_t right, int32_t bottom) {
  const ScreenRegion region = RegionOfWalk(
      platform.ScreenWidth(), platform.ScreenHeight(), left, top, right, bottom);
  return CopyRegion(platform, image, rasterOperation, region);
}

}  // namespace vesk
