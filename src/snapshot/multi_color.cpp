#include "snapshot/multi_color.h"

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

int64_t FindMultiColorIndexPlain(const uint32_t* pixels, int32_t pixelCount,
                                 int32_t width, uint32_t firstColor,
                                 const int32_t* values, size_t count,
                                 int32_t tolerance, int32_t iType) {
  if (pixels == nullptr || pixelCount <= 0 || width <= 0) return -1;
  if (iType != kScanForward && iType != kScanBackward) return -1;
  const size_t groups = count / 3;
  for (int64_t k = 0; k < pixelCount; ++k) {
    const int64_t p = iType == kScanForward ? k : pixelCount - 1 - k;
    if (ColorDistance(pixels[p], firstColor) > tolerance) continue;
    bool all = true;
    for (size_t g = 0; g < groups && all; ++g) {
      const int32_t* group = values + 3 * g;
      const int64_t q = OffsetIndex(p, group[0], group[1], width, pixelCount);
      all = q >= 0 && GroupHolds(pixels[q], group[2], tolerance);
    }
    if (all) return p;
  }
  return -1;
}

namespace {

// The same search on bands of rows with rows of bits (BandBits, bit_rows.h):
// the first color and every group as one test each.
class MaskBands {
 public:
  explicit MaskBands(const MultiColorCall& c) : c_(c), bits_(c.pixels, c.pixelCount, c.width) {
    const int64_t rows = c.rows();
    tests_.push_back(OffsetTest{0, 0, c.firstColor, c.tolerance, false});
    std::vector<int32_t> values;
    for (size_t g = 0; g < c.groups; ++g) {
      const int32_t* group = c.values + 3 * g;
      tests_.push_back(
          OffsetTest{group[0], group[1], GroupColorWord(group[2]), c.tolerance, group[2] < 0});
      if (std::find(values.begin(), values.end(), group[2]) == values.end()) {
        values.push_back(group[2]);
      }
      lowest_ = std::min<int64_t>(lowest_, group[1]);
      highest_ = std::max<int64_t>(highest_, group[1]);
      // A point a whole row or column away from every candidate lies outside.
      const int64_t dx = group[0], dy = group[1];
      if (dx <= -static_cast<int64_t>(c.width) || dx >= c.width || dy <= -rows || dy >= rows) {
        never_ = true;
      }
    }
    values_ = static_cast<int64_t>(values.size());
    bandRows_ = std::min<int64_t>(std::max<int64_t>(highest_ - lowest_ + 1, 16), rows);
  }

  // No candidate can match: some group's point lies outside for all.
  bool never() const { return never_; }
  // The rows of a band: at least the rows the groups' points span.
  int64_t BandRows() const { return bandRows_; }
  // Candidates of the last band that passed the first color.
  int64_t candidates() const { return candidates_; }

  // What a band of `rows` rows costs at most, in groups tested by the scan:
  // a group test of eight candidates there costs about as much as the bits
  // of 64 pixels of one value here, or 16 words of ANDs.
  int64_t Cost(int64_t rows) const {
    return values_ * (rows + highest_ - lowest_) * c_.width / 64 +
           static_cast<int64_t>(c_.groups) * rows * static_cast<int64_t>(WordsOf(c_.width)) / 16;
  }

  // The first match in scan order among the rows [r0, r1), or -1. Throws
  // std::bad_alloc when the bits cannot be had.
  int64_t Search(int64_t r0, int64_t r1, bool forward) {
    candidates_ = 0;
    if (!bits_.Keep(r0, r1, tests_, &candidates_)) return -1;
    return bits_.First(forward);
  }

