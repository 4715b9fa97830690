// The row scans of the two pattern searches: the first candidate of one row
// of a snapshot at which FindMultiColorEx's first point and groups hold
// (MultiColorRows), or FindShape's groups (ShapeRows).
//
// Each scan has a plain twin (FirstInRowPlain) that tests one candidate
// after the other and gives the same answer on every input; the unit tests
// compare the two on random snapshots. Where SSE2 is built, FirstInRow tests
// eight candidates at once (pixel_kernels.h) and each group on the eight
// together wherever its eight offset points lie inside; elsewhere it is its
// twin. No test has a side effect on another, so the order in which the
// candidates of a row are tested changes only the cost.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "snapshot/feature_string.h"
#include "snapshot/group_test.h"
#include "snapshot/pixel_kernels.h"

namespace vesk {

// What a row scan answers when it stopped before the end of its row, over
// its budget.
constexpr int64_t kOverBudget = -2;

// The end of the row that starts at pixel `rowStart`: its width of pixels,
// fewer in a short last row.
inline int64_t RowEndOf(int64_t rowStart, int32_t width, int32_t pixelCount) {
  return rowStart + width < pixelCount ? rowStart + width : pixelCount;
}

#if defined(VESK_SSE2)
// Of the candidates of the pair mask `pairs` (pixel k of the eight at `at`,
// one row, `row`, from column `column`: bits 2k and 2k + 1), those for
// which every group of `values` holds. A group whose eight offset points
// all lie inside is tested on the eight at once, eight(group, q0) giving the
// pair mask of those that hold from the first point's index q0; any other
// candidate by candidate, one(group, q, k) for its point q. `work` counts
// the groups tested.
template <class Eight, class One>
unsigned GroupsHold8(const int32_t* values, size_t groups, int32_t width, int32_t pixelCount,
                     int64_t at, int64_t column, int64_t row, unsigned pairs, int64_t& work,
                     const Eight& eight, const One& one) {
  for (size_t g = 0; g < groups && pairs != 0; ++g) {
    const int32_t* group = values + 3 * g;
    ++work;
    const int64_t c0 = column + group[0];
    const int64_t q0 = at + static_cast<int64_t>(group[1]) * width + group[0];
    if (c0 >= 0 && c0 + 7 < width && row + group[1] >= 0 && q0 >= 0 && q0 + 7 < pixelCount) {
      pairs &= eight(g, q0);
      continue;
    }
    for (unsigned rest = pairs; rest != 0;) {
      const int k = FirstPair(rest);
      rest &= ~(3u << (2 * k));
      const int64_t q =
          OffsetIndexAt(at + k, column + k, row, group[0], group[1], width, pixelCount);
      if (q < 0 || !one(group, q, k)) pairs &= ~(3u << (2 * k));
    }
  }
  return pairs;
}
#endif

// The rows of one FindMultiColorEx search: `pixelCount` pixels in rows of
// `width`, the first point's color as a pixel word, `groups` whole groups of
// `values` (dx, dy, color value each), the tolerance.
class MultiColorRows {
 public:
  MultiColorRows(const uint32_t* pixels, int32_t pixelCount, int32_t width,
                 uint32_t firstColor, const int32_t* values, size_t groups, int32_t tolerance)
      : pixels_(pixels), pixelCount_(pixelCount), width_(width), firstColor_(firstColor),
        values_(values), groups_(groups), tolerance_(tolerance) {
#if defined(VESK_SSE2)
    firstTest_ = DistanceTest8(firstColor, tolerance);
    firstBox_ = ChannelBox4(firstColor, tolerance < 0 ? 0 : tolerance);
    kept_ = groups < kKept ? groups : kKept;
    for (size_t g = 0; g < kept_; ++g) {
      tests_[g] = DistanceTest8(GroupColorWord(values[3 * g + 2]), tolerance);
    }
#endif
  }

  // Candidate p, at (column, row): its own pixel within the tolerance of the
  // first color, then every group, in list order up to the first that
  // fails; `work` counts the groups tested.
  bool IsCandidate(int64_t p, int64_t column, int64_t row, int64_t& work) const {
    if (ColorDistance(pixels_[p], firstColor_) > tolerance_) return false;
    for (size_t g = 0; g < groups_; ++g) {
      const int32_t* group = values_ + 3 * g;
      ++work;
      const int64_t q = OffsetIndexAt(p, column, row, group[0], group[1], width_, pixelCount_);
      if (q < 0 || !GroupHolds(pixels_[q], group[2], tolerance_)) return false;
    }
    return true;
  }

