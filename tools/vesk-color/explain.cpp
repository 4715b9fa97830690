#include "explain.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <cmath>
#include <cstring>
#include <new>

#include "blocks/block_label.h"
#include "capture/screen_image.h"
#include "color/color_text.h"
#include "color/similarity.h"
#include "search/find_color_block.h"
#include "search/row_kernels.h"
#include "search/screen_scan.h"
#include "snapshot/bit_rows.h"
#include "snapshot/count_color.h"
#include "snapshot/group_test.h"
#include "snapshot/multi_color.h"
#include "snapshot/pixel_kernels.h"
#include "snapshot/shape.h"
#include "color/thresholds.h"
#include "number_text.h"
#include "search/find_color.h"
#include "search/find_color_block.h"

namespace vesk::workbench {
namespace {

std::string Point(int64_t x, int64_t y) {
  return std::to_string(x) + "|" + std::to_string(y);
}

std::string MethodName(const CallView& call) { return call.method->name; }

}  // namespace

// ---- the multi-point searches ---------------------------------------------

DisplaySnapshot WorkbenchSnapshot(Platform& platform, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom, bool& tooLarge) {
  int32_t l = left, t = top, r = right, b = bottom;
  ClampToScreen(platform, l, t, r, b);
  const int64_t area = (static_cast<int64_t>(r) - l + 1) * (static_cast<int64_t>(b) - t + 1);
  const int64_t screen = (static_cast<int64_t>(platform.ScreenWidth()) + 1) *
                         (static_cast<int64_t>(platform.ScreenHeight()) + 1);
  tooLarge = area > std::max<int64_t>(4 * screen, int64_t{1} << 22);
  if (tooLarge) return DisplaySnapshot();
  // Margins as large as the rectangle: its grid is the whole rectangle.
  return TakeDisplaySnapshot(platform, left, top, right, bottom, INT32_MAX, INT32_MAX);
}

bool PatternCallOf(const CallView& call, PatternCall& out) {
  const MethodId id = call.id();
  const bool ex = id == MethodId::kFindMultiColorEx || id == MethodId::kFindMutiColorEx;
  const bool plain = id == MethodId::kFindMultiColor || id == MethodId::kFindMutiColor;
  const bool shape = id == MethodId::kFindShape;
  if (!ex && !plain && !shape) return false;
  out.shape = shape;
  out.left = call.arg(0).i;
  out.top = call.arg(1).i;
  out.right = call.arg(2).i;
  out.bottom = call.arg(3).i;
  if (shape) {
    out.features = ParseFeatureString(call.arg(4).text.c_str());
    out.similarity = call.arg(5).f;
    out.iType = kScanForward;
  } else {
    out.firstColor = ReadColorWord(call.arg(4).text.c_str());
    out.features = ParseFeatureString(call.arg(5).text.c_str());
    out.similarity = call.arg(6).f;
    out.iType = ex ? call.arg(7).i : kScanForward;
  }
  out.tolerance = ToleranceFromSimilar(out.similarity);
  return true;
}

namespace {

size_t TestCount(const PatternCall& call) {
  return call.features.groupCount() + (call.shape ? 0 : 1);
}

// Test k at candidate p: k = 0 is the first point's own color (not for
// FindShape), the others the groups in list order.
void TestOne(const PatternCall& call, const DisplaySnapshot& snapshot, int64_t p,
             int64_t column, int64_t row, size_t k, PointTest& t, bool position) {
  const uint32_t* px = snapshot.grid.pixels.get();
  const int32_t w = snapshot.width;
  t = PointTest();
  if (!call.shape && k == 0) {
    t.firstPoint = true;
    t.inside = true;
    if (position) {
      t.x = static_cast<int32_t>(snapshot.left + p % w);
      t.y = static_cast<int32_t>(snapshot.top + p / w);
    }
    t.pixel = px[p] & 0x00FFFFFFu;
    t.distance = ColorDistance(px[p], call.firstColor);
    t.holds = t.distance <= call.tolerance;
    return;
  }
  const int32_t* group = call.features.values.get() + 3 * (k - (call.shape ? 0 : 1));
  t.dx = group[0];
  t.dy = group[1];
  t.value = group[2];
  const int64_t q = OffsetIndexAt(p, column, row, group[0], group[1], w, snapshot.gridCount());
  if (q < 0) return;  // outside: the group fails whatever it asks
  t.inside = true;
  if (position) {
    t.x = static_cast<int32_t>(snapshot.left + q % w);
    t.y = static_cast<int32_t>(snapshot.top + q / w);
  }
  t.pixel = px[q] & 0x00FFFFFFu;
  if (call.shape) {
    t.distance = MaxChannelDifference(px[q], px[p]);
    t.farther = group[2] != 1;
    t.holds = ShapeGroupHolds(px[q], px[p], group[2], call.tolerance);
  } else {
    t.distance = ColorDistance(px[q], GroupColorWord(group[2]));
    t.farther = group[2] < 0;
    t.holds = GroupHolds(px[q], group[2], call.tolerance);
  }
}

}  // namespace

std::vector<PointTest> TestsAt(const PatternCall& call, const DisplaySnapshot& snapshot,
                               int64_t p) {
  std::vector<PointTest> tests(TestCount(call));
  const int64_t w = snapshot.width;
  for (size_t k = 0; k < tests.size(); ++k) TestOne(call, snapshot, p, p % w, p / w, k, tests[k], true);
  return tests;
}

int64_t SearchPattern(const PatternCall& call, const DisplaySnapshot& snapshot,
                      float similarity) {
  if (!snapshot.grid.holds() || !call.features.ok) return -1;
  const int32_t tolerance = ToleranceFromSimilar(similarity);
  if (call.shape) {
    return FindShapeIndex(snapshot.grid.pixels.get(), snapshot.gridCount(), snapshot.width,
                          call.features.values.get(), call.features.count, tolerance);
  }
  return FindMultiColorIndex(snapshot.grid.pixels.get(), snapshot.gridCount(),
                             snapshot.width, call.firstColor,
                             call.features.values.get(), call.features.count,
                             tolerance, call.iType);
}

namespace {

// One walk over the candidates of a pattern call in its scan order, keeping
// the candidate that came closest (most tests passed in list order, then the
// smaller shortfall at the first failing test, then the earlier in scan
// order) and the smallest tolerance at which some candidate passes every
// test. Visit is the whole rule for one candidate; the walks differ only in
// which candidates they visit.
class CandidateWalk {
 public:
  // The tests in list order, their fixed parts taken once.
  struct Test {
    bool firstPoint;
    int32_t dx, dy, value;
    bool farther;
  };