 private:
  const MultiColorCall& c_;
  BandBits bits_;
  std::vector<OffsetTest> tests_;
  int64_t values_ = 0, lowest_ = 0, highest_ = 0, bandRows_ = 0;
  bool never_ = false;
  int64_t candidates_ = 0;
};

// The whole search: band after band in scan order, each scanned until its
// group tests cost more than its rows of bits would, then searched with the
// bits, and with the bits from then on while candidates stay dense.
// `masksOnly` takes the bits for every band (the tests compare that path on
// its own).
template <bool kForward>
int64_t SearchBands(const MultiColorCall& c, bool masksOnly) {
  const int64_t rows = c.rows();
  if (c.groups == 0) return ScanMultiColorRows<kForward>(c, 0, rows, -1);
  MaskBands masks(c);
  if (masks.never()) return -1;
  const int64_t band = masks.BandRows();
  bool useMasks = masksOnly;
  for (int64_t k = 0; k < rows; k += band) {
    const int64_t r0 = kForward ? k : std::max<int64_t>(rows - k - band, 0);
    const int64_t r1 = kForward ? std::min(k + band, rows) : rows - k;
    if (!useMasks) {
      const int64_t found = ScanMultiColorRows<kForward>(c, r0, r1, masks.Cost(r1 - r0));
      if (found != kOverBudget) {
        if (found >= 0) return found;
        continue;
      }
      useMasks = true;
    }
    int64_t found;
    try {
      found = masks.Search(r0, r1, kForward);
    } catch (const std::bad_alloc&) {
      // No room for the bits: the scan gives the same answer, slower.
      found = ScanMultiColorRows<kForward>(c, r0, r1, -1);
      useMasks = masksOnly;
    }
    if (found >= 0) return found;
    // A band of few candidates is left to the scan again.
    if (!masksOnly && masks.candidates() * 64 < (r1 - r0) * c.width) useMasks = false;
  }
  return -1;
}

int64_t Search(const uint32_t* pixels, int32_t pixelCount, int32_t width, uint32_t firstColor,
               const int32_t* values, size_t count, int32_t tolerance, int32_t iType,
               bool masksOnly) {
  if (pixels == nullptr || pixelCount <= 0 || width <= 0) return -1;
  if (iType != kScanForward && iType != kScanBackward) return -1;
  // No distance is below 0: a negative tolerance lets no first point pass.
  if (tolerance < 0) return -1;
  size_t groups = count / 3;
  // Each distinct group once, the rarest first (group_order.h).
  std::vector<int32_t> ordered;
  if (groups > 1) {
    ordered = OrderColorGroups(pixels, pixelCount, width, values, groups, tolerance);
    values = ordered.data();
    groups = ordered.size() / 3;
  }
  const MultiColorCall c{pixels, pixelCount, width, firstColor, values, groups, tolerance};
  return iType == kScanForward ? SearchBands<true>(c, masksOnly)
                               : SearchBands<false>(c, masksOnly);
}

}  // namespace

int64_t FindMultiColorIndex(const uint32_t* pixels, int32_t pixelCount,
                            int32_t width, uint32_t firstColor,
                            const int32_t* values, size_t count,
                            int32_t tolerance, int32_t iType) {
  return Search(pixels, pixelCount, width, firstColor, values, count, tolerance, iType, false);
}

int64_t FindMultiColorIndexByMasks(const uint32_t* pixels, int32_t pixelCount,
                                   int32_t width, uint32_t firstColor,
                                   const int32_t* values, size_t count,
                                   int32_t tolerance, int32_t iType) {
  return Search(pixels, pixelCount, width, firstColor, values, count, tolerance, iType, true);
}

PatternSearch PatternSearchOf(const FindMultiColorCall& call) {
  PatternSearch search;
  search.features = ParseFeatureString(call.features.c_str());
  search.firstColor = ReadColorWord(call.color.c_str());
  search.similarity = call.similarity;
  search.tolerance = ToleranceFromSimilar(call.similarity);
  search.iType = call.iType;
  return search;
}

PatternOutcome RunFindMultiColor(Platform& platform, const FindMultiColorCall& call,
                                 const Ask& ask) {
  const PatternSearch search = PatternSearchOf(call);
  DisplaySnapshot snapshot =
      SnapshotForGroups(platform, call.left, call.top, call.right, call.bottom, search.features);
  return SearchPattern(snapshot, search, ask);
}

}  // namespace vesk
