#include "snapshot/shape.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "capture/display_snapshot.h"
#include "capture/point_text.h"
#include "snapshot/bit_rows.h"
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

namespace {

// Patterns of this many groups or more are searched on bands of rows of
// bits where a band holds few colors.
constexpr size_t kBandGroups = 16;
constexpr size_t kMostBandColors = 8;

// The colors of the pixels of rows [r0, r1), or false when there are more
// than kMostBandColors.
bool BandColors(const uint32_t* pixels, int32_t pixelCount, int32_t width, int64_t r0,
                int64_t r1, std::vector<uint32_t>& colors) {
  colors.clear();
  const int64_t end = std::min<int64_t>(r1 * width, pixelCount);
  for (int64_t p = r0 * width; p < end;) {
    const uint32_t c = pixels[p] & 0x00FFFFFFu;
    if (std::find(colors.begin(), colors.end(), c) == colors.end()) {
      if (colors.size() == kMostBandColors) return false;
      colors.push_back(c);
    }
    p += static_cast<int64_t>(SameColorRun(pixels + p, static_cast<size_t>(end - p), c));
  }
  return true;
}

// The search on the band [r0, r1) with rows of bits (BandBits), given the
// colors of its pixels: the candidates of each color apart, for which a
// same-group asks for a point within the tolerance of that color on every
// channel and a different-group for one that is not. The first match, or -1.
int64_t BandOfFewColors(BandBits& bits, std::vector<OffsetTest>& tests,
                        const std::vector<uint32_t>& colors, const int32_t* values,
                        size_t groups, int32_t tolerance, int64_t r0, int64_t r1) {
  int64_t found = -1;
  for (const uint32_t c : colors) {
    // The candidate is of that color, and each group asks by it.
    tests.resize(groups + 1);
    tests[0] = OffsetTest{0, 0, c, 0, false, true};
    for (size_t g = 0; g < groups; ++g) {
      const int32_t* group = values + 3 * g;
      tests[g + 1] = OffsetTest{group[0], group[1], c, tolerance, group[2] != 1, true};
    }
    if (!bits.Keep(r0, r1, tests)) continue;
    const int64_t first = bits.First(true);
    if (found < 0 || first < found) found = first;
  }
  return found;
}

// The scan over the rows [r0, r1): the first match, or -1; kOverBudget once
// more than `budget` groups were tested (never with a budget below 0).
int64_t ScanRows(const ShapeRows& scan, int64_t r0, int64_t r1, int64_t budget) {
  int64_t work = 0;
  for (int64_t row = r0; row < r1; ++row) {
    const int64_t found = scan.FirstInRow(row, work, budget);
    if (found != -1) return found;  // a match, or kOverBudget
    if (budget >= 0 && work > budget) return kOverBudget;
  }
  return -1;
}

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
  const ShapeRows scan(pixels, pixelCount, width, values, groups, tolerance);
  const int64_t rows = (static_cast<int64_t>(pixelCount) + width - 1) / width;
  if (groups < kBandGroups) return ScanRows(scan, 0, rows, -1);
  // Bands of at least the rows the groups' points span. A band of few
  // colors is scanned until its group tests cost more than its bits would
  // (a group test of eight candidates there about as much as the bits of 64
  // pixels of one color here, or 16 words of ANDs), then searched with them.
  int64_t low = 0, high = 0;
  for (size_t g = 0; g < groups; ++g) {
    low = std::min<int64_t>(low, values[3 * g + 1]);
    high = std::max<int64_t>(high, values[3 * g + 1]);
  }
  const int64_t band = std::min<int64_t>(std::max<int64_t>(high - low + 1, 16), rows);
  const int64_t words = static_cast<int64_t>(WordsOf(width));
  BandBits bits(pixels, pixelCount, width);
  std::vector<OffsetTest> tests;
  std::vector<uint32_t> colors;
  for (int64_t r0 = 0; r0 < rows; r0 += band) {
    const int64_t r1 = std::min(r0 + band, rows);
    const bool few = BandColors(pixels, pixelCount, width, r0, r1, colors);
    const int64_t budget =
        !few ? -1
             : static_cast<int64_t>(colors.size()) *
                   ((r1 - r0 + high - low) * width / 64 +
                    static_cast<int64_t>(groups) * (r1 - r0) * words / 16);
    int64_t found = ScanRows(scan, r0, r1, budget);
    if (found == kOverBudget) {
      try {
        found = BandOfFewColors(bits, tests, colors, values, groups, tolerance, r0, r1);
      } catch (const std::bad_alloc&) {
        found = ScanRows(scan, r0, r1, -1);  // no room for the bits: the scan answers alike
      }
    }
    if (found >= 0) return found;
  }
  return -1;
}

PatternSearch PatternSearchOf(const FindShapeCall& call) {
  PatternSearch search;
  search.shape = true;
  search.features = ParseFeatureString(call.features.c_str());
  search.similarity = call.similarity;
  search.tolerance = ToleranceFromSimilar(call.similarity);
  return search;
}

PatternOutcome RunFindShape(Platform& platform, const FindShapeCall& call, const Ask& ask) {
  const PatternSearch search = PatternSearchOf(call);
  DisplaySnapshot snapshot =
      SnapshotForGroups(platform, call.left, call.top, call.right, call.bottom, search.features);
  return SearchPattern(snapshot, search, ask);
}

}  // namespace vesk
