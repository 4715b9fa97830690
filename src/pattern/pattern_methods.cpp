#include "pattern/pattern_methods.h"

#include <algorithm>
#include <cstdlib>

#include "capture/display_snapshot.h"
#include "capture/point_text.h"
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

// The display snapshot of the rectangle with room for every offset point of
// the groups.
DisplaySnapshot SnapshotForGroups(Platform& platform, int32_t iLeft, int32_t iTop,
                                  int32_t iRight, int32_t iBottom,
                                  const FeatureValues& features) {
  int32_t marginX = 0, marginY = 0;
  MarginsOf(features, marginX, marginY);
  return TakeDisplaySnapshot(platform, iLeft, iTop, iRight, iBottom, marginX, marginY);
}

}  // namespace

// Each method takes a display snapshot of the rectangle: for a rectangle
// that ClampToScreen's swap sends far off the screen it holds the
// on-display part and a few black lines in place of the black bulk, and the
// answer is the one a copy of the whole rectangle gives.

int32_t CountColor(Platform& platform, int32_t iLeft, int32_t iTop,
                   int32_t iRight, int32_t iBottom, const std::string& strColor,
                   float similar) {
  DisplaySnapshot snapshot = TakeDisplaySnapshot(platform, iLeft, iTop, iRight, iBottom, 0, 0);
  if (!snapshot.grid.holds()) return -1;
  const uint32_t color = PixelWordOf(
      ChannelsOf(static_cast<uint32_t>(ReadHexColor(strColor.c_str()))));
  const int32_t tolerance = ToleranceFromSimilar(similar);
  // The on-display part counted pixel by pixel, every other pixel of the
  // rectangle black.
  int64_t count = 0;
  for (int32_t r = 0; r < snapshot.displayHeight; ++r) {
    count += CountSimilar(snapshot.grid.Row(snapshot.displayTop + r) + snapshot.displayLeft,
                          static_cast<size_t>(snapshot.displayWidth), color, tolerance);
  }
  const int64_t black = snapshot.rectCount() -
                        static_cast<int64_t>(snapshot.displayWidth) * snapshot.displayHeight;
  if (black > 0 && ColorDistance(0, color) <= tolerance) count += black;
  snapshot.grid.pixels.reset();
  // At most the rectangle's pixel count, a 32-bit count.
  return count > 0 ? static_cast<int32_t>(count) : -1;
}

std::string FindMultiColorEx(Platform& platform, int32_t iLeft, int32_t iTop,
                             int32_t iRight, int32_t iBottom,
                             const std::string& strColor,
                             const std::string& cmpColor, float similar,
                             int32_t iType) {
  FeatureValues features = ParseFeatureString(cmpColor.c_str());
  DisplaySnapshot snapshot = SnapshotForGroups(platform, iLeft, iTop, iRight, iBottom, features);
  int64_t found = -1;
  if (snapshot.grid.holds() && features.ok) {
    const uint32_t firstColor = PixelWordOf(
        ChannelsOf(static_cast<uint32_t>(ReadHexColor(strColor.c_str()))));
    found = FindMultiColorIndex(snapshot.grid.pixels.get(),
                                static_cast<int32_t>(snapshot.grid.count()), snapshot.grid.width,
                                firstColor, features.values.get(), features.count,
                                ToleranceFromSimilar(similar), iType);
  }
  snapshot.grid.pixels.reset();
  features = FeatureValues();
  return FormatSnapshotIndex(snapshot, found, iType == kScanBackward);
}

std::string FindShape(Platform& platform, int32_t iLeft, int32_t iTop,
                      int32_t iRight, int32_t iBottom,
                      const std::string& cmpColor, float similar) {
  FeatureValues features = ParseFeatureString(cmpColor.c_str());
  DisplaySnapshot snapshot = SnapshotForGroups(platform, iLeft, iTop, iRight, iBottom, features);
  int64_t found = -1;
  if (snapshot.grid.holds() && features.ok) {
    found = FindShapeIndex(snapshot.grid.pixels.get(), static_cast<int32_t>(snapshot.grid.count()),
                           snapshot.grid.width, features.values.get(), features.count,
                           ToleranceFromSimilar(similar));
  }
  snapshot.grid.pixels.reset();
  features = FeatureValues();
  return FormatSnapshotIndex(snapshot, found, false);
}

}  // namespace vesk
