#include "snapshot/closest_candidate.h"

#include <algorithm>
#include <climits>
#include <new>

#include "snapshot/bit_rows.h"
#include "snapshot/group_test.h"
#include "snapshot/multi_color.h"
#include "snapshot/shape.h"

namespace vesk {
namespace {

int32_t CountOf(const PixelImage& grid) { return static_cast<int32_t>(grid.count()); }

}  // namespace

std::vector<CandidateTest> CandidateTestsOf(const PatternSearch& search) {
  std::vector<CandidateTest> order;
  if (!search.shape) order.push_back(CandidateTest{true, 0, 0, 0, false});
  for (size_t g = 0; g < search.features.groupCount(); ++g) {
    const int32_t* group = search.features.values.get() + 3 * g;
    order.push_back(CandidateTest{false, group[0], group[1], group[2],
                                  search.shape ? group[2] != 1 : group[2] < 0});
  }
  return order;
}

int64_t PatternIndex(const PatternSearch& search, const PixelImage& grid, int32_t tolerance) {
  if (!grid.holds() || !search.features.ok) return -1;
  if (search.shape) {
    return FindShapeIndex(grid.pixels.get(), CountOf(grid), grid.width,
                          search.features.values.get(), search.features.count, tolerance);
  }
  return FindMultiColorIndex(grid.pixels.get(), CountOf(grid), grid.width, search.firstColor,
                             search.features.values.get(), search.features.count, tolerance,
                             search.iType);
}

namespace {

// One walk over the candidates of a search in its scan order, keeping
// the candidate that came closest (most tests passed in list order, then the
// smaller shortfall at the first failing test, then the earlier in scan
// order) and the smallest tolerance at which some candidate passes every
// test. Visit is the whole rule for one candidate; the walks differ only in
// which candidates they visit.
class CandidateWalk {
 public:
  CandidateWalk(const PatternSearch& call, const PixelImage& grid)
      : call_(call), px_(grid.pixels.get()), width_(grid.width), count_(CountOf(grid)),
        order_(CandidateTestsOf(call)) {}

  const std::vector<CandidateTest>& order() const { return order_; }
  // The search's figures, for the eight-candidate filter.
  CandidateSearch search() const {
    return CandidateSearch{px_, count_, width_, call_.shape, call_.firstColor, call_.tolerance, &order_};
  }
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

  // The same tests as PatternTestsAt, without the positions.
  Outcome Measure(const CandidateTest& test, int64_t p, int64_t column, int64_t row) const {
    Outcome o;
    o.farther = test.farther;
    if (test.firstPoint) {
      o.inside = true;
      o.distance = ColorDistance(px_[p], call_.firstColor);
      o.holds = o.distance <= call_.tolerance;
      return o;
    }
    const int64_t q = OffsetIndexAt(p, column, row, test.dx, test.dy, width_, count_);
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

  const PatternSearch& call_;
  const uint32_t* px_;
  int32_t width_, count_;
  std::vector<CandidateTest> order_;
  ClosestCandidate best_;
};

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
  BandWalk(const PatternSearch& call, const PixelImage& grid, CandidateWalk& walk)
      : call_(call), width_(grid.width), count_(CountOf(grid)), walk_(walk),
        bits_(grid.pixels.get(), CountOf(grid), grid.width) {
    int64_t low = 0, high = 0;
    for (const CandidateTest& t : walk.order()) {
      low = std::min<int64_t>(low, t.dy);
      high = std::max<int64_t>(high, t.dy);
    }
    bandRows_ = std::max<int64_t>(high - low + 1, 16);
  }

  int64_t bandRows() const { return bandRows_; }

