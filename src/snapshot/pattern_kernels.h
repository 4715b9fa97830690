// The row scans of the two pattern searches: the first candidate of some
// rows of a snapshot at which FindMultiColorEx's first point and groups hold
// (ScanMultiColorRows), or of one row at which FindShape's groups hold
// (ShapeRows::FirstInRow).
//
// Each scan has a plain twin (...Plain) that tests one candidate after the
// other and gives the same answer on every input; the unit tests compare the
// two on random snapshots. Where SSE2 is built, the scans filter sixteen
// candidates at a time, test eight at once (pixel_kernels.h) and each group
// on the eight together wherever its eight offset points lie inside;
// elsewhere each scan is its twin. No test has a side effect on another, so
// the order in which the candidates of a row are tested changes only the
// cost.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "snapshot/feature_string.h"
#include "snapshot/group_test.h"
#include "snapshot/pixel_kernels.h"

namespace vesk {

// The scans' parts have internal linkage, one copy in each file that
// includes them: the compiler then knows which registers the group tests
// leave alone, and keeps the first tests' constants in registers across
// them (with external linkage they were spilled around every call).
namespace {

// The end of the row that starts at pixel `rowStart`: its width of pixels,
// fewer in a short last row.
inline int64_t RowEndOf(int64_t rowStart, int32_t width, int32_t pixelCount) {
  return rowStart + width < pixelCount ? rowStart + width : pixelCount;
}

// What one FindMultiColorEx search is given: the pixels (`pixelCount` in
// rows of `width`), the first color as a pixel word and `groups` whole
// groups of `values` (dx, dy, color value each) as the search tests them
// (each distinct group once, the rarest first), and the tolerance.
struct MultiColorCall {
  const uint32_t* pixels;
  int32_t pixelCount;
  int32_t width;
  uint32_t firstColor;
  const int32_t* values;
  size_t groups;
  int32_t tolerance;

  int64_t rows() const { return (static_cast<int64_t>(pixelCount) + width - 1) / width; }
  // The pixels of row r (the last row may be short).
  int64_t RowLength(int64_t r) const {
    const int64_t left = static_cast<int64_t>(pixelCount) - r * width;
    return left < width ? left : width;
  }
};

// Every group, in list order up to the first that fails, for the candidate p
// at (column, row); `work` counts the groups tested.
inline bool MultiColorGroupsHold(const MultiColorCall& c, int64_t p, int64_t column,
                                 int64_t row, int64_t& work) {
  for (size_t g = 0; g < c.groups; ++g) {
    const int32_t* group = c.values + 3 * g;
    ++work;
    const int64_t q = OffsetIndexAt(p, column, row, group[0], group[1], c.width,
                                    c.pixelCount);
    if (q < 0) return false;
    if (!GroupHolds(c.pixels[q], group[2], c.tolerance)) return false;
  }
  return true;
}

inline bool IsMultiColorCandidate(const MultiColorCall& c, int64_t p, int64_t column,
                                  int64_t row, int64_t& work) {
  return ColorDistance(c.pixels[p], c.firstColor) <= c.tolerance &&
         MultiColorGroupsHold(c, p, column, row, work);
}

#if defined(VESK_SSE2)
// The groups of one search, tested on eight candidates at once.
class MultiColorGroupTests8 {
 public:
  explicit MultiColorGroupTests8(const MultiColorCall& c)
      : pixels_(c.pixels), pixelCount_(c.pixelCount), width_(c.width), values_(c.values),
        groups_(c.groups), tolerance_(c.tolerance),
        kept_(c.groups < kKept ? c.groups : kKept) {
    for (size_t g = 0; g < kept_; ++g) {
      tests_[g] = DistanceTest8(GroupColorWord(c.values[3 * g + 2]), c.tolerance);
    }
  }

