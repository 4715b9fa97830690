// The multi-point methods on the whole display snapshot, the reference that
// the methods (which search a compact grid of it) are compared with: one
// display copy of the whole clamped rectangle, black off the display as the
// platform makes it, searched pixel by pixel with the plain searches.
#pragma once

#include <cstdint>
#include <string>

#include "capture/display_snapshot.h"
#include "capture/platform.h"
#include "capture/point_text.h"
#include "snapshot/feature_string.h"
#include "snapshot/multi_color.h"
#include "snapshot/pixel_kernels.h"
#include "snapshot/shape.h"

namespace vesk::test {

// ClampToScreen, then one copy of the whole rectangle with SRCCOPY; no pixels
// when it cannot be had.
inline PixelImage WholeDisplaySnapshot(Platform& platform, int32_t left, int32_t top,
                                       int32_t right, int32_t bottom) {
  ClampToScreen(platform, left, top, right, bottom);
  return CaptureDisplayRect(platform, left, top, right, bottom, kSrcCopy);
}

// The screen position of index p of the whole snapshot, "-1|-1" for p < 0.
inline std::string FormatWholeIndex(const PixelImage& whole, int64_t p) {
  if (p < 0) return FormatPoint(-1, -1);
  return FormatPoint(static_cast<int32_t>(whole.originX + p % whole.width),
                     static_cast<int32_t>(whole.originY + p / whole.width));
}

inline int32_t WholeCountColor(Platform& platform, int32_t l, int32_t t, int32_t r, int32_t b,
                               const std::string& strColor, float similar) {
  const PixelImage whole = WholeDisplaySnapshot(platform, l, t, r, b);
  if (!whole.holds()) return -1;
  const uint32_t color = ReadColorWord(strColor.c_str());
  const int64_t count = CountSimilarPlain(whole.pixels.get(), static_cast<size_t>(whole.count()),
                                          color, ToleranceFromSimilar(similar));
  return count > 0 ? static_cast<int32_t>(count) : -1;
}

inline std::string WholeFindMultiColorEx(Platform& platform, int32_t l, int32_t t, int32_t r,
                                         int32_t b, const std::string& strColor,
                                         const std::string& cmpColor, float similar,
                                         int32_t iType) {
  const PixelImage whole = WholeDisplaySnapshot(platform, l, t, r, b);
  if (!whole.holds()) return FormatPoint(-1, -1);
  const FeatureValues features = ParseFeatureString(cmpColor.c_str());
  if (!features.ok) return FormatPoint(-1, -1);
  const uint32_t first = ReadColorWord(strColor.c_str());
  return FormatWholeIndex(
      whole, FindMultiColorIndexPlain(whole.pixels.get(), static_cast<int32_t>(whole.count()),
                                      whole.width, first, features.values.get(), features.count,
                                      ToleranceFromSimilar(similar), iType));
}

inline std::string WholeFindShape(Platform& platform, int32_t l, int32_t t, int32_t r, int32_t b,
                                  const std::string& cmpColor, float similar) {
  const PixelImage whole = WholeDisplaySnapshot(platform, l, t, r, b);
  if (!whole.holds()) return FormatPoint(-1, -1);
  const FeatureValues features = ParseFeatureString(cmpColor.c_str());
  if (!features.ok) return FormatPoint(-1, -1);
  return FormatWholeIndex(
      whole, FindShapeIndexPlain(whole.pixels.get(), static_cast<int32_t>(whole.count()),
                                 whole.width, features.values.get(), features.count,
                                 ToleranceFromSimilar(similar)));
}

}  // namespace vesk::test