  CandidateWalk(const PatternCall& call, const DisplaySnapshot& s)
      : call_(call), s_(s), px_(s.grid.pixels.get()) {
    if (!call.shape) order_.push_back(Test{true, 0, 0, 0, false});
    for (size_t g = 0; g < call.features.groupCount(); ++g) {
      const int32_t* group = call.features.values.get() + 3 * g;
      order_.push_back(Test{false, group[0], group[1], group[2],
                            call.shape ? group[2] != 1 : group[2] < 0});
    }
  }

  const std::vector<Test>& order() const { return order_; }
  const ClosestCandidate& result() const { return best_; }

  // The candidate p at (column, row), measured and kept if it comes closer.
  void Visit(int64_t p, int64_t column, int64_t row) {
    const int32_t tolerance = call_.tolerance;
    if (!call_.shape) {
      // Most pixels fail the first point's own test: they come closest only
      // by that distance, and help the whole pattern only below the lowest
      // tolerance so far.
      const int32_t d = ColorDistance(px_[p], call_.firstColor);
      if (d > tolerance) {
        const int64_t shortfall = static_cast<int64_t>(d) - tolerance;
        if (best_.shown < 0 || (best_.passed == 0 && shortfall < best_.shortfall)) {
          best_.shown = p;
          best_.passed = 0;
          best_.shortfall = shortfall;
        }
        if (d >= best_.lowestTolerance) return;
      }
    }
    // In one walk over the tests in list order: how many pass before the
    // first failure (for the candidate that came closest), and the
    // tolerances at which every test holds here, low <= tolerance <= high
    // (for the similarity that finds the whole pattern).
    size_t passed = 0;
    bool failed = false;
    int64_t shortfall = INT64_MAX;
    int64_t low = 0, high = INT64_MAX;
    bool possible = true;
    for (size_t j = 0; j < order_.size() && (!failed || possible); ++j) {
      const Outcome t = Measure(order_[j], p, column, row);
      if (!failed) {
        if (t.holds) {
          ++passed;
        } else {
          failed = true;
          shortfall = ShortfallOf(t);
        }
      }
      if (!possible) continue;
      if (!t.inside) {
        possible = false;
      } else if (t.farther) {
        high = std::min<int64_t>(high, static_cast<int64_t>(t.distance) - 1);
      } else {
        low = std::max<int64_t>(low, t.distance);
      }
      possible = possible && low <= high && low < best_.lowestTolerance;
    }
    if (best_.shown < 0 || passed > best_.passed ||
        (passed == best_.passed && shortfall < best_.shortfall)) {
      best_.shown = p;
      best_.passed = passed;
      best_.shortfall = shortfall;
    }
    if (possible) best_.lowestTolerance = low;
  }

