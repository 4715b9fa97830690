#include "pattern/pattern_methods.h"

#include <algorithm>
#include <cstdlib>

#include "capture/display_snapshot.h"
#include "capture/point_text.h"
#include "pattern/count_color.h"
#include "pattern/feature_string.h"
#include "pattern/multi_color.h"
#include "pattern/pixel_kernels.h"
#include "pattern/shape.h"

namespace vesk {

namespace {

// How far the offset points of the groups reach, column- and row-wise.
void MarginsOf(const FeatureValues& features, int32_t& marginX, int32_t& marginY) {
  int64_t mx = 0, my = 0;
  for (size_t g = 0; g < features.groupCount(); ++g) {
    mx = std::max<int64_t>(mx, std::llabs(features.values[3 * g]));
    my = std::max<int64_t>(my, std::llabs(features.values[3 * g + 1]));
  }
  marginX = static_cast<int32_t>(std::min<int64_t>(mx, INT32_MAX));
  marginY = static_cast<int32_t>(std::min<int64_t>(my, INT32_MAX));
}

// The compact snapshot of the rectangle with room for every offset point of
// the groups.
CompactSnapshot SnapshotForGroups(Platform& platform, int32_t iLeft, int32_t iTop,
                                  int32_t iRight, int32_t iBottom,
                                  const FeatureValues& features) {
  int32_t marginX = 0, marginY = 0;
  MarginsOf(features, marginX, marginY);
  return TakeCompactSnapshot(platform, iLeft, iTop, iRight, iBottom, marginX, marginY);
}

// The screen position that compact index p stands for: of the full lines
// its column and row stand for, the first ones when the search ran forward,
// the last ones when it ran backward; "-1|-1" for p < 0.
std::string FormatCompactIndex(const CompactSnapshot& compact, int64_t p,
                               bool backward) {
  if (p < 0 || compact.width <= 0) return FormatPoint(-1, -1);
  const size_t c = static_cast<size_t>(p % compact.width);
  const size_t r = static_cast<size_t>(p / compact.width);
  const int64_t dx = backward ? compact.columns.last[c] : compact.columns.first[c];
  const int64_t dy = backward ? compact.rows.last[r] : compact.rows.first[r];
  return FormatPoint(static_cast<int32_t>(compact.full.left + dx),
                     static_cast<int32_t>(compact.full.top + dy));
}

}  // namespace

// Each method takes a compact snapshot of the rectangle: for a rectangle
// that ClampToScreen's swap sends far off the screen it holds the
// on-display part and a few black lines in place of the black bulk, and the
// answer is the one the full snapshot gives.

int32_t CountColor(Platform& platform, int32_t iLeft, int32_t iTop,
                   int32_t iRight, int32_t iBottom, const std::string& strColor,
                   float similar) {
  CompactSnapshot compact = TakeCompactSnapshot(platform, iLeft, iTop, iRight, iBottom, 0, 0);
  if (!compact.pixels) return -1;
  const uint32_t color = PixelWordOf(
      ChannelsOf(static_cast<uint32_t>(ReadHexColor(strColor.c_str()))));
  const int32_t tolerance = ToleranceFromSimilar(similar);
  // The on-display part counted pixel by pixel, every other pixel of the
  // full snapshot black.
  int64_t count = 0;
  for (int32_t r = 0; r < compact.displayHeight; ++r) {
    count += CountSimilar(compact.pixels.get() +
                              static_cast<size_t>(compact.displayTop + r) * compact.width +
                              compact.displayLeft,
                          static_cast<size_t>(compact.displayWidth), color, tolerance);
  }
  const int64_t black = static_cast<int64_t>(compact.full.pixelCount) -
                        static_cast<int64_t>(compact.displayWidth) * compact.displayHeight;
  if (black > 0 && ColorDistance(0, color) <= tolerance) count += black;
  compact.pixels.reset();
  // At most the full snapshot's pixel count, a 32-bit count.
  return count > 0 ? static_cast<int32_t>(count) : -1;
}

std::string FindMultiColorEx(Platform& platform, int32_t iLeft, int32_t iTop,
                             int32_t iRight, int32_t iBottom,
                             const std::string& strColor,
                             const std::string& cmpColor, float similar,
                             int32_t iType) {
  FeatureValues features = ParseFeatureString(cmpColor.c_str());
  CompactSnapshot compact = SnapshotForGroups(platform, iLeft, iTop, iRight, iBottom, features);
  int64_t found = -1;
  if (compact.pixels && features.ok) {
    const uint32_t firstColor = PixelWordOf(
        ChannelsOf(static_cast<uint32_t>(ReadHexColor(strColor.c_str()))));
    found = FindMultiColorIndex(compact.pixels.get(), compact.pixelCount,
                                compact.width, firstColor, features.values.get(),
                                features.count, ToleranceFromSimilar(similar), iType);
  }
  compact.pixels.reset();
  features = FeatureValues();
  return FormatCompactIndex(compact, found, iType == kScanBackward);
}

std::string FindShape(Platform& platform, int32_t iLeft, int32_t iTop,
                      int32_t iRight, int32_t iBottom,
                      const std::string& cmpColor, float similar) {
  FeatureValues features = ParseFeatureString(cmpColor.c_str());
  CompactSnapshot compact = SnapshotForGroups(platform, iLeft, iTop, iRight, iBottom, features);
  int64_t found = -1;
  if (compact.pixels && features.ok) {
    found = FindShapeIndex(compact.pixels.get(), compact.pixelCount, compact.width,
                           features.values.get(), features.count,
                           ToleranceFromSimilar(similar));
  }
  compact.pixels.reset();
  features = FeatureValues();
  return FormatCompactIndex(compact, found, false);
}

}  // namespace vesk