  void Walk(int64_t r0, int64_t r1, bool forward) {
    const ClosestCandidate& best = walk_.result();
    const std::vector<CandidateTest>& order = walk_.order();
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
      for (const CandidateTest& test : order) {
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
    const int64_t w = width_, n = count_;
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

  OffsetTest TestOf(const CandidateTest& test, int32_t tolerance) const {
    if (test.firstPoint) return OffsetTest{0, 0, call_.firstColor, tolerance, false};
    return OffsetTest{test.dx, test.dy, GroupColorWord(test.value), tolerance, test.farther};
  }

  const PatternSearch& call_;
  int32_t width_, count_;
  CandidateWalk& walk_;
  BandBits bits_;
  int64_t bandRows_ = 16;
};

// Patterns of more tests than this walk their rows after the first by bands
// of bits.
constexpr size_t kBandTests = 8;

}  // namespace

ClosestCandidate FindClosestCandidatePlain(const PatternSearch& call, const PixelImage& grid) {
  CandidateWalk walk(call, grid);
  const int64_t n = CountOf(grid), w = grid.width;
  if (!grid.holds() || n <= 0 || w <= 0) return walk.result();
  if (call.iType != kScanForward && call.iType != kScanBackward) return walk.result();
  const bool forward = call.iType == kScanForward;
  for (int64_t k = 0; k < n; ++k) {
    const int64_t p = forward ? k : n - 1 - k;
    walk.Visit(p, p % w, p / w);
  }
  return walk.result();
}

ClosestCandidate FindClosestCandidate(const PatternSearch& call, const PixelImage& grid) {
  CandidateWalk walk(call, grid);
  const int64_t n = CountOf(grid), w = grid.width;
  if (!grid.holds() || n <= 0 || w <= 0) return walk.result();
  if (call.iType != kScanForward && call.iType != kScanBackward) return walk.result();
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
      BandWalk bands(call, grid, walk);
      // Bands of one row, then twice as many rows each time: the bits of
      // a band are chosen by the best at its start, which the first rows
      // make much better.
      for (int64_t k = 1, band = 1; k < rows; k += band, band = std::min(2 * band, bands.bandRows())) {
        const int64_t r0 = forward ? k : std::max<int64_t>(rows - k - band, 0);
        const int64_t r1 = forward ? std::min(k + band, rows) : rows - k;
        bands.Walk(r0, r1, forward);
      }
    } catch (const std::bad_alloc&) {
      return FindClosestCandidatePlain(call, grid);
    }
    return walk.result();
  }
  if (walk.order().size() > CandidateFilter8::kMostTests) return FindClosestCandidatePlain(call, grid);
  const CandidateFilter8 filter(walk.search());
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
}

FoundPoint PatternPointOf(const DisplaySnapshot& snapshot, int64_t p, bool backward) {
  FoundPoint point;
  if (p < 0 || snapshot.grid.width <= 0) return point;
  point.found = true;
  SnapshotPointOf(snapshot, p, backward, point.x, point.y);
  return point;
}

std::vector<PointTest> PatternTestsAt(const PatternSearch& search, const DisplaySnapshot& snapshot,
                                      int64_t p) {
  const uint32_t* px = snapshot.grid.pixels.get();
  const int32_t w = snapshot.grid.width, n = snapshot.gridCount();
  const FoundPoint at = PatternPointOf(snapshot, p, search.iType == kScanBackward);
  std::vector<PointTest> tests;
  for (const CandidateTest& c : CandidateTestsOf(search)) {
    PointTest t;
    t.firstPoint = c.firstPoint;
    t.dx = c.dx;
    t.dy = c.dy;
    t.value = c.value;
    t.farther = c.farther;
    const int64_t q = c.firstPoint ? p : OffsetIndexAt(p, p % w, p / w, c.dx, c.dy, w, n);
    if (q >= 0) {  // outside: the group fails whatever it asks
      t.inside = true;
      // The points stand where the rectangle has them, their offsets from
      // the candidate's (the grid stands for the rectangle within every
      // offset of the groups).
      t.x = static_cast<int32_t>(static_cast<int64_t>(at.x) + c.dx);
      t.y = static_cast<int32_t>(static_cast<int64_t>(at.y) + c.dy);
      t.pixel = px[q] & 0x00FFFFFFu;
      if (c.firstPoint) {
        t.distance = ColorDistance(px[p], search.firstColor);
        t.holds = t.distance <= search.tolerance;
      } else if (search.shape) {
        t.distance = MaxChannelDifference(px[q], px[p]);
        t.holds = ShapeGroupHolds(px[q], px[p], c.value, search.tolerance);
      } else {
        t.distance = ColorDistance(px[q], GroupColorWord(c.value));
        t.holds = GroupHolds(px[q], c.value, search.tolerance);
      }
    }
    tests.push_back(t);
  }
  return tests;
}

}  // namespace vesk