 private:
  struct Outcome {
    bool inside = false, holds = false, farther = false;
    int32_t distance = 0;
  };

  // The same tests as TestOne, without the positions.
  Outcome Measure(const Test& test, int64_t p, int64_t column, int64_t row) const {
    Outcome o;
    o.farther = test.farther;
    if (test.firstPoint) {
      o.inside = true;
      o.distance = ColorDistance(px_[p], call_.firstColor);
      o.holds = o.distance <= call_.tolerance;
      return o;
    }
    const int64_t q = OffsetIndexAt(p, column, row, test.dx, test.dy, s_.width, s_.gridCount());
    if (q < 0) return o;
    o.inside = true;
    if (call_.shape) {
      o.distance = MaxChannelDifference(px_[q], px_[p]);
      o.holds = ShapeGroupHoldsAtDifference(o.distance, test.value, call_.tolerance);
    } else {
      o.distance = ColorDistance(px_[q], GroupColorWord(test.value));
      o.holds = GroupHoldsAtDistance(o.distance, test.value, call_.tolerance);
    }
    return o;
  }

  int64_t ShortfallOf(const Outcome& o) const {
    if (!o.inside) return INT64_MAX;
    return o.farther ? static_cast<int64_t>(call_.tolerance) - o.distance + 1
                     : static_cast<int64_t>(o.distance) - call_.tolerance;
  }

  const PatternCall& call_;
  const DisplaySnapshot& s_;
  const uint32_t* px_;
  std::vector<Test> order_;
  ClosestCandidate best_;
};

#if defined(VESK_SSE2)
// Eight candidates of one row at once: whether visiting any of them could
// change what the walk keeps. Each test's measure comes from the
// multi-point methods' own eight-pixel kernels (the distance of
// DistanceTest8, the channel differences of MaxDifferences8), in 16-bit
// lanes; the figures that decide (tolerances, shortfalls) are bound to the
// lanes' range so that every comparison decides as the 64-bit one. A block
// is skipped only when no candidate in it passes more tests than the best
// so far, nor as many with a smaller shortfall, nor every test at a
// tolerance below the lowest so far: Visit would keep nothing of it, and
// the best so far only gets harder to beat.
class CandidateFilter8 {
 public:
  CandidateFilter8(const PatternCall& call, const DisplaySnapshot& s,
                   const std::vector<CandidateWalk::Test>& order)
      : call_(call), s_(s), order_(order), px_(s.grid.pixels.get()),
        tolerance_(_mm_set1_epi16(static_cast<short>(Bound(call.tolerance)))) {
    for (const CandidateWalk::Test& t : order) {
      if (call.shape) continue;
      const uint32_t color = t.firstPoint ? call.firstColor : GroupColorWord(t.value);
      tests_.emplace_back(color, call.tolerance);
    }
    // Where the offset points of eight candidates all lie in the snapshot:
    // columns [columnLo, columnHi] for the first of the eight, rows from
    // rowLo, and no point past the last pixel.
    for (const CandidateWalk::Test& t : order) {
      if (t.firstPoint) continue;
      columnLo_ = std::max<int64_t>(columnLo_, -static_cast<int64_t>(t.dx));
      columnHi_ = std::min<int64_t>(columnHi_, static_cast<int64_t>(s.width) - 8 - t.dx);
      rowLo_ = std::max<int64_t>(rowLo_, -static_cast<int64_t>(t.dy));
      furthest_ = std::max<int64_t>(furthest_, static_cast<int64_t>(t.dy) * s.width + t.dx);
    }
  }

  // The eight candidates from index `at` (column `column` of row `row`) can
  // all be measured here.
  bool Covers(int64_t at, int64_t column, int64_t row) const {
    return column >= columnLo_ && column <= columnHi_ && row >= rowLo_ &&
           at + furthest_ + 7 < s_.gridCount();
  }

