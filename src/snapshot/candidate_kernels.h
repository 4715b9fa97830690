// The kernel of what came closest in a multi-point search (the evidence
// --explain words when FindMultiColorEx or FindShape finds nothing): for
// eight candidates of one row at once, whether visiting any of them could
// change what the walk over the candidates keeps (closest_candidate.h).
//
// CandidateFilter8Plain measures the eight one by one and is the plain twin;
// where SSE2 is built CandidateFilter8 measures them with the multi-point
// methods' own eight-pixel kernels (the distance of DistanceTest8, the
// channel differences of MaxDifferences8) in 16-bit lanes, elsewhere it is
// its twin. The unit tests compare the two on random snapshots.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "color/tolerance.h"
#include "simd.h"
#include "snapshot/group_test.h"
#include "snapshot/pixel_kernels.h"

namespace vesk {

// One test of a candidate, in list order: the first point's own color
// (firstPoint; not for FindShape) or a group (dx, dy, value). `farther`:
// it holds when its measure is above the tolerance (a negated color, a
// FindShape different-group).
struct CandidateTest {
  bool firstPoint;
  int32_t dx, dy, value;
  bool farther;
};

// What the walk over the candidates keeps: the candidate that came closest
// (most tests passed in list order, then the smaller shortfall at the first
// failing test, then the earlier in scan order) and the smallest tolerance
// at which some candidate passes every test.
struct ClosestCandidate {
  int64_t shown = -1;                   // snapshot index, -1 when none
  size_t passed = 0;                    // tests passed there before the first failure
  int64_t shortfall = INT64_MAX;        // how far the first failing test is from holding
  int64_t lowestTolerance = INT64_MAX;  // INT64_MAX: no tolerance makes any match
};

// The search's figures of one call: its pixels (`count` in rows of
// `width`), FindShape or FindMultiColorEx, the first color (a pixel word),
// the tolerance and the tests in list order.
struct CandidateSearch {
  const uint32_t* pixels;
  int32_t count;
  int32_t width;
  bool shape;
  uint32_t firstColor;
  int32_t tolerance;
  const std::vector<CandidateTest>* order;
};

// Where the offset points of eight candidates all lie in the snapshot:
// columns [columnLo, columnHi] for the first of the eight, rows from rowLo,
// and no point past the last pixel.
class CandidateReach8 {
 public:
  explicit CandidateReach8(const CandidateSearch& c) : count_(c.count) {
    for (const CandidateTest& t : *c.order) {
      if (t.firstPoint) continue;
      columnLo_ = std::max<int64_t>(columnLo_, -static_cast<int64_t>(t.dx));
      columnHi_ = std::min<int64_t>(columnHi_, static_cast<int64_t>(c.width) - 8 - t.dx);
      rowLo_ = std::max<int64_t>(rowLo_, -static_cast<int64_t>(t.dy));
      furthest_ = std::max<int64_t>(furthest_, static_cast<int64_t>(t.dy) * c.width + t.dx);
    }
  }

  // The eight candidates from index `at` (column `column` of row `row`) can
  // all be measured here.
  bool Covers(int64_t at, int64_t column, int64_t row) const {
    return column >= columnLo_ && column <= columnHi_ && row >= rowLo_ &&
           at + furthest_ + 7 < count_;
  }

  // Tests beyond this many are counted in lanes that could overflow.
  static constexpr size_t kMostTests = 30000;

 protected:
  // Measures lie in 0..765: a bound in -1..766 compares alike.
  static int32_t Bound(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -1, 766)); }

 private:
  int64_t count_;
  int64_t columnLo_ = 0, columnHi_ = INT64_MAX, rowLo_ = 0, furthest_ = 0;
};

// Whether some candidate of the eight from `at` (which Covers) could change
// `best`: a block is skipped only when no candidate in it passes more tests
// than the best so far, nor as many with a smaller shortfall, nor every test
// at a tolerance below the lowest so far. Visiting it would keep nothing of
// it, and the best so far only gets harder to beat. Every figure is bound as
// the lanes of CandidateFilter8 bind it, so that both decide alike.
class CandidateFilter8Plain : public CandidateReach8 {
 public:
  explicit CandidateFilter8Plain(const CandidateSearch& c) : CandidateReach8(c), c_(c) {}

