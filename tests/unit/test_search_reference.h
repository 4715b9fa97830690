// The searches as plain point-by-point walks, the reference that the
// screen-bounded searches are compared with, and the random screens of the
// comparisons.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "capture/platform.h"
#include "capture/screen_image.h"
#include "color/similarity.h"
#include "point_range.h"
#include "search/find_color.h"
#include "test_image.h"

namespace vesk::test {

// Calls visit(x, y) for every point of (left, top)..(right, bottom) in scan
// order `order`, in 64-bit coordinates (so a walk at the edge of the 32-bit
// range never wraps), until visit returns true; returns whether it did.
// Reversed rectangles and orders outside 0..3 visit nothing.
inline bool WalkPoints(int64_t left, int64_t top, int64_t right, int64_t bottom,
                       int32_t order,
                       const std::function<bool(int64_t, int64_t)>& visit) {
  if (order < 0 || order > 3 || right < left || bottom < top) return false;
  const bool leftToRight = order == 0 || order == 1;
  const bool topDown = order == 0 || order == 2;
  for (int64_t i = 0; i <= bottom - top; ++i) {
    const int64_t y = topDown ? top + i : bottom - i;
    for (int64_t j = 0; j <= right - left; ++j) {
      const int64_t x = leftToRight ? left + j : right - j;
      if (visit(x, y)) return true;
    }
  }
  return false;
}

inline const uint8_t* Read(const PixelImage& image, int64_t x, int64_t y) {
  return PixelAt(image, static_cast<int32_t>(x), static_cast<int32_t>(y));
}

inline FoundPoint Found(int64_t x, int64_t y) {
  FoundPoint p;
  p.found = true;
  p.x = static_cast<int32_t>(x);
  p.y = static_cast<int32_t>(y);
  return p;
}

// FindColor's walk, point by point.
inline FoundPoint WalkFindColor(const PixelImage& image, int32_t left,
                                int32_t top, int32_t right, int32_t bottom,
                                const ColorTarget& target, int32_t order,
                                float threshold) {
  FoundPoint result;
  WalkPoints(left, top, right, bottom, order, [&](int64_t x, int64_t y) {
    if (!IsColorSimilar(target.bytes, Read(image, x, y), threshold)) return false;
    result = Found(x, y);
    return true;
  });
  return result;
}

// The same walk through a PointRange, for rectangles whose rows do not span
// the whole 32-bit range.
inline FoundPoint RangeFindColor(const PixelImage& image, int32_t left,
                                 int32_t top, int32_t right, int32_t bottom,
                                 const ColorTarget& target, int32_t order,
                                 float threshold) {
  PointRange range;
  range.Set(left, top, right, bottom, order);
  for (CPointBase* p = range.Begin(); p != nullptr && *p != *range.End();
       p->Next()) {
    if (IsColorSimilar(target.bytes, PixelAt(image, p->GetX(), p->GetY()),
                       threshold))
      return Found(p->GetX(), p->GetY());
  }
  return FoundPoint();
}

// FindColorBlock's walk: anchors (left, top)..(right - width + 1, bottom -
// height + 1); at each the four corners, then every offset in order 0.
inline FoundPoint WalkFindColorBlock(const PixelImage& image, int32_t left,
                                     int32_t top, int32_t right, int32_t bottom,
                                     const ColorTarget& target, int32_t width,
                                     int32_t height, int32_t order,
                                     float threshold) {
  if (width < 1 || height < 1) return FoundPoint();
  PointRange offsets;
  offsets.SetFromPoint(0, 0, width, height);
  const auto ok = [&](int64_t x, int64_t y) {
    return IsColorSimilar(target.bytes, Read(image, x, y), threshold);
  };
  FoundPoint result;
  WalkPoints(left, top, static_cast<int64_t>(right) - width + 1,
             static_cast<int64_t>(bottom) - height + 1, order,
             [&](int64_t x, int64_t y) {
               const int64_t x2 = x + width - 1, y2 = y + height - 1;
               if (!ok(x, y) || !ok(x, y2) || !ok(x2, y) || !ok(x2, y2))
                 return false;
               for (CPointBase* p = offsets.Begin();
                    p != nullptr && *p != *offsets.End(); p->Next()) {
                 if (!ok(x + p->GetX(), y + p->GetY())) return false;
               }
               result = Found(x, y);
               return true;
             });
  return result;
}

// IsDisplayDead's comparison of two images over the walk of the rectangle.
inline bool WalkUnchanged(const PixelImage& a, const PixelImage& b,
                          int32_t left, int32_t top, int32_t right,
                          int32_t bottom) {
  const bool differs =
      WalkPoints(left, top, right, bottom, 0, [&](int64_t x, int64_t y) {
        return !IsColorSimilar(Read(a, x, y), Read(b, x, y), 1.0f);
      });
  return !differs;
}

inline PixelImage CopyOf(const PixelImage& image) {
  PixelImage copy;
  copy.originX = image.originX;
  copy.originY = image.originY;
  const size_t count = static_cast<size_t>(image.count());
  copy.Hold(image.width, image.height, PixelWords(new uint32_t[count]));
  std::memcpy(copy.pixels.get(), image.pixels.get(), count * 4);
  return copy;
}

// A small screen of a few colors, so that matches are frequent, with noise
// in the fourth bytes.
inline PixelImage RandomScreen(std::mt19937& rng) {
  const int32_t w = 1 + static_cast<int32_t>(rng() % 8);
  const int32_t h = 1 + static_cast<int32_t>(rng() % 8);
  TestImage image(w, h);
  const uint32_t palette[] = {Bgr(0, 0, 0), Bgr(0, 0, 255), Bgr(0, 0, 250), Bgr(9, 200, 7)};
  for (uint32_t& p : image.pixels) p = palette[rng() % 4];
  return image.Image(&rng);
}

inline int32_t RandomEdge(std::mt19937& rng, int32_t lo, int32_t hi) {
  return lo + static_cast<int32_t>(rng() % static_cast<uint32_t>(hi - lo + 1));
}

}  // namespace vesk::test
