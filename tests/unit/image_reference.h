// The plain image search that FindImage and FindImageAll are compared with:
// the whole screen, the rectangle clamped onto it, every top-left point of
// the walk (the reference walk of the scan orders), every pixel of the
// picture looked at again, each channel compared. Kept with the tests; the
// methods do not use it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "color/tolerance.h"
#include "point_range.h"
#include "test_image.h"

namespace vesk::test {

// A picture as the tests write it: pixel words with the opacity in byte 3.
struct TestPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t x, int32_t y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

struct PlainPlace {
  int32_t x, y;
  bool operator==(const PlainPlace& o) const { return x == o.x && y == o.y; }
};

// Whether the picture pixel (x, y) is compared: fully opaque, and not of the
// ignored color.
inline bool ComparedPlain(const TestPicture& p, int32_t x, int32_t y, bool ignores, uint32_t ignored) {
  const uint32_t v = p.At(x, y);
  return (v >> 24) == 255 && !(ignores && (v & 0xFFFFFFu) == ignored);
}

inline bool WithinPlain(uint32_t a, uint32_t b, int32_t tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t d = static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF);
    if (d > tolerance || -d > tolerance) return false;
  }
  return true;
}

// The matching top-left points in the walk of nDirect % 4 (none for a
// negative remainder), at most `most`.
inline std::vector<PlainPlace> FindImagePlain(const TestImage& screen, const TestPicture& picture,
                                              bool ignores, uint32_t ignored, int32_t left,
                                              int32_t top, int32_t right, int32_t bottom,
                                              float similarity, int32_t direct, size_t most) {
  std::vector<PlainPlace> found;
  const int32_t order = direct % 4;
  if (order < 0 || right < left || bottom < top) return found;
  bool anyCompared = false;
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x) anyCompared |= ComparedPlain(picture, x, y, ignores, ignored);
  if (!anyCompared) return found;
  const int64_t cl = std::max<int64_t>(left, 0), ct = std::max<int64_t>(top, 0);
  const int64_t cr = std::min<int64_t>(right, screen.width - 1);
  const int64_t cb = std::min<int64_t>(bottom, screen.height - 1);
  if (cr - cl + 1 < picture.width || cb - ct + 1 < picture.height) return found;
  const int32_t tolerance = ToleranceFromSimilar(similarity);
  PointRange range;
  range.Set(static_cast<int32_t>(cl), static_cast<int32_t>(ct),
            static_cast<int32_t>(cr - picture.width + 1), static_cast<int32_t>(cb - picture.height + 1),
            order);
  if (range.Empty()) return found;
  for (CPointBase* p = range.Begin(); *p != *range.End() && found.size() < most; p->Next()) {
    bool all = true;
    for (int32_t y = 0; y < picture.height && all; ++y) {
      for (int32_t x = 0; x < picture.width && all; ++x) {
        if (!ComparedPlain(picture, x, y, ignores, ignored)) continue;
        all = WithinPlain(screen.At(p->GetX() + x, p->GetY() + y), picture.At(x, y), tolerance);
      }
    }
    if (all) found.push_back(PlainPlace{p->GetX(), p->GetY()});
  }
  return found;
}

// The compared pixels beyond the tolerance at the top-left point (x, y).
inline int64_t MissesPlain(const TestImage& screen, const TestPicture& picture, bool ignores,
                           uint32_t ignored, int32_t x0, int32_t y0, int32_t tolerance) {
  int64_t misses = 0;
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x)
      if (ComparedPlain(picture, x, y, ignores, ignored) &&
          !WithinPlain(screen.At(x0 + x, y0 + y), picture.At(x, y), tolerance))
        ++misses;
  return misses;
}

}  // namespace vesk::test
