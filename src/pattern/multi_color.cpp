#include "pattern/multi_color.h"

#include <utility>
#include <vector>

#include "pattern/feature_string.h"
#include "pattern/group_order.h"
#include "pattern/group_test.h"
#include "pattern/pixel_kernels.h"

namespace vesk {
namespace {

// Every group, in list order up to the first that fails, for the candidate p
// at (column, row).
inline bool GroupsHold(const uint32_t* pixels, int32_t pixelCount, int32_t width,
                       int64_t p, int64_t column, int64_t row,
                       const int32_t* values, size_t groups, int32_t tolerance) {
  for (size_t g = 0; g < groups; ++g) {
    const int32_t* group = values + 3 * g;
    const int64_t q = OffsetIndexAt(p, column, row, group[0], group[1], width,
                                    pixelCount);
    if (q < 0) return false;
    if (!GroupHolds(pixels[q], group[2], tolerance)) return false;
  }
  return true;
}

inline bool IsCandidate(const uint32_t* pixels, int32_t pixelCount,
                        int32_t width, uint32_t firstColor, int64_t p,
                        int64_t column, int64_t row, const int32_t* values,
                        size_t groups, int32_t tolerance) {
  return ColorDistance(pixels[p], firstColor) <= tolerance &&
         GroupsHold(pixels, pixelCount, width, p, column, row, values, groups,
                    tolerance);
}

#if defined(VESK_SSE2)
// The groups of one search, tested on eight candidates at once.
class GroupTests8 {
 public:
  GroupTests8(const uint32_t* pixels, int32_t pixelCount, int32_t width,
              const int32_t* values, size_t groups, int32_t tolerance)
      : pixels_(pixels), pixelCount_(pixelCount), width_(width), values_(values),
        groups_(groups), tolerance_(tolerance),
        kept_(groups < kKept ? groups : kKept) {
    for (size_t g = 0; g < kept_; ++g) {
      tests_[g] = DistanceTest8(GroupColorWord(values[3 * g + 2]), tolerance);
    }
  }

  // Of the candidates among the eight pixels at `at` (one row, `row`, from
  // column `column`; pixel i a candidate when bits 2i and 2i + 1 of `pairs`
  // are set), those for which every group holds. A group whose eight offset
  // points all lie inside is tested on the eight at once, any other
  // candidate by candidate; each candidate's answer is the same as
  // GroupsHold's, for no test has a side effect on another.
  unsigned Hold(int64_t at, int64_t column, int64_t row, unsigned pairs) const {
    for (size_t g = 0; g < groups_ && pairs != 0; ++g) {
      const int32_t* group = values_ + 3 * g;
      const int64_t c0 = column + group[0];
      const int64_t q0 = at + static_cast<int64_t>(group[1]) * width_ + group[0];
      if (c0 >= 0 && c0 + 7 < width_ && row + group[1] >= 0 && q0 >= 0 &&
          q0 + 7 < pixelCount_) {
        const unsigned near =
            g < kept_ ? tests_[g].NearPairs(pixels_ + q0)
                      : DistanceTest8(GroupColorWord(group[2]), tolerance_)
                            .NearPairs(pixels_ + q0);
        pairs &= group[2] >= 0 ? near : ~near & 0xFFFFu;
        continue;
      }
      for (unsigned rest = pairs; rest != 0;) {
        const int k = FirstPair(rest);
        rest &= ~(3u << (2 * k));
        const int64_t q = OffsetIndexAt(at + k, column + k, row, group[0], group[1],
                                        width_, pixelCount_);
        if (q < 0 || !GroupHolds(pixels_[q], group[2], tolerance_)) {
          pairs &= ~(3u << (2 * k));
        }
      }
    }
    return pairs;
  }

 private:
  static constexpr size_t kKept = 8;  // groups whose tests are made once
  const uint32_t* pixels_;
  int32_t pixelCount_;
  int32_t width_;
  const int32_t* values_;
  size_t groups_;
  int32_t tolerance_;
  size_t kept_;
  DistanceTest8 tests_[kKept];
};
#endif

}  // namespace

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

// One search's scan in one direction: forward, rows from the top and each
// row from the left; backward, rows from the bottom and each row from the
// right. The first match in that order is the answer.
template <bool kForward>
int64_t ScanForMultiColor(const uint32_t* pixels, int32_t pixelCount, int32_t width,
                          uint32_t firstColor, const int32_t* values, size_t groups,
                          int32_t tolerance) {
  const int64_t rows = (static_cast<int64_t>(pixelCount) + width - 1) / width;
#if defined(VESK_SSE2)
  const DistanceTest8 firstTest(firstColor, tolerance);
  // Every pixel within the tolerance of the first color lies in this box.
  const ChannelBox4 firstBox(firstColor, tolerance);
  const GroupTests8 groupTests(pixels, pixelCount, width, values, groups, tolerance);
  // The pixel of a pair mask that comes first in scan order.
  const auto first = [](unsigned pairs) { return kForward ? FirstPair(pairs) : LastPair(pairs); };
#endif
  for (int64_t k = 0; k < rows; ++k) {
    const int64_t row = kForward ? k : rows - 1 - k;
    const int64_t rowStart = row * width;
    const int64_t rowEnd = rowStart + width < pixelCount ? rowStart + width : pixelCount;
    // [lo, hi): the row's pixels not tested yet, taken from the front when
    // forward and from the back when backward.
    int64_t lo = rowStart, hi = rowEnd;
#if defined(VESK_SSE2)
    // Sixteen pixels a step, then eight, then one by one.
    for (; hi - lo >= 16; kForward ? lo += 16 : hi -= 16) {
      const int64_t base = kForward ? lo : hi - 16;
      if (firstBox.InsideBits16(pixels + base) == 0) continue;
      for (int i = 0; i < 2; ++i) {
        const int64_t at = base + 8 * (kForward ? i : 1 - i);
        unsigned pairs = firstTest.NearPairs(pixels + at);
        if (pairs != 0) pairs = groupTests.Hold(at, at - rowStart, row, pairs);
        if (pairs != 0) return at + first(pairs);
      }
    }
    if (hi - lo >= 8) {
      const int64_t at = kForward ? lo : hi - 8;
      unsigned pairs = firstTest.NearPairs(pixels + at);
      if (pairs != 0) pairs = groupTests.Hold(at, at - rowStart, row, pairs);
      if (pairs != 0) return at + first(pairs);
      kForward ? lo += 8 : hi -= 8;
    }
#endif
    while (lo < hi) {
      const int64_t p = kForward ? lo++ : --hi;
      if (IsCandidate(pixels, pixelCount, width, firstColor, p, p - rowStart, row, values,
                      groups, tolerance)) {
        return p;
      }
    }
  }
  return -1;
}

}  // namespace

int64_t FindMultiColorIndex(const uint32_t* pixels, int32_t pixelCount,
                            int32_t width, uint32_t firstColor,
                            const int32_t* values, size_t count,
                            int32_t tolerance, int32_t iType) {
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
  return iType == kScanForward
             ? ScanForMultiColor<true>(pixels, pixelCount, width, firstColor, values, groups,
                                       tolerance)
             : ScanForMultiColor<false>(pixels, pixelCount, width, firstColor, values, groups,
                                        tolerance);
}

}  // namespace vesk