  // Some candidate of the eight could change `best`.
  bool MayMatter(int64_t at, const ClosestCandidate& best) const {
    if (best.shown < 0) return true;
    const __m128i one = _mm_set1_epi16(1);
    __m128i passed = _mm_setzero_si128();
    __m128i alive = _mm_cmpeq_epi16(passed, passed);
    __m128i low = _mm_setzero_si128(), high = _mm_set1_epi16(32767);
    __m128i atBest = _mm_setzero_si128();  // the measure of test best.passed
    const size_t bestTest = best.passed;
    for (size_t j = 0; j < order_.size(); ++j) {
      const CandidateWalk::Test& t = order_[j];
      const int64_t q0 = at + static_cast<int64_t>(t.dy) * s_.width + t.dx;
      const __m128i d = call_.shape ? MaxDifferences8(px_ + q0, px_ + at)
                                    : tests_[j].Distances(px_ + (t.firstPoint ? at : q0));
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
    if (bestTest < order_.size()) {
      __m128i shorter;  // a smaller shortfall at test bestTest
      if (best.shortfall == INT64_MAX) {
        shorter = _mm_cmpeq_epi16(passed, passed);
      } else if (order_[bestTest].farther) {
        // tolerance - d + 1 < shortfall: d > tolerance + 1 - shortfall
        const int64_t y = static_cast<int64_t>(call_.tolerance) + 1 - best.shortfall;
        shorter = _mm_cmpgt_epi16(atBest, _mm_set1_epi16(static_cast<short>(Bound(y))));
      } else {
        // d - tolerance < shortfall: d > tolerance + shortfall - 1 fails
        const int64_t x = static_cast<int64_t>(call_.tolerance) + best.shortfall - 1;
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

  // Tests beyond this many are counted in lanes that could overflow.
  static constexpr size_t kMostTests = 30000;

 private:
  // Measures lie in 0..765: a bound in -1..766 compares alike.
  static int32_t Bound(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -1, 766)); }

  const PatternCall& call_;
  const DisplaySnapshot& s_;
  const std::vector<CandidateWalk::Test>& order_;
  const uint32_t* px_;
  __m128i tolerance_;
  std::vector<DistanceTest8> tests_;
  int64_t columnLo_ = 0, columnHi_ = INT64_MAX, rowLo_ = 0, furthest_ = 0;
};
#endif

// The candidates of rows [r0, r1) that could change what the walk keeps,
// found with rows of bits (BandBits) and visited in scan order: those that
// pass the tests before the best so far's first failure and come closer at
// that test (more tests, or a smaller shortfall there), and those at which
// every test could hold at a tolerance below the lowest so far (each
// non-farther test's distance below it, each farther test's above 0). The
// best so far only gets harder to beat, so a candidate outside both could
// change nothing when its turn comes. Only for the color searches: a
// FindShape group compares with the candidate's own pixel.
class BandWalk {
 public:
  BandWalk(const PatternCall& call, const DisplaySnapshot& s, CandidateWalk& walk)
      : call_(call), s_(s), walk_(walk), bits_(s.grid.pixels.get(), s.gridCount(), s.width) {
    int64_t low = 0, high = 0;
    for (const CandidateWalk::Test& t : walk.order()) {
      low = std::min<int64_t>(low, t.dy);
      high = std::max<int64_t>(high, t.dy);
    }
    bandRows_ = std::max<int64_t>(high - low + 1, 16);
  }

  int64_t bandRows() const { return bandRows_; }

  void Walk(int64_t r0, int64_t r1, bool forward) {
    const ClosestCandidate& best = walk_.result();
    const std::vector<CandidateWalk::Test>& order = walk_.order();
    const int64_t t = call_.tolerance;
    // Those that come closer: every test before best.passed holds, and test
    // best.passed holds or falls short by less than best.shortfall.
    std::vector<OffsetTest> closer;
    const bool canBeat = best.shown < 0 || best.passed < order.size();
    for (size_t j = 0; canBeat && best.shown >= 0 && j <= best.passed; ++j) {
      int64_t tolerance = t;
      if (j == best.passed) {
        const int64_t s = best.shortfall;
        // non-farther: distance - t < s; farther: t - distance + 1 < s.
        tolerance = s == INT64_MAX ? (order[j].farther ? -1 : 765)
                                   : (order[j].farther ? t + 1 - s : t + s - 1);
      }
      closer.push_back(TestOf(order[j], Bound(tolerance)));
    }
    // Those that could pass every test below the lowest tolerance so far.
    std::vector<OffsetTest> lower;
    const int64_t lowest = best.lowestTolerance;
    if (lowest > 0) {
      for (const CandidateWalk::Test& test : order) {
        lower.push_back(test.farther ? TestOf(test, 0)
                                     : TestOf(test, Bound(lowest == INT64_MAX ? 765 : lowest - 1)));
      }
    }
    // Both sets, as one row of bits each.
    std::vector<uint64_t> visit;
    const size_t words = bits_.words();
    if (best.shown < 0) {
      visit.assign(static_cast<size_t>(r1 - r0) * words, ~uint64_t{0});
    } else {
      visit.assign(static_cast<size_t>(r1 - r0) * words, 0);
      for (const std::vector<OffsetTest>* tests : {&closer, &lower}) {
        if (tests->empty() || !bits_.Keep(r0, r1, *tests)) continue;
        for (const int64_t r : bits_.live()) {
          const uint64_t* row = bits_.Row(r);
          for (size_t i = 0; i < words; ++i) visit[static_cast<size_t>(r - r0) * words + i] |= row[i];
        }
      }
    }
    const int64_t w = s_.width, n = s_.gridCount();
    for (int64_t k = 0; k < r1 - r0; ++k) {
      const int64_t row = forward ? r0 + k : r1 - 1 - k;
      const uint64_t* bits = visit.data() + static_cast<size_t>(row - r0) * words;
      const int64_t length = std::min<int64_t>(w, n - row * w);
      for (size_t step = 0; step < words; ++step) {
        const size_t i = forward ? step : words - 1 - step;
        for (uint64_t word = bits[i]; word != 0;) {
          const int bit = forward ? __builtin_ctzll(word) : 63 - __builtin_clzll(word);
          word &= ~(uint64_t{1} << bit);
          const int64_t column = 64 * static_cast<int64_t>(i) + bit;
          if (column < length) walk_.Visit(row * w + column, column, row);
        }
      }
    }
  }

 private:
  // Distances lie in 0..765: a tolerance bound to -1..765 decides alike.
  static int32_t Bound(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -1, 765)); }