  bool MayMatter(int64_t at, const ClosestCandidate& best) const {
    if (best.shown < 0) return true;
    const std::vector<CandidateTest>& order = *c_.order;
    const int32_t tolerance = Bound(c_.tolerance);
    const size_t bestTest = best.passed;
    for (int i = 0; i < 8; ++i) {
      const int64_t p = at + i;
      int32_t passed = 0, low = 0, high = 32767, atBest = 0;
      bool alive = true;
      for (size_t j = 0; j < order.size(); ++j) {
        const CandidateTest& t = order[j];
        const int64_t q = p + static_cast<int64_t>(t.dy) * c_.width + t.dx;
        const int32_t d =
            c_.shape ? MaxChannelDifference(c_.pixels[q], c_.pixels[p])
                     : ColorDistance(c_.pixels[t.firstPoint ? p : q],
                                     t.firstPoint ? c_.firstColor : GroupColorWord(t.value));
        const bool far = d > tolerance;
        alive = alive && far == t.farther;
        passed += alive ? 1 : 0;
        if (j == bestTest) atBest = d;
        if (t.farther) {
          high = std::min(high, d - 1);
        } else {
          low = std::max(low, d);
        }
      }
      const int32_t bestPassed = static_cast<int32_t>(best.passed);
      bool matters = passed > bestPassed;
      if (bestTest < order.size() && passed == bestPassed) {
        if (best.shortfall == INT64_MAX) {
          matters = true;
        } else if (order[bestTest].farther) {
          matters = matters || atBest > Bound(static_cast<int64_t>(c_.tolerance) + 1 - best.shortfall);
        } else {
          matters = matters || !(atBest > Bound(static_cast<int64_t>(c_.tolerance) + best.shortfall - 1));
        }
      }
      const int32_t lowest = static_cast<int32_t>(std::min<int64_t>(best.lowestTolerance, 32767));
      if (matters || (!(low > high) && lowest > low)) return true;
    }
    return false;
  }

 private:
  CandidateSearch c_;
};

#if defined(VESK_SSE2)
class CandidateFilter8 : public CandidateReach8 {
 public:
  explicit CandidateFilter8(const CandidateSearch& c)
      : CandidateReach8(c), c_(c), tolerance_(_mm_set1_epi16(static_cast<short>(Bound(c.tolerance)))) {
    for (const CandidateTest& t : *c.order) {
      if (c.shape) continue;
      const uint32_t color = t.firstPoint ? c.firstColor : GroupColorWord(t.value);
      tests_.emplace_back(color, c.tolerance);
    }
  }

  bool MayMatter(int64_t at, const ClosestCandidate& best) const {
    if (best.shown < 0) return true;
    const std::vector<CandidateTest>& order = *c_.order;
    const uint32_t* px = c_.pixels;
    const __m128i one = _mm_set1_epi16(1);
    __m128i passed = _mm_setzero_si128();
    __m128i alive = _mm_cmpeq_epi16(passed, passed);
    __m128i low = _mm_setzero_si128(), high = _mm_set1_epi16(32767);
    __m128i atBest = _mm_setzero_si128();  // the measure of test best.passed
    const size_t bestTest = best.passed;
    for (size_t j = 0; j < order.size(); ++j) {
      const CandidateTest& t = order[j];
      const int64_t q0 = at + static_cast<int64_t>(t.dy) * c_.width + t.dx;
      const __m128i d = c_.shape ? MaxDifferences8(px + q0, px + at)
                                 : tests_[j].Distances(px + (t.firstPoint ? at : q0));
      const __m128i far = _mm_cmpgt_epi16(d, tolerance_);
      alive = t.farther ? _mm_and_si128(alive, far) : _mm_andnot_si128(far, alive);
      passed = _mm_sub_epi16(passed, alive);
      if (j == bestTest) atBest = d;
      if (t.farther) {
        high = _mm_min_epi16(high, _mm_sub_epi16(d, one));
      } else {
        low = _mm_max_epi16(low, d);
      }
    }
    const __m128i bestPassed = _mm_set1_epi16(static_cast<short>(best.passed));
    __m128i matters = _mm_cmpgt_epi16(passed, bestPassed);
    if (bestTest < order.size()) {
      __m128i shorter;  // a smaller shortfall at test bestTest
      if (best.shortfall == INT64_MAX) {
        shorter = _mm_cmpeq_epi16(passed, passed);
      } else if (order[bestTest].farther) {
        // tolerance - d + 1 < shortfall: d > tolerance + 1 - shortfall
        const int64_t y = static_cast<int64_t>(c_.tolerance) + 1 - best.shortfall;
        shorter = _mm_cmpgt_epi16(atBest, _mm_set1_epi16(static_cast<short>(Bound(y))));
      } else {
        // d - tolerance < shortfall: d > tolerance + shortfall - 1 fails
        const int64_t x = static_cast<int64_t>(c_.tolerance) + best.shortfall - 1;
        shorter = _mm_andnot_si128(
            _mm_cmpgt_epi16(atBest, _mm_set1_epi16(static_cast<short>(Bound(x)))),
            _mm_cmpeq_epi16(passed, passed));
      }
      matters = _mm_or_si128(
          matters, _mm_and_si128(_mm_cmpeq_epi16(passed, bestPassed), shorter));
    }
    const __m128i lowest = _mm_set1_epi16(static_cast<short>(
        std::min<int64_t>(best.lowestTolerance, 32767)));
    const __m128i possible =
        _mm_andnot_si128(_mm_cmpgt_epi16(low, high), _mm_cmpgt_epi16(lowest, low));
    matters = _mm_or_si128(matters, possible);
    return _mm_movemask_epi8(matters) != 0;
  }

 private:
  CandidateSearch c_;
  __m128i tolerance_;
  std::vector<DistanceTest8> tests_;
};
#else
using CandidateFilter8 = CandidateFilter8Plain;
#endif

}  // namespace vesk
