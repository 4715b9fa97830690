#include "snapshot/shape.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "capture/display_snapshot.h"
#include "capture/point_text.h"
#include "snapshot/feature_string.h"
#include "snapshot/group_order.h"
#include "snapshot/group_test.h"
#include "snapshot/pixel_kernels.h"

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

namespace {

// Every group, in list order up to the first that fails, for candidate p at
// (column, row).
inline bool ShapeHolds(const uint32_t* pixels, int32_t pixelCount, int32_t width,
                       int64_t p, int64_t column, int64_t row,
                       const int32_t* values, size_t groups, int32_t tolerance) {
  for (size_t g = 0; g < groups; ++g) {
    const int32_t* group = values + 3 * g;
    const int64_t q = OffsetIndexAt(p, column, row, group[0], group[1], width,
                                    pixelCount);
    if (q < 0 || ChannelsWithin(pixels[q], pixels[p], tolerance) != (group[2] == 1)) {
      return false;
    }
  }
  return true;
}

#if defined(VESK_SSE2)
// Of the eight candidates at `at` (one row, `row`, from column `column`) in
// the pair mask `pairs` (bits 2i and 2i + 1 for pixel i), those for which
// every group holds. A group whose eight offset points all lie inside is tested on the
// eight at once, any other candidate by candidate; each candidate's answer is
// ShapeHolds's, for no test has a side effect on another.
unsigned ShapeHolds8(const uint32_t* pixels, int32_t pixelCount, int32_t width,
                     int64_t at, int64_t column, int64_t row,
                     const int32_t* values, size_t groups, int32_t tolerance,
                     unsigned pairs) {
  for (size_t g = 0; g < groups && pairs != 0; ++g) {
    const int32_t* group = values + 3 * g;
    const int64_t c0 = column + group[0];
    const int64_t q0 = at + static_cast<int64_t>(group[1]) * width + group[0];
    if (c0 >= 0 && c0 + 7 < width && row + group[1] >= 0 && q0 >= 0 &&
        q0 + 7 < pixelCount) {
      const unsigned same = SamePairs(pixels + q0, pixels + at, tolerance);
      pairs &= group[2] == 1 ? same : ~same & 0xFFFFu;
      continue;
    }
    for (unsigned rest = pairs; rest != 0;) {
      const int k = FirstPair(rest);
      rest &= ~(3u << (2 * k));
      const int64_t q = OffsetIndexAt(at + k, column + k, row, group[0], group[1],
                                      width, pixelCount);
      if (q < 0 ||
          ChannelsWithin(pixels[q], pixels[at + k], tolerance) != (group[2] == 1)) {
        pairs &= ~(3u << (2 * k));
      }
    }
  }
  return pairs;
}
#endif

}  // namespace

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
  const int64_t rows = (static_cast<int64_t>(pixelCount) + width - 1) / width;
#if defined(VESK_SSE2)
  // The first group (the one that holds least often) is tried first, on
  // sixteen candidates at a time and only over the candidates of a row whose
  // point of that group lies inside (no other can match): a same-group with
  // a filter that lets every candidate holding it pass (and a few more), a
  // different-group with the exact test. The candidates that pass are
  // tested on all the groups eight at a time.
  const int32_t dx = values[0], dy = values[1];
  const bool same = values[2] == 1;
  const bool filter = same && tolerance >= 0 && tolerance <= 127;
  const int64_t offset = static_cast<int64_t>(dy) * width + dx;
  const SameFilter16 sameFilter(filter ? tolerance : 0);
  const SameTest16 sameTest(tolerance);
  const int64_t columnLo = dx < 0 ? -static_cast<int64_t>(dx) : 0;
  const int64_t columnHi = dx > 0 ? static_cast<int64_t>(width) - dx : width;
  const int64_t last = static_cast<int64_t>(pixelCount) - offset;  // p + offset < pixelCount
#endif
  for (int64_t row = 0; row < rows; ++row) {
    const int64_t rowStart = row * width;
    const int64_t rowEnd = rowStart + width < pixelCount ? rowStart + width : pixelCount;
#if defined(VESK_SSE2)
    if (row + dy < 0) continue;
    int64_t p = rowStart + columnLo;
    const int64_t end = std::min(std::min(rowEnd, rowStart + columnHi), last);
    for (; p + 16 <= end; p += 16) {
      const unsigned bits = filter ? sameFilter.Bits(pixels + p + offset, pixels + p)
                            : same ? sameTest.Bits(pixels + p + offset, pixels + p)
                                   : ~sameTest.Bits(pixels + p + offset, pixels + p) & 0xFFFFu;
      if (__builtin_expect(bits == 0, 1)) continue;
      for (int half = 0; half < 2; ++half) {
        const int64_t at = p + 8 * half;
        unsigned pairs = PairsOfBits8(bits >> (8 * half));
        if (pairs != 0) {
          pairs = ShapeHolds8(pixels, pixelCount, width, at, at - rowStart, row, values, groups,
                              tolerance, pairs);
        }
        if (pairs != 0) return at + FirstPair(pairs);
      }
    }
    // The last few of the candidates that the first group leaves.
#else
    int64_t p = rowStart;
    const int64_t end = rowEnd;
#endif
    for (; p < end; ++p) {
      if (ShapeHolds(pixels, pixelCount, width, p, p - rowStart, row, values, groups,
                     tolerance)) {
        return p;
      }
    }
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
