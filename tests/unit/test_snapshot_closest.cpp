// What came closest in the multi-point searches (the evidence of --explain
// and --mark): the walk over the candidates that skips what cannot change
// its result against the walk that visits every one, and the eight-candidate
// filter against its plain twin.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "capture/display_snapshot.h"
#include "snapshot/candidate_kernels.h"
#include "snapshot/closest_candidate.h"
#include "snapshot/multi_color.h"
#include "snapshot/shape.h"
#include "workbench_fixtures.h"
#include "workbench_jpeg.h"

namespace vesk {
namespace {

using test::ButtonsScreen;
using test::Jpeg;
using test::TestImage;

// The search of a call given as the command line gives it: the method's
// name, the rectangle, then the rest in the method's order.
PatternSearch SearchOf(const std::vector<std::string>& f) {
  const auto i = [&](size_t k) { return static_cast<int32_t>(std::stol(f[k])); };
  if (f[0] == "FindShape") return PatternSearchOf(FindShapeCall{i(1), i(2), i(3), i(4), f[5], std::stof(f[6])});
  return PatternSearchOf(FindMultiColorCall{i(1), i(2), i(3), i(4), f[5], f[6], std::stof(f[7]),
                                            f.size() > 8 ? i(8) : kScanForward});
}

void ExpectSameCandidate(const ClosestCandidate& fast, const ClosestCandidate& plain, int round) {
  ASSERT_EQ(fast.shown, plain.shown) << "round " << round;
  ASSERT_EQ(fast.passed, plain.passed) << "round " << round;
  ASSERT_EQ(fast.shortfall, plain.shortfall) << "round " << round;
  ASSERT_EQ(fast.lowestTolerance, plain.lowestTolerance) << "round " << round;
}

// The eight-at-a-time walk over the candidates keeps what the one-by-one
// walk keeps, on random screens of a few colors (so that distances fall on
// both sides of the tolerance and many candidates tie), random patterns of
// both families, both scan orders and tolerances from below 0 to the limits.
TEST(SnapshotClosestTest, ClosestCandidateMatchesThePlainWalk) {
  std::mt19937 rng(20261224u);
  auto between = [&](int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  };
  const uint32_t palette[] = {0x3C8CDCu, 0x202020u, 0xF0F0F0u, 0x3D8CDBu, 0x000000u, 0xFFFFFFu};
  int differentBests = 0;
  for (int round = 0; round < 1500; ++round) {
    DisplaySnapshot s;
    s.width = between(1, 40);
    s.height = between(1, 12);
    const int32_t n = s.width * s.height;
    s.left = between(-5, 5);
    s.top = between(-5, 5);
    s.right = s.left + s.width - 1;
    s.bottom = s.top + s.height - 1;
    s.grid.Hold(s.width, s.height, PixelWords(new uint32_t[n]));
    s.grid.originX = s.left;
    s.grid.originY = s.top;
    const int colors = between(1, 6);
    for (int32_t i = 0; i < n; ++i) {
      uint32_t w = palette[between(0, colors - 1)];
      if (between(0, 3) == 0) w ^= static_cast<uint32_t>(between(0, 7)) << (8 * between(0, 2));
      s.grid.pixels[i] = w | (static_cast<uint32_t>(between(0, 255)) << 24);
    }
    PatternSearch call;
    call.shape = between(0, 2) == 0;
    call.iType = call.shape ? kScanForward : between(0, 1);
    call.firstColor = s.grid.pixels[between(0, n - 1)] & 0x00FFFFFFu;
    const int groups = between(1, 6);
    call.features.count = static_cast<size_t>(3 * groups + between(0, 2));
    call.features.values.reset(new int32_t[call.features.count]);
    for (size_t i = 0; i < call.features.count; ++i) {
      int32_t v;
      switch (i % 3) {
        case 0: case 1:
          v = between(0, 30) == 0 ? between(-100000, 100000) : between(-9, 9);
          break;
        default: {
          const uint32_t w = s.grid.pixels[between(0, n - 1)] & 0x00FFFFFFu;
          const int32_t value = static_cast<int32_t>(((w & 0xFFu) << 16) | (w & 0xFF00u) | (w >> 16));
          v = call.shape ? between(0, 2) : (between(0, 3) == 0 ? -value : value);
        }
      }
      call.features.values[i] = v;
    }
    switch (between(0, 5)) {
      case 0: call.tolerance = between(-2, -1); break;
      case 1: call.tolerance = between(760, 770); break;
      case 2: call.tolerance = between(0, 1) ? INT32_MIN : INT32_MAX; break;
      default: call.tolerance = between(0, 40);
    }
    const ClosestCandidate plain = FindClosestCandidatePlain(call, s.grid);
    ASSERT_NO_FATAL_FAILURE(ExpectSameCandidate(FindClosestCandidate(call, s.grid), plain, round));
    if (plain.shown > 0 && plain.passed > 0) ++differentBests;
  }
  // The rounds reach candidates past the first that pass some tests.
  EXPECT_GT(differentBests, 100);
}

// Long color patterns (more tests than the walk takes one candidate at a
// time past its first row): lattice screens of dots repeating on a
// background, now and then a dot missing or off by a little, and patterns
// of a whole window of offsets, some of them negated or asking for the dot,
// so that candidates pass many tests and tie often.
TEST(SnapshotClosestTest, ClosestCandidateMatchesThePlainWalkOnLattices) {
  std::mt19937 rng(2412);
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int differentBests = 0, lowered = 0;
  for (int round = 0; round < 400; ++round) {
    DisplaySnapshot s;
    s.width = between(4, 90);
    s.height = between(2, 40);
    const int32_t n = s.width * s.height;
    s.right = s.width - 1;
    s.bottom = s.height - 1;
    s.grid.Hold(s.width, s.height, PixelWords(new uint32_t[n]));
    const uint32_t background = static_cast<uint32_t>(between(0, 0xFFFFFF));
    // Sometimes one step away, so that a negated dot is met at distance 1.
    const uint32_t dot =
        background ^ (between(0, 3) == 0 ? 1u : static_cast<uint32_t>(between(1, 0x3F3F3F)));
    const int periodX = between(2, 12), periodY = between(2, 12);
    for (int32_t i = 0; i < n; ++i) {
      const bool onDot = (i % s.width) % periodX == 0 && (i / s.width) % periodY == 0;
      uint32_t w = onDot && between(0, 20) != 0 ? dot : background;
      if (between(0, 50) == 0) w ^= static_cast<uint32_t>(between(1, 7)) << (8 * between(0, 2));
      s.grid.pixels[i] = w | (static_cast<uint32_t>(between(0, 255)) << 24);
    }
    PatternSearch call;
    call.iType = between(0, 1);
    call.firstColor = between(0, 7) == 0 ? dot : background;
    const auto valueOf = [](uint32_t w) {
      return static_cast<int32_t>(((w & 0xFFu) << 16) | (w & 0xFF00u) | (w >> 16));
    };
    const int windowX = between(1, periodX + 2), windowY = between(2, periodY + 2);
    std::vector<int32_t> values;
    for (int y = 0; y < windowY; ++y) {
      for (int x = 0; x < windowX; ++x) {
        const int kind = between(0, 15);
        const int32_t v = kind == 0 ? -valueOf(dot) : kind == 1 ? valueOf(dot) : valueOf(background);
        values.insert(values.end(), {x - between(0, 1), y - between(0, 1), v});
      }
    }
    call.features.count = values.size();
    call.features.values.reset(new int32_t[values.size()]);
    std::copy(values.begin(), values.end(), call.features.values.get());
    call.tolerance = between(0, 3) == 0 ? between(0, 60) : 0;
    const ClosestCandidate plain = FindClosestCandidatePlain(call, s.grid);
    ASSERT_NO_FATAL_FAILURE(ExpectSameCandidate(FindClosestCandidate(call, s.grid), plain, round));
    if (plain.shown > s.width && plain.passed > 1) ++differentBests;
    if (plain.lowestTolerance != INT64_MAX && plain.lowestTolerance > call.tolerance) ++lowered;
  }
  // The rounds reach bests past the first row and tolerances to lower to.
  EXPECT_GT(differentBests, 40);
  EXPECT_GT(lowered, 40);
}

// The same on the buttons screen and its JPEG copy, with the calls of the
// benchmark's kind: many candidates, nothing found.
TEST(SnapshotClosestTest, ClosestCandidateMatchesThePlainWalkOnButtons) {
  const TestImage screens[] = {ButtonsScreen(), Jpeg(ButtonsScreen(), 60)};
  const std::vector<std::vector<std::string>> calls = {
      {"FindMultiColorEx", "0", "0", "319", "119", "3C8CDC", "1|0|3C8CDC,25|6|303030", "0.95", "1"},
      {"FindMultiColorEx", "0", "0", "319", "119", "3C8CDC", "1|0|3C8CDC,25|6|303030", "0.95", "0"},
      {"FindMultiColorEx", "0", "0", "319", "119", "202020", "5|-1|302828,0|-7|-202020", "0.97", "1"},
      {"FindShape", "0", "0", "319", "119", "1|0|1,0|1|1,30|3|1,1|0|0", "1"},
      {"FindShape", "0", "0", "319", "119", "1|0|1,2|0|1,0|1|1,-1|0|0,0|-1|0,9|9|1", "0.98"},
  };
  for (const TestImage& image : screens) {
    for (const auto& fields : calls) {
      ImageScreen screen = image.Screen();
      const PatternSearch call = SearchOf(fields);
      const DisplaySnapshot s = TakeDisplaySnapshot(screen, 0, 0, 319, 119, INT32_MAX, INT32_MAX);
      ASSERT_TRUE(s.grid.holds());
      const ClosestCandidate plain = FindClosestCandidatePlain(call, s.grid);
      const ClosestCandidate fast = FindClosestCandidate(call, s.grid);
      EXPECT_GE(plain.shown, 0) << fields[5];
      EXPECT_EQ(fast.shown, plain.shown) << fields[5];
      EXPECT_EQ(fast.passed, plain.passed) << fields[5];
      EXPECT_EQ(fast.shortfall, plain.shortfall) << fields[5];
      EXPECT_EQ(fast.lowestTolerance, plain.lowestTolerance) << fields[5];
    }
  }
}

// The eight-candidate filter decides as its plain twin: random snapshots of
// a few colors, random tests of both families (all eight candidates' points
// inside), random bests so far of every kind.
TEST(SnapshotClosestTest, CandidateFilterDecidesAsItsPlainTwin) {
  std::mt19937 rng(2027);
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const uint32_t palette[] = {0x3C8CDCu, 0x202020u, 0xF0F0F0u, 0x3D8CDBu, 0x000000u, 0xFFFFFFu};
  int mattered = 0, skipped = 0;
  for (int round = 0; round < 3000; ++round) {
    const int32_t w = between(9, 40), h = between(1, 10), n = w * h;
    std::vector<uint32_t> px(static_cast<size_t>(n));
    const int colors = between(1, 6);
    for (uint32_t& p : px) {
      p = palette[between(0, colors - 1)];
      if (between(0, 3) == 0) p ^= static_cast<uint32_t>(between(0, 7)) << (8 * between(0, 2));
      p |= static_cast<uint32_t>(between(0, 255)) << 24;
    }
    const bool shape = between(0, 2) == 0;
    std::vector<CandidateTest> order;
    if (!shape) order.push_back(CandidateTest{true, 0, 0, 0, false});
    for (int g = between(0, 5); g > 0; --g) {
      const uint32_t word = px[static_cast<size_t>(between(0, n - 1))] & 0x00FFFFFFu;
      const int32_t value = static_cast<int32_t>(((word & 0xFFu) << 16) | (word & 0xFF00u) | (word >> 16));
      const int32_t v = shape ? between(0, 2) : (between(0, 3) == 0 ? -value : value);
      order.push_back(CandidateTest{false, between(-3, 3), between(-2, 2), v, shape ? v != 1 : v < 0});
    }
    const CandidateSearch search{px.data(), n, w, shape,
                                 px[static_cast<size_t>(between(0, n - 1))] & 0x00FFFFFFu,
                                 between(0, 4) == 0 ? between(-2, 800) : between(0, 40), &order};
    const CandidateFilter8 fast(search);
    const CandidateFilter8Plain plain(search);
    for (int k = 0; k < 10; ++k) {
      const int64_t at = between(0, n - 1);
      if (!plain.Covers(at, at % w, at / w)) continue;
      ASSERT_EQ(fast.Covers(at, at % w, at / w), true);
      ClosestCandidate best;
      best.shown = between(0, 5) == 0 ? -1 : between(0, n - 1);
      best.passed = static_cast<size_t>(between(0, static_cast<int>(order.size())));
      best.shortfall = between(0, 4) == 0 ? INT64_MAX : between(-5, 800);
      best.lowestTolerance = between(0, 3) == 0 ? INT64_MAX : between(0, 800);
      const bool matters = plain.MayMatter(at, best);
      ASSERT_EQ(fast.MayMatter(at, best), matters) << "round " << round;
      ++(matters ? mattered : skipped);
    }
  }
  // Both answers come up often.
  EXPECT_GT(mattered, 500);
  EXPECT_GT(skipped, 500);
}

}  // namespace
}  // namespace vesk
