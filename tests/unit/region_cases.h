// Random screens and rectangles for the comparisons of region captures with
// whole-screen images: small screens of a few colors, and rectangle edges
// around every edge of the screen, far off it and at the 32-bit limits.
#pragma once

#include <climits>
#include <cstdint>
#include <random>

#include "capture/screen_image.h"
#include "fake_platform.h"

namespace vesk::test {

inline const uint32_t kRegionPalette[] = {Bgr(0, 0, 0), Bgr(255, 0, 0),
                                          Bgr(250, 0, 0), Bgr(7, 200, 9)};

// A frame of width x height pixels of the palette.
inline ImageScreen RandomFrame(std::mt19937& rng, int32_t width, int32_t height) {
  TestImage frame(width, height);
  for (uint32_t& p : frame.pixels) p = kRegionPalette[rng() % 4];
  return frame.Screen();
}

// One edge of a rectangle on a screen `size` lines long.
inline int32_t RandomEdgeAround(std::mt19937& rng, int32_t size) {
  switch (rng() % 8) {
    case 0: {
      const int32_t limits[] = {INT32_MIN, INT32_MIN + 1, INT32_MAX,
                                INT32_MAX - 1, -1, 0, size - 1, size, size + 1};
      return limits[rng() % 9];
    }
    case 1:
      return static_cast<int32_t>(rng());  // anywhere in 32 bits
    case 2:
      return -2 * size + static_cast<int32_t>(rng() % static_cast<uint32_t>(5 * size));
    default:
      return -3 + static_cast<int32_t>(rng() % static_cast<uint32_t>(size + 7));
  }
}

struct Rect {
  int32_t left, top, right, bottom;
};

inline Rect RandomRect(std::mt19937& rng, int32_t width, int32_t height) {
  return {RandomEdgeAround(rng, width), RandomEdgeAround(rng, height),
          RandomEdgeAround(rng, width), RandomEdgeAround(rng, height)};
}

// The whole screen of the platform's current frame, as the reference reads it.
inline PixelImage WholeOf(ImageScreen& frame) {
  PixelImage image;
  frame.CopyScreenRect(0, 0, frame.ScreenWidth(), frame.ScreenHeight(),
                       kSrcCopyCaptureBlt, image);
  return image;
}

// Every screen copy the platform was asked for lay on its screen and was no
// larger than RegionOfWalk of the rectangle.
inline ::testing::AssertionResult CopiesWithinRegion(const FakePlatform& platform,
                                                     int32_t screenWidth,
                                                     int32_t screenHeight,
                                                     const Rect& r) {
  const ScreenRegion region =
      RegionOfWalk(screenWidth, screenHeight, r.left, r.top, r.right, r.bottom);
  for (const FakePlatform::Rect& c : platform.screenRects) {
    if (c.left != region.left || c.top != region.top ||
        c.width != region.width || c.height != region.height) {
      return ::testing::AssertionFailure()
             << "copied " << c.left << "," << c.top << " " << c.width << "x"
             << c.height << ", the walk reads " << region.left << ","
             << region.top << " " << region.width << "x" << region.height;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace vesk::test
