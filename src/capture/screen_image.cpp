/*
 * Copies the whole primary screen, or just the lines a walk over a rectangle reads, from the
 * platform. Both ways end in CopyRegion, which answers an image without pixels on failure and
 * otherwise records where on the screen the copy begins.
 */
#include "capture/screen_image.h"

#include <algorithm>

namespace vesk {

namespace {

// Copies the screen rectangle and checks that the platform handed back what
// was asked for: that size, and offsets PixelAt can take in 32 bits.
PixelImage CopyRegion(Platform& platform, const ScreenRegion& region) {
  if (region.width < 1 || region.height < 1) return PixelImage();
  PixelImage image;
  const bool copied = platform.CopyScreenRect(region.left, region.top, region.width,
                                              region.height, kSrcCopyCaptureBlt, image);
  if (!copied || !image.holds() || image.width != region.width ||
      image.height != region.height || image.count() > UINT32_MAX / 4) {
    return PixelImage();
  }
  // PixelAt subtracts this origin from walked screen coordinates, so it must be the region's
  // position.
  image.originX = region.left;
  image.originY = region.top;
  return image;
}

}  // namespace

ScreenRegion RegionOfWalk(int32_t screenWidth, int32_t screenHeight,
                          int32_t left, int32_t top, int32_t right,
                          int32_t bottom) {
  ScreenRegion region;
  // The empty region makes CopyRegion answer no pixels without calling the platform.
  if (screenWidth < 1 || screenHeight < 1) return region;
  // Sorted first, then clamped: on a screen 1920 wide, left 2000 and right -5 give columns 0 to
  // 1919.
  const int32_t c0 = ScreenLineOf(std::min(left, right), screenWidth);
  const int32_t c1 = ScreenLineOf(std::max(left, right), screenWidth);
  const int32_t r0 = ScreenLineOf(std::min(top, bottom), screenHeight);
  const int32_t r1 = ScreenLineOf(std::max(top, bottom), screenHeight);
  region.left = c0;
  region.top = r0;
  // Both ends are inclusive, so columns 2000 to 2100 there, both clamped to 1919, still give width
  // 1.
  region.width = c1 - c0 + 1;
  region.height = r1 - r0 + 1;
  return region;
}

PixelImage TakeScreenImage(Platform& platform) {
  ScreenRegion whole;
  whole.width = platform.ScreenWidth();
  whole.height = platform.ScreenHeight();
  return CopyRegion(platform, whole);
}

PixelImage TakeScreenRegion(Platform& platform, int32_t left, int32_t top,
                            int32_t right, int32_t bottom) {
  return CopyRegion(platform, RegionOfWalk(platform.ScreenWidth(), platform.ScreenHeight(),
                                           left, top, right, bottom));
}

}  // namespace vesk
