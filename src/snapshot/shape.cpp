#include "snapshot/shape.h"

#include <utility>
#include <vector>

#include "capture/display_snapshot.h"
#include "capture/point_text.h"
#include "snapshot/feature_string.h"
#include "snapshot/group_order.h"
#include "snapshot/group_test.h"
#include "snapshot/pattern_kernels.h"

namespace vesk {

int64_t FindShapeIndexPlain(const uint32_t* pixels, int32_t pixelCount,
                            int32_t width, const int32_t* values, size_t count,
                            int32_t tolerance) {
  if (pixels == nullptr || pixelCount <= 0 || width <= 0) return -1;
  const size_t groups = count / 3;
  for (int64_t p = 0; p < pixelCount; ++p) {
    bool all = true;
    for (size_t g = 0; g < groups && all; ++g) {
      const int32_t* group = values + 3 * g;
      const int64_t q = OffsetIndex(p, group[0], group[1], width, pixelCount);
      all = q >= 0 && ChannelsWithin(pixels[q], pixels[p], tolerance) == (group[2] == 1);
    }
    if (all) return p;
  }
  return -1;
}

int64_t FindShapeIndex(const uint32_t* pixels, int32_t pixelCount, int32_t width,
                       const int32_t* values, size_t count, int32_t tolerance) {
  if (pixels == nullptr || pixelCount <= 0 || width <= 0) return -1;
  size_t groups = count / 3;
  if (groups == 0) return 0;  // no group: the first pixel matches
  // Each distinct group once, the rarest first (group_order.h).
  std::vector<int32_t> ordered;
  if (groups > 1) {
    ordered = OrderShapeGroups(pixels, pixelCount, width, values, groups, tolerance);
    values = ordered.data();
    groups = ordered.size() / 3;
  }
  const ShapeRows scan(pixels, pixelCount, width, values, groups, tolerance);
  const int64_t rows = (static_cast<int64_t>(pixelCount) + width - 1) / width;
  for (int64_t row = 0; row < rows; ++row) {
    const int64_t p = scan.FirstInRow(row);
    if (p >= 0) return p;
  }
  return -1;
}

std::string FindShape(Platform& platform, int32_t iLeft, int32_t iTop,
                      int32_t iRight, int32_t iBottom,
                      const std::string& cmpColor, float similar) {
  FeatureValues features = ParseFeatureString(cmpColor.c_str());
  DisplaySnapshot snapshot = SnapshotForGroups(platform, iLeft, iTop, iRight, iBottom, features);
  int64_t found = -1;
  if (snapshot.grid.holds() && features.ok) {
    found = FindShapeIndex(snapshot.grid.pixels.get(), snapshot.gridCount(), snapshot.grid.width,
                           features.values.get(), features.count,
                           ToleranceFromSimilar(similar));
  }
  snapshot.grid.pixels.reset();
  features = FeatureValues();
  return FormatSnapshotIndex(snapshot, found, false);
}

}  // namespace vesk