  // The first candidate of row `row` in scan order: from the left when
  // kForward, from the right otherwise; -1 when there is none. `work`
  // counts the groups tested.
  template <bool kForward>
  int64_t FirstInRowPlain(int64_t row, int64_t& work) const {
    const int64_t rowStart = row * width_;
    int64_t lo = rowStart, hi = RowEndOf(rowStart, width_, pixelCount_);
    while (lo < hi) {
      const int64_t p = kForward ? lo++ : --hi;
      if (IsCandidate(p, p - rowStart, row, work)) return p;
    }
    return -1;
  }

  // The same, or kOverBudget when `work` passes a `budget` of 0 or more
  // before the row's end (a group test of eight candidates at once counts
  // as one).
  template <bool kForward>
  int64_t FirstInRow(int64_t row, int64_t& work, int64_t budget) const {
#if defined(VESK_SSE2)
    const int64_t rowStart = row * width_;
    // [lo, hi): the row's pixels not tested yet, taken from the front when
    // forward and from the back when backward.
    int64_t lo = rowStart, hi = RowEndOf(rowStart, width_, pixelCount_);
    // The pixel of a pair mask that comes first in scan order.
    const auto first = [](unsigned pairs) { return kForward ? FirstPair(pairs) : LastPair(pairs); };
    // Sixteen pixels a step, then eight, then one by one.
    for (; hi - lo >= 16; kForward ? lo += 16 : hi -= 16) {
      const int64_t base = kForward ? lo : hi - 16;
      if (firstBox_.InsideBits16(pixels_ + base) == 0) continue;
      for (int i = 0; i < 2; ++i) {
        const int64_t at = base + 8 * (kForward ? i : 1 - i);
        unsigned pairs = firstTest_.NearPairs(pixels_ + at);
        if (pairs != 0) pairs = Hold(at, at - rowStart, row, pairs, work);
        if (pairs != 0) return at + first(pairs);
      }
      if (budget >= 0 && work > budget) return kOverBudget;
    }
    if (hi - lo >= 8) {
      const int64_t at = kForward ? lo : hi - 8;
      unsigned pairs = firstTest_.NearPairs(pixels_ + at);
      if (pairs != 0) pairs = Hold(at, at - rowStart, row, pairs, work);
      if (pairs != 0) return at + first(pairs);
      kForward ? lo += 8 : hi -= 8;
    }
    while (lo < hi) {
      const int64_t p = kForward ? lo++ : --hi;
      if (IsCandidate(p, p - rowStart, row, work)) return p;
    }
    return -1;
#else
    (void)budget;
    return FirstInRowPlain<kForward>(row, work);
#endif
  }

 private:
#if defined(VESK_SSE2)
  // GroupsHold8 with the color groups' tests: a color value of 0 or more
  // holds within the tolerance of its color, a negative one beyond it.
  unsigned Hold(int64_t at, int64_t column, int64_t row, unsigned pairs, int64_t& work) const {
    return GroupsHold8(
        values_, groups_, width_, pixelCount_, at, column, row, pairs, work,
        [&](size_t g, int64_t q0) {
          const int32_t value = values_[3 * g + 2];
          const unsigned near =
              g < kept_ ? tests_[g].NearPairs(pixels_ + q0)
                        : DistanceTest8(GroupColorWord(value), tolerance_).NearPairs(pixels_ + q0);
          return value >= 0 ? near : ~near & 0xFFFFu;
        },
        [&](const int32_t* group, int64_t q, int) {
          return GroupHolds(pixels_[q], group[2], tolerance_);
        });
  }

  static constexpr size_t kKept = 8;  // groups whose tests are made once
  DistanceTest8 firstTest_;
  // Every pixel within the tolerance of the first color lies in this box.
  ChannelBox4 firstBox_;
  DistanceTest8 tests_[kKept];
  size_t kept_ = 0;
#endif
  const uint32_t* pixels_;
  int32_t pixelCount_;
  int32_t width_;
  uint32_t firstColor_;
  const int32_t* values_;
  size_t groups_;
  int32_t tolerance_;
};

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
  // GroupsHold8 with the shape groups' tests against each candidate's own
  // pixel: condition 1 the same color, any other a different one.
  unsigned Holds8(int64_t at, int64_t column, int64_t row, unsigned pairs, int64_t& work) const {
    return GroupsHold8(
        values_, groups_, width_, pixelCount_, at, column, row, pairs, work,
        [&](size_t g, int64_t q0) {
          const unsigned same = SamePairs(pixels_ + q0, pixels_ + at, tolerance_);
          return values_[3 * g + 2] == 1 ? same : ~same & 0xFFFFu;
        },
        [&](const int32_t* group, int64_t q, int k) {
          return ChannelsWithin(pixels_[q], pixels_[at + k], tolerance_) == (group[2] == 1);
        });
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

}  // namespace vesk