  OffsetTest TestOf(const CandidateWalk::Test& test, int32_t tolerance) const {
    if (test.firstPoint) return OffsetTest{0, 0, call_.firstColor, tolerance, false};
    return OffsetTest{test.dx, test.dy, GroupColorWord(test.value), tolerance, test.farther};
  }

  const PatternCall& call_;
  const DisplaySnapshot& s_;
  CandidateWalk& walk_;
  BandBits bits_;
  int64_t bandRows_ = 16;
};

// Patterns of more tests than this walk their rows after the first by bands
// of bits.
constexpr size_t kBandTests = 8;

}  // namespace

ClosestCandidate FindClosestCandidatePlain(const PatternCall& call, const DisplaySnapshot& s) {
  CandidateWalk walk(call, s);
  if (!s.grid.holds() || s.gridCount() <= 0 || s.width <= 0) return walk.result();
  if (call.iType != kScanForward && call.iType != kScanBackward) return walk.result();
  const int64_t n = s.gridCount();
  const bool forward = call.iType == kScanForward;
  for (int64_t k = 0; k < n; ++k) {
    const int64_t p = forward ? k : n - 1 - k;
    walk.Visit(p, p % s.width, p / s.width);
  }
  return walk.result();
}

ClosestCandidate FindClosestCandidate(const PatternCall& call, const DisplaySnapshot& s) {
  CandidateWalk walk(call, s);
  if (!s.grid.holds() || s.gridCount() <= 0 || s.width <= 0) return walk.result();
  if (call.iType != kScanForward && call.iType != kScanBackward) return walk.result();
  const int64_t n = s.gridCount(), w = s.width;
  const int64_t rows = (n + w - 1) / w;
  const bool forward = call.iType == kScanForward;
  // A long color pattern: the first row candidate by candidate, the rest in
  // bands of bits.
  if (!call.shape && walk.order().size() > kBandTests) {
    const int64_t first = forward ? 0 : rows - 1;
    const int64_t end = std::min(first * w + w, n);
    for (int64_t k = 0; k < end - first * w; ++k) {
      const int64_t p = forward ? first * w + k : end - 1 - k;
      walk.Visit(p, p - first * w, first);
    }
    try {
      BandWalk bands(call, s, walk);
      // Bands of one row, then twice as many rows each time: the bits of
      // a band are chosen by the best at its start, which the first rows
      // make much better.
      for (int64_t k = 1, band = 1; k < rows; k += band, band = std::min(2 * band, bands.bandRows())) {
        const int64_t r0 = forward ? k : std::max<int64_t>(rows - k - band, 0);
        const int64_t r1 = forward ? std::min(k + band, rows) : rows - k;
        bands.Walk(r0, r1, forward);
      }
    } catch (const std::bad_alloc&) {
      return FindClosestCandidatePlain(call, s);
    }
    return walk.result();
  }
#if defined(VESK_SSE2)
  if (walk.order().size() > CandidateFilter8::kMostTests) return FindClosestCandidatePlain(call, s);
  const CandidateFilter8 filter(call, s, walk.order());
  // Row after row in scan order, each row's candidates in scan order, eight
  // at a time where the filter can measure them.
  for (int64_t k = 0; k < rows; ++k) {
    const int64_t row = forward ? k : rows - 1 - k;
    const int64_t rowStart = row * w;
    const int64_t rowEnd = std::min(rowStart + w, n);
    if (forward) {
      for (int64_t p = rowStart; p < rowEnd;) {
        if (p + 8 <= rowEnd && filter.Covers(p, p - rowStart, row)) {
          if (filter.MayMatter(p, walk.result())) {
            for (int64_t i = p; i < p + 8; ++i) walk.Visit(i, i - rowStart, row);
          }
          p += 8;
        } else {
          walk.Visit(p, p - rowStart, row);
          ++p;
        }
      }
    } else {
      for (int64_t p = rowEnd; p > rowStart;) {
        if (p - 8 >= rowStart && filter.Covers(p - 8, p - 8 - rowStart, row)) {
          if (filter.MayMatter(p - 8, walk.result())) {
            for (int64_t i = p - 1; i >= p - 8; --i) walk.Visit(i, i - rowStart, row);
          }
          p -= 8;
        } else {
          --p;
          walk.Visit(p, p - rowStart, row);
        }
      }
    }
  }
  return walk.result();
#else
  return FindClosestCandidatePlain(call, s);
#endif
}

PatternAnalysis AnalyzePattern(Platform& platform, const PatternCall& call) {
  PatternAnalysis a;
  a.snapshot = WorkbenchSnapshot(platform, call.left, call.top, call.right, call.bottom, a.tooLarge);
  if (!a.snapshot.grid.holds() || !call.features.ok) return a;
  a.captured = true;
  const DisplaySnapshot& s = a.snapshot;
  a.answer = SearchPattern(call, s, call.similarity);
  if (a.answer >= 0) {
    a.shown = a.answer;
    a.tests = TestsAt(call, s, a.answer);
    a.passed = a.tests.size();
    a.reachable = true;
    a.neededSimilarity = call.similarity;
    a.foundAtNeeded = a.answer;
    return a;
  }
  if (call.iType != kScanForward && call.iType != kScanBackward) return a;
  const ClosestCandidate closest = FindClosestCandidate(call, s);
  a.shown = closest.shown;
  if (a.shown >= 0) {
    a.tests = TestsAt(call, s, a.shown);
    a.passed = closest.passed;
  }
  if (closest.lowestTolerance != INT64_MAX) {
    a.neededSimilarity = LargestSimilarityForDistance(static_cast<int32_t>(closest.lowestTolerance));
    a.foundAtNeeded = SearchPattern(call, s, a.neededSimilarity);
    a.reachable = a.foundAtNeeded >= 0;
  }
  return a;
}

namespace {

std::string GroupText(const PatternCall& call, const PointTest& t) {
  std::string text = std::to_string(t.dx) + "|" + std::to_string(t.dy) + "|";
  if (call.shape) {
    text += t.value == 1 ? "1 (same color)" : std::to_string(t.value) + " (different color)";
  } else {
    const uint32_t magnitude = t.value < 0 ? 0u - static_cast<uint32_t>(t.value)
                                           : static_cast<uint32_t>(t.value);
    text += (t.value < 0 ? "-" : "") + FormatColorWord(GroupColorWord(static_cast<int32_t>(magnitude)));
  }
  return text;
}

std::string TestName(const PatternCall& call, const PointTest& t, size_t k) {
  if (t.firstPoint) return "first point";
  return "group " + std::to_string(k + (call.shape ? 1 : 0)) + " (" + GroupText(call, t) + ")";
}

// Where the test stands and at which similarities it holds.
std::string TestLine(const PatternCall& call, const PointTest& t, size_t k) {
  std::string line = TestName(call, t, k);
  if (!t.inside) return line + ": its point lies outside the rectangle, so it fails at any similarity";
  line += " at " + Point(t.x, t.y) + ": color " + FormatColorWord(t.pixel) + ", " +
          (call.shape ? "largest channel difference " : "distance ") +
          std::to_string(t.distance) + (t.holds ? ", holds" : ", fails") +
          " (tolerance " + std::to_string(call.tolerance) + ")";
  if (!t.farther) {
    line += "; holds up to similarity " + FloatText(LargestSimilarityForDistance(t.distance));
    if (t.holds) line += ", margin " + std::to_string(call.tolerance - t.distance);
  } else if (t.distance <= 0) {
    line += "; holds at no similarity that lets the first point pass";
  } else {
    line += "; holds from similarity " + FloatText(SmallestSimilarityForTolerance(t.distance - 1));
    if (t.holds) line += ", margin " + std::to_string(t.distance - 1 - call.tolerance);
  }
  return line;
}

std::vector<std::string> ExplainPattern(const CallView& view, const PatternCall& call,
                                        const PatternAnalysis& a) {
  std::vector<std::string> lines;
  const std::string name = MethodName(view);
  if (a.tooLarge) {
    lines.push_back(name + ": the rectangle lies far off the screen; --explain looks at "
                    "rectangles on the screen");
    return lines;
  }
  if (!a.captured) {
    lines.push_back(name + ": the rectangle could not be copied, so nothing was searched");
    return lines;
  }
  const DisplaySnapshot& s = a.snapshot;
  lines.push_back(name + " searched " + Point(s.left, s.top) + " to " + Point(s.right, s.bottom) +
                  " at similarity " + FloatText(call.similarity) + " (tolerance " +
                  std::to_string(call.tolerance) + ")");
  if (call.features.count % 3 != 0) {
    lines.push_back("the feature string's last group has only " +
                    std::to_string(call.features.count % 3) + " value(s) and is left out");
  }
  if (call.iType != kScanForward && call.iType != kScanBackward) {
    lines.push_back("iType " + std::to_string(call.iType) +
                    " searches nothing: 1 scans forward, 0 backward");
    return lines;
  }
  if (a.answer >= 0) {
    lines.push_back("found " + Point(s.left + a.answer % s.width, s.top + a.answer / s.width) +
                    "; the margin of each test there:");
    for (size_t k = 0; k < a.tests.size(); ++k) lines.push_back("  " + TestLine(call, a.tests[k], k));
    return lines;
  }
  if (a.shown >= 0) {
    lines.push_back("closest: " + Point(s.left + a.shown % s.width, s.top + a.shown / s.width) +
                    ", where " + std::to_string(a.passed) + " of " +
                    std::to_string(a.tests.size()) + " tests pass in order");
    if (a.passed < a.tests.size()) {
      lines.push_back("  first to fail: " + TestLine(call, a.tests[a.passed], a.passed));
    }
  }
  if (a.reachable) {
    const int64_t p = a.foundAtNeeded;
    lines.push_back("the whole pattern is found at similarity " + FloatText(a.neededSimilarity) +
                    ": " + name + " answers " +
                    Point(s.left + p % s.width, s.top + p / s.width));
  } else {
    lines.push_back("no similarity makes the whole pattern match in this rectangle");
  }
  return lines;
}

}  // namespace

// ---- FindColor, FindColorBlock ----------------------------------------------

namespace {

// Why a walk of the whole-screen family visits nothing.
std::string EmptyWalkText(EmptyWalk empty, int32_t direct) {
  switch (empty) {
    case EmptyWalk::kNone: break;
    case EmptyWalk::kNoScanOrder:
      return "nDirect " + std::to_string(direct) + " names no scan order, so nothing is walked";
    case EmptyWalk::kReversed: return "the rectangle is reversed, so nothing is walked";
    case EmptyWalk::kBlockBelowOne: return "a block needs a width and a height of at least 1";
    case EmptyWalk::kBlockLargerThanRect: return "the block is larger than the rectangle";
    case EmptyWalk::kNoScreenPixel: return "the rectangle has no pixel on the screen";
  }
  return "";
}

std::vector<std::string> ExplainFindColor(const FindColorCall& call, const FindColorEvidence& a) {
  if (!a.captured) return {"FindColor: the screen could not be copied"};
  if (a.empty != EmptyWalk::kNone) return {"FindColor: " + EmptyWalkText(a.empty, call.direct)};
  std::vector<std::string> lines;
  const std::string wanted = FormatColorText(a.target.bytes[0], a.target.bytes[1], a.target.bytes[2]);
  lines.push_back("FindColor looked for " + wanted + " at similarity " + FloatText(call.similarity) +
                  "; the most similar pixel walked has similarity " +
                  SimilarityText(a.bestSimilarity));
  if (a.at.found) {
    lines.push_back("closest: " + Point(a.at.x, a.at.y) + ", color " +
                    FormatColorText(a.color[0], a.color[1], a.color[2]) + ", similarity " +
                    SimilarityText(a.similarityAt) + "; FindColor answers it up to similarity " +
                    FloatText(a.threshold));
  }
  return lines;
}

std::vector<std::string> ExplainFindColorBlock(const FindColorBlockCall& call,
                                               const FindColorBlockEvidence& a) {
  if (!a.captured) return {"FindColorBlock: the screen could not be copied"};
  if (a.empty != EmptyWalk::kNone) return {"FindColorBlock: " + EmptyWalkText(a.empty, call.direct)};
  std::vector<std::string> lines;
  const std::string size = std::to_string(call.width) + "x" + std::to_string(call.height);
  if (a.largest.w > 0) {
    lines.push_back("largest solid block of the color at similarity " + FloatText(call.similarity) +
                    ": " + std::to_string(a.largest.w) + "x" + std::to_string(a.largest.h) +
                    " at " + Point(a.largest.x, a.largest.y) + " (asked " + size + ")");
  } else {
    lines.push_back("no pixel of the screen part of the rectangle has the color at similarity " +
                    FloatText(call.similarity));
  }
  if (a.reachable) {
    lines.push_back("a " + size + " block is found up to similarity " + FloatText(a.threshold) +
                    ": FindColorBlock answers " + Point(a.at.x, a.at.y));
  } else {
    lines.push_back("no " + size + " block lies in the screen part of the rectangle");
  }
  return lines;
}

}  // namespace

// ---- the counts ----------------------------------------------------------------

namespace {

std::string CountsLine(const std::string& what, float asked,
                       const std::vector<std::pair<float, int64_t>>& counts) {
  std::string line = what + " at nearby similarities:";
  for (const auto& c : counts) {
    line += " " + FloatText(c.first) + ": " + std::to_string(c.second);
    if (c.first == asked) line += " (asked)";
    line += ",";
  }
  line.pop_back();
  return line;
}

std::vector<std::string> ExplainCountColor(Platform& platform, const CallView& call) {
  bool tooLarge = false;
  DisplaySnapshot s = WorkbenchSnapshot(platform, call.arg(0).i, call.arg(1).i, call.arg(2).i,
                                        call.arg(3).i, tooLarge);
  if (tooLarge) return {"CountColor: the rectangle lies far off the screen; --explain looks at rectangles on the screen"};
  if (!s.grid.holds()) return {"CountColor: the rectangle could not be copied"};
  std::vector<std::pair<float, int64_t>> counts;
  for (float sim : NearbySimilarities(call.arg(5).f)) {
    const int64_t n = CountInSnapshot(s, CountColorTestOf(call.arg(4).text, sim));
    counts.emplace_back(sim, n > 0 ? n : -1);  // CountColor answers -1 for none
  }
  return {CountsLine("CountColor", call.arg(5).f, counts)};
}

std::vector<std::string> ExplainBlocks(Platform& platform, const CallView& call) {
  const std::string name = MethodName(call);
  const PixelImage image = TakeScreenImage(platform);
  if (!image.holds()) return {name + ": the screen could not be copied"};
  LabelRequest request;
  request.left = call.arg(0).i;
  request.top = call.arg(1).i;
  request.right = call.arg(2).i;
  request.bottom = call.arg(3).i;
  request.target = ParseColorTarget(call.arg(4).text.c_str());
  const float asked = call.arg(5).f;
  std::vector<std::pair<float, int64_t>> counts;
  // The labelling costs as much as the call: the asked similarity and one
  // step to each side.
  for (float sim : NearbySimilarities(asked)) {
    if (sim != asked && std::fabs(static_cast<double>(sim) - asked) > 0.051) continue;
    request.threshold = sim;
    int32_t count = 0;
    if (CountRootPieces(image, request, count) != LabelStatus::kOk) count = 0;
    counts.emplace_back(sim, count);
  }
  return {CountsLine("blocks", asked, counts)};
}

}  // namespace

// ---- all methods -----------------------------------------------------------

std::vector<std::string> Explain(Platform& platform, const CallView& call) {
  if (call.kept != nullptr) {
    if (const auto* k = call.kept->Get<FindColorCall, FindColorOutcome>()) {
      return ExplainFindColor(k->call, *k->outcome.evidence);
    }
    if (const auto* k = call.kept->Get<FindColorBlockCall, FindColorBlockOutcome>()) {
      return ExplainFindColorBlock(k->call, *k->outcome.evidence);
    }
  }
  PatternCall pattern;
  if (PatternCallOf(call, pattern)) {
    const PatternAnalysis a = AnalyzePattern(platform, pattern);
    return ExplainPattern(call, pattern, a);
  }
  std::vector<std::string> lines;
  switch (call.id()) {
    case MethodId::kCountColor:
      return ExplainCountColor(platform, call);
    case MethodId::kCountBlockNum:
    case MethodId::kGetBlockRange:
      return ExplainBlocks(platform, call);
    default:
      return {MethodName(call) + ": nothing to explain; --explain looks at the searches and counts"};
  }
}

}  // namespace vesk::workbench