  // Of the candidates among the eight pixels at `at` (one row, `row`, from
  // column `column`; pixel i a candidate when bits 2i and 2i + 1 of `pairs`
  // are set), those for which every group holds. A group whose eight offset
  // points all lie inside is tested on the eight at once, any other
  // candidate by candidate; each candidate's answer is the same as
  // MultiColorGroupsHold's, for no test has a side effect on another. `work` counts
  // the groups tested.
  unsigned Hold(int64_t at, int64_t column, int64_t row, unsigned pairs, int64_t& work) const {
    for (size_t g = 0; g < groups_ && pairs != 0; ++g) {
      const int32_t* group = values_ + 3 * g;
      ++work;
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

// What a row scan answers when it stopped before the end of its rows, over
// its budget.
constexpr int64_t kOverBudget = -2;

// The scan in one direction over the rows [r0, r1): forward, rows from the
// top and each row from the left; backward, rows from the bottom and each
// row from the right. The first match in that order, or -1, one candidate
// after the other: the plain twin of ScanMultiColorRows.
template <bool kForward>
int64_t ScanMultiColorRowsPlain(const MultiColorCall& c, int64_t r0, int64_t r1) {
  int64_t work = 0;
  for (int64_t k = r0; k < r1; ++k) {
    const int64_t row = kForward ? k : r1 - 1 - (k - r0);
    const int64_t rowStart = row * c.width;
    int64_t lo = rowStart, hi = rowStart + c.RowLength(row);
    while (lo < hi) {
      const int64_t p = kForward ? lo++ : --hi;
      if (IsMultiColorCandidate(c, p, p - rowStart, row, work)) return p;
    }
  }
  return -1;
}

// The same, or kOverBudget once more than `budget` groups were tested
// (never with a budget below 0; a group tested on eight candidates at once
// counts as one). The tolerance is 0 or more: below 0 nothing passes, and
// the search answers without a scan. Where SSE2 is built, sixteen pixels a
// step against the first color's channel box, then eight against its exact
// test, and the groups on the eight candidates that pass
// (MultiColorGroupTests8).
template <bool kForward>
int64_t ScanMultiColorRows(const MultiColorCall& c, int64_t r0, int64_t r1, int64_t budget) {
  int64_t work = 0;
  const auto over = [&]() { return budget >= 0 && work > budget; };
#if defined(VESK_SSE2)
  const DistanceTest8 firstTest(c.firstColor, c.tolerance);
  // Every pixel within the tolerance of the first color lies in this box.
  const ChannelBox4 firstBox(c.firstColor, c.tolerance);
  const MultiColorGroupTests8 groupTests(c);
  // The pixel of a pair mask that comes first in scan order.
  const auto first = [](unsigned pairs) { return kForward ? FirstPair(pairs) : LastPair(pairs); };
#endif
  for (int64_t k = r0; k < r1; ++k) {
    const int64_t row = kForward ? k : r1 - 1 - (k - r0);
    const int64_t rowStart = row * c.width;
    const int64_t rowEnd = rowStart + c.RowLength(row);
    // [lo, hi): the row's pixels not tested yet, taken from the front when
    // forward and from the back when backward.
    int64_t lo = rowStart, hi = rowEnd;
#if defined(VESK_SSE2)
    // Sixteen pixels a step, then eight, then one by one.
    for (; hi - lo >= 16; kForward ? lo += 16 : hi -= 16) {
      const int64_t base = kForward ? lo : hi - 16;
      if (firstBox.InsideBits16(c.pixels + base) == 0) continue;
      for (int i = 0; i < 2; ++i) {
        const int64_t at = base + 8 * (kForward ? i : 1 - i);
        unsigned pairs = firstTest.NearPairs(c.pixels + at);
        if (pairs != 0) pairs = groupTests.Hold(at, at - rowStart, row, pairs, work);
        if (pairs != 0) return at + first(pairs);
      }
      if (over()) return kOverBudget;
    }
    if (hi - lo >= 8) {
      const int64_t at = kForward ? lo : hi - 8;
      unsigned pairs = firstTest.NearPairs(c.pixels + at);
      if (pairs != 0) pairs = groupTests.Hold(at, at - rowStart, row, pairs, work);
      if (pairs != 0) return at + first(pairs);
      kForward ? lo += 8 : hi -= 8;
    }
#endif
    while (lo < hi) {
      const int64_t p = kForward ? lo++ : --hi;
      if (IsMultiColorCandidate(c, p, p - rowStart, row, work)) return p;
    }
    if (over()) return kOverBudget;
  }
  return -1;
}

// The rows of one FindShape search: `groups` whole groups of `values` (dx,
// dy, condition each), compared with each candidate's own pixel. Where SSE2
// is built, the first group (the search puts the one that holds least often
// first) is tried first, on sixteen candidates at a time and only over the
// candidates of a row whose point of that group lies inside (no other can
// match): a same-group with a filter that lets every candidate holding it
// pass (and a few more), a different-group with the exact test. The
// candidates that pass are tested on all the groups eight at a time.
class ShapeRows {
 public:
  ShapeRows(const uint32_t* pixels, int32_t pixelCount, int32_t width, const int32_t* values,
            size_t groups, int32_t tolerance)
      : pixels_(pixels), pixelCount_(pixelCount), width_(width), values_(values),
        groups_(groups), tolerance_(tolerance) {
#if defined(VESK_SSE2)
    if (groups == 0) return;
    dx_ = values[0];
    dy_ = values[1];
    same_ = values[2] == 1;
    filter_ = same_ && tolerance >= 0 && tolerance <= 127;
    offset_ = static_cast<int64_t>(dy_) * width + dx_;
    sameFilter_ = SameFilter16(filter_ ? tolerance : 0);
    sameTest_ = SameTest16(tolerance);
    columnLo_ = dx_ < 0 ? -static_cast<int64_t>(dx_) : 0;
    columnHi_ = dx_ > 0 ? static_cast<int64_t>(width) - dx_ : width;
    last_ = static_cast<int64_t>(pixelCount) - offset_;  // p + offset < pixelCount
#endif
  }

  // Every group, in list order up to the first that fails, for candidate p
  // at (column, row); `work` counts the groups tested.
  bool Holds(int64_t p, int64_t column, int64_t row, int64_t& work) const {
    for (size_t g = 0; g < groups_; ++g) {
      const int32_t* group = values_ + 3 * g;
      ++work;
      const int64_t q = OffsetIndexAt(p, column, row, group[0], group[1], width_, pixelCount_);
      if (q < 0 || ChannelsWithin(pixels_[q], pixels_[p], tolerance_) != (group[2] == 1)) {
        return false;
      }
    }
    return true;
  }

  // The first candidate of row `row`, from the left, at which every group
  // holds; -1 when there is none. `work` counts the groups tested.
  int64_t FirstInRowPlain(int64_t row, int64_t& work) const {
    const int64_t rowStart = row * width_;
    const int64_t rowEnd = RowEndOf(rowStart, width_, pixelCount_);
    for (int64_t p = rowStart; p < rowEnd; ++p) {
      if (Holds(p, p - rowStart, row, work)) return p;
    }
    return -1;
  }

  // The same, or kOverBudget when `work` passes a `budget` of 0 or more
  // before the end of the row.
  int64_t FirstInRow(int64_t row, int64_t& work, int64_t budget) const {
#if defined(VESK_SSE2)
    if (groups_ == 0) return FirstInRowPlain(row, work);
    if (row + dy_ < 0) return -1;
    const int64_t rowStart = row * width_;
    int64_t p = rowStart + columnLo_;
    const int64_t end = std::min(std::min(RowEndOf(rowStart, width_, pixelCount_), rowStart + columnHi_), last_);
    // The first group's test in locals, which the loop keeps in registers.
    const SameFilter16 sameFilter = sameFilter_;
    const SameTest16 sameTest = sameTest_;
    const bool filter = filter_, same = same_;
    const int64_t offset = offset_;
    for (; p + 16 <= end; p += 16) {
      const uint32_t* at16 = pixels_ + p;
      const unsigned bits = filter ? sameFilter.Bits(at16 + offset, at16)
                            : same ? sameTest.Bits(at16 + offset, at16)
                                   : ~sameTest.Bits(at16 + offset, at16) & 0xFFFFu;
      if (__builtin_expect(bits == 0, 1)) continue;
      for (int half = 0; half < 2; ++half) {
        const int64_t at = p + 8 * half;
        unsigned pairs = PairsOfBits8(bits >> (8 * half));
        if (pairs != 0) pairs = Holds8(at, at - rowStart, row, pairs, work);
        if (pairs != 0) return at + FirstPair(pairs);
      }
      if (budget >= 0 && work > budget) return kOverBudget;
    }
    // The last few of the candidates that the first group leaves.
    for (; p < end; ++p) {
      if (Holds(p, p - rowStart, row, work)) return p;
    }
    return -1;
#else
    (void)budget;
    return FirstInRowPlain(row, work);
#endif
  }

 private:
#if defined(VESK_SSE2)
  // Of the eight candidates at `at` (one row, `row`, from column `column`) in
  // the pair mask `pairs` (bits 2i and 2i + 1 for pixel i), those for which
  // every group holds. A group whose eight offset points all lie inside is
  // tested on the eight at once, any other candidate by candidate; `work`
  // counts the groups tested. (MultiColorGroupTests8::Hold's walk, written
  // out again on purpose: as one template with the two tests as functors,
  // or with its bounds and its candidate-by-candidate part shared, the
  // 10,000-group FindMultiColorEx took 4 to 11% more instructions.)
  unsigned Holds8(int64_t at, int64_t column, int64_t row, unsigned pairs, int64_t& work) const {
    for (size_t g = 0; g < groups_ && pairs != 0; ++g) {
      const int32_t* group = values_ + 3 * g;
      ++work;
      const int64_t c0 = column + group[0];
      const int64_t q0 = at + static_cast<int64_t>(group[1]) * width_ + group[0];
      if (c0 >= 0 && c0 + 7 < width_ && row + group[1] >= 0 && q0 >= 0 &&
          q0 + 7 < pixelCount_) {
        const unsigned same = SamePairs(pixels_ + q0, pixels_ + at, tolerance_);
        pairs &= group[2] == 1 ? same : ~same & 0xFFFFu;
        continue;
      }
      for (unsigned rest = pairs; rest != 0;) {
        const int k = FirstPair(rest);
        rest &= ~(3u << (2 * k));
        const int64_t q =
            OffsetIndexAt(at + k, column + k, row, group[0], group[1], width_, pixelCount_);
        if (q < 0 ||
            ChannelsWithin(pixels_[q], pixels_[at + k], tolerance_) != (group[2] == 1)) {
          pairs &= ~(3u << (2 * k));
        }
      }
    }
    return pairs;
  }

  // The first group's offset and test, and the columns of a row (and the
  // pixels) whose point of it lies inside.
  int32_t dx_ = 0, dy_ = 0;
  bool same_ = false, filter_ = false;
  int64_t offset_ = 0;
  SameFilter16 sameFilter_{0};
  SameTest16 sameTest_{0};
  int64_t columnLo_ = 0, columnHi_ = 0, last_ = 0;
#endif

  const uint32_t* pixels_;
  int32_t pixelCount_;
  int32_t width_;
  const int32_t* values_;
  size_t groups_;
  int32_t tolerance_;
};

}  // namespace

}  // namespace vesk
