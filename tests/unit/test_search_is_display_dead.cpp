// IsDisplayDead: the poll schedule on a fake clock, the comparison of each
// poll with the first image, and the screen-bounded comparison against the
// point-by-point walk.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "fake_platform.h"
#include "search/is_display_dead.h"
#include "test_search_reference.h"

namespace vesk {
namespace {

using test::Bgr;
using test::FakePlatform;

// Records the clock at the start of every screen copy.
class RecordingPlatform : public FakePlatform {
 public:
  using FakePlatform::FakePlatform;
  bool CopyScreenRect(int32_t left, int32_t top, int32_t width, int32_t height,
                      uint32_t rasterOperation, PixelImage& out) override {
    captureTimes.push_back(now);
    return FakePlatform::CopyScreenRect(left, top, width, height,
                                        rasterOperation, out);
  }
  std::vector<uint32_t> captureTimes;
};

std::vector<uint32_t> Since(const std::vector<uint32_t>& times, uint32_t origin) {
  std::vector<uint32_t> out;
  for (uint32_t t : times) out.push_back(t - origin);
  return out;
}

// Six polls, each capture and comparison taking 30 ms: the polls come in
// pairs, as each sleeps to 100 ms after the reading of the poll before.
TEST(IsDisplayDeadTest, PollScheduleWithSlowCaptures) {
  for (uint32_t start : {0u, 5000u, 0xFFFFFF00u /* the tick count wraps */}) {
    RecordingPlatform screen(8, 8, Bgr(1, 2, 3));
    screen.now = start;
    screen.captureCostMs = 30;
    EXPECT_TRUE(RunIsDisplayDead(screen, {0, 0, 7, 7, 600}).answer);
    // The first image costs 30 ms before the reference reading.
    const uint32_t reference = start + 30;
    EXPECT_EQ(screen.sleeps, (std::vector<uint32_t>{100, 70, 70})) << start;
    const std::vector<uint32_t> times = Since(screen.captureTimes, reference);
    ASSERT_EQ(times.size(), 7u);
    EXPECT_EQ(std::vector<uint32_t>(times.begin() + 1, times.end()),
              (std::vector<uint32_t>{100, 130, 230, 260, 360, 390}))
        << start;
    EXPECT_EQ(screen.now - reference, 420u);
    EXPECT_EQ(screen.tickReads, 7);
    EXPECT_EQ(screen.lastRasterOperation, kSrcCopyCaptureBlt);
  }
}

TEST(IsDisplayDeadTest, PollScheduleWithInstantCaptures) {
  RecordingPlatform screen(4, 4);
  EXPECT_TRUE(RunIsDisplayDead(screen, {0, 0, 3, 3, 600}).answer);
  EXPECT_EQ(Since(screen.captureTimes, 0),
            (std::vector<uint32_t>{0, 100, 100, 200, 200, 300, 300}));
  EXPECT_EQ(screen.sleeps, (std::vector<uint32_t>{100, 100, 100}));
}

// Captures slower than the step: no poll sleeps after the first.
TEST(IsDisplayDeadTest, PollScheduleWithCapturesSlowerThanTheStep) {
  RecordingPlatform screen(4, 4);
  screen.captureCostMs = 150;
  EXPECT_TRUE(RunIsDisplayDead(screen, {0, 0, 3, 3, 300}).answer);
  EXPECT_EQ(screen.sleeps, (std::vector<uint32_t>{100}));
  EXPECT_EQ(screen.captureTimes, (std::vector<uint32_t>{0, 250, 400, 550}));
}

TEST(IsDisplayDeadTest, WaitTimeSetsThePolls) {
  struct Case {
    int32_t waitTime;
    int polls;
  };
  const Case cases[] = {
      {INT_MIN, 0}, {-1000, 0}, {-101, 0}, {-100, 0}, {-99, 1}, {-1, 1},
      {0, 1},       {1, 1},     {99, 1},   {100, 1},  {199, 1}, {200, 2},
      {299, 2},     {300, 3},   {1000, 10}, {1099, 10}, {100000, 1000},
  };
  for (const Case& c : cases) {
    FakePlatform screen(3, 3, Bgr(7, 7, 7));
    EXPECT_TRUE(RunIsDisplayDead(screen, {0, 0, 2, 2, c.waitTime}).answer) << c.waitTime;
    EXPECT_EQ(screen.screenCopies, 1 + c.polls) << c.waitTime;
    if (c.polls == 0) {
      EXPECT_TRUE(screen.sleeps.empty());
    }
  }
}

// A change that stays is seen at the next poll, even after a very long
// watch was asked for.
TEST(IsDisplayDeadTest, ChangesEndTheWatch) {
  struct Case {
    const char* what;
    int32_t x, y;         // the pixel that changes in the frames from `from`
    uint32_t color;
    size_t from;          // first frame that differs (frame 0: first image)
    int32_t waitTime;
    bool expected;
    int copies;
  };
  const uint32_t base = Bgr(100, 100, 100);
  const Case cases[] = {
      {"inside, before the first poll", 5, 5, Bgr(0, 0, 0), 1, 1000, false, 2},
      {"inside, before the third poll", 5, 5, Bgr(0, 0, 0), 3, INT_MAX, false, 4},
      {"one step in one channel", 4, 6, Bgr(100, 101, 100), 1, 500, false, 2},
      {"one step in blue", 6, 4, Bgr(99, 100, 100), 2, 500, false, 3},
      {"the fourth byte only", 5, 5, base | 0xFF000000u, 1, 500, true, 6},
      {"outside the rectangle", 9, 9, Bgr(0, 0, 0), 1, 500, true, 6},
      {"left of the rectangle", 3, 5, Bgr(0, 0, 0), 1, 500, true, 6},
      {"after the last poll", 5, 5, Bgr(0, 0, 0), 6, 500, true, 6},
  };
  for (const Case& c : cases) {
    FakePlatform screen(10, 10, base);
    for (size_t f = 1; f <= 6; ++f) {
      screen.AddFrame(screen.frame(0));
      if (f >= c.from) screen.SetPixel(c.x, c.y, c.color, f);
    }
    EXPECT_EQ(RunIsDisplayDead(screen, {4, 4, 8, 8, c.waitTime}).answer, c.expected) << c.what;
    EXPECT_EQ(screen.screenCopies, c.copies) << c.what;
  }
}

TEST(IsDisplayDeadTest, FailedImages) {
  struct Case {
    const char* what;
    int failFrom;
    bool expected;
    int copies;
  };
  const Case cases[] = {
      {"the first image", 0, true, 1},
      {"the image of the first poll", 1, false, 2},
      {"the image of the third poll", 3, false, 4},
  };
  for (const Case& c : cases) {
    FakePlatform screen(4, 4);
    screen.failScreenCopyFrom = c.failFrom;
    EXPECT_EQ(RunIsDisplayDead(screen, {0, 0, 3, 3, 500}).answer, c.expected) << c.what;
    EXPECT_EQ(screen.screenCopies, c.copies) << c.what;
    if (c.failFrom == 0) {
      EXPECT_TRUE(screen.sleeps.empty());
    }
  }
}

// Rectangles in which nothing is compared watch the whole time and answer
// true; a rectangle over the whole coordinate range compares the screen.
TEST(IsDisplayDeadTest, EmptyReversedAndHugeRectangles) {
  struct Case {
    int32_t l, t, r, b;
    bool expected;
  };
  const Case cases[] = {
      {0, 5, 9, 4, true},                 // one row above the top
      {9, 0, 0, 9, true},                 // reversed
      {0, 9, 9, 0, true},
      {INT_MAX, INT_MAX, INT_MIN, INT_MIN, true},
      {0, 0, INT_MAX, INT_MAX, false},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, false},
      {INT_MIN, INT_MIN, -1, -1, true},   // reads (0, 0) only
      {1000, 1000, INT_MAX, INT_MAX, true},  // reads (9, 9) only
      {-5, 3, 0, 3, false},               // reads (0, 3)
  };
  for (const Case& c : cases) {
    FakePlatform screen(10, 10, Bgr(5, 5, 5));
    for (int f = 0; f < 2; ++f) screen.AddFrame(screen.frame(0));
    screen.SetPixel(0, 3, Bgr(6, 5, 5), 1);
    screen.SetPixel(0, 3, Bgr(6, 5, 5), 2);
    EXPECT_EQ(RunIsDisplayDead(screen, {c.l, c.t, c.r, c.b, 200}).answer, c.expected)
        << "(" << c.l << "," << c.t << ")-(" << c.r << "," << c.b << ")";
    EXPECT_EQ(screen.screenCopies, c.expected ? 3 : 2);
  }
}

// Each image is read within its own bounds when the screen size changes.
TEST(IsDisplayDeadTest, ScreenSizeChanges) {
  struct Case {
    int32_t l, t, r, b;
    bool expected;
  };
  const Case cases[] = {
      {0, 0, 2, 1, true},    // both screens hold these points
      {0, 0, 3, 1, true},    // x = 3 reads column 2 of the first, 3 of the second
      {0, 0, 4, 1, false},   // x = 4 reads the green column of the second
      {0, 0, 10, 10, false},
      {0, 2, 2, 2, true},    // row 2 reads row 1 of the second
      {5, 0, 10, 0, false},
  };
  for (const Case& c : cases) {
    FakePlatform screen(3, 3, Bgr(0, 0, 255));
    test::TestImage second(5, 2, Bgr(0, 0, 255));
    second.Fill(4, 0, 1, 2, Bgr(0, 255, 0));
    screen.AddFrame(second.Screen());
    EXPECT_EQ(RunIsDisplayDead(screen, {c.l, c.t, c.r, c.b, 0}).answer, c.expected)
        << "(" << c.l << "," << c.t << ")-(" << c.r << "," << c.b << ")";
  }
}

TEST(IsDisplayDeadTest, ScreenBoundedComparisonAgreesWithThePointWalk) {
  std::mt19937 rng(8086);
  for (int trial = 0; trial < 20000; ++trial) {
    PixelImage a = test::RandomScreen(rng);
    PixelImage b;
    if (trial % 3 == 0) {
      // Another size, each pixel what `a` reads there; the fourth bytes are
      // noise.
      const int32_t w = 1 + static_cast<int32_t>(rng() % 8);
      const int32_t h = 1 + static_cast<int32_t>(rng() % 8);
      test::TestImage other(w, h);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          const uint8_t* p = PixelAt(a, x, y);
          other.Set(x, y, Bgr(p[0], p[1], p[2]));
        }
      b = other.Image(&rng);
    } else {
      b = test::CopyOf(a);
      // The fourth bytes differ.
      for (size_t i = 0; i < b.count(); ++i) b.pixels[i] ^= 0x5A000000u;
    }
    const int changes = static_cast<int>(rng() % 3);
    for (int k = 0; k < changes; ++k) {
      const int32_t x = static_cast<int32_t>(rng() % b.width);
      const int32_t y = static_cast<int32_t>(rng() % b.height);
      uint8_t* p = reinterpret_cast<uint8_t*>(b.Row(y) + x);
      p[rng() % 3] ^= static_cast<uint8_t>(1u << (rng() % 8));
    }
    int32_t l, t, r, bottom;
    if (trial % 2 == 0) {
      l = test::RandomEdge(rng, -12, 20);
      r = test::RandomEdge(rng, -12, 20);
      t = test::RandomEdge(rng, -12, 20);
      bottom = test::RandomEdge(rng, -12, 20);
    } else {
      l = test::RandomEdge(rng, -40, 8);
      t = test::RandomEdge(rng, -40, 8);
      r = l + test::RandomEdge(rng, 0, 60);
      bottom = t + test::RandomEdge(rng, 0, 60);
    }
    ASSERT_EQ(RectUnchanged(a, b, l, t, r, bottom), test::WalkUnchanged(a, b, l, t, r, bottom))
        << a.width << "x" << a.height << " against " << b.width << "x" << b.height << " ("
        << l << "," << t << ")-(" << r << "," << bottom << ")";
  }
}

// Wide rows, so that the comparison runs over whole chunks of pixels.
TEST(IsDisplayDeadTest, WideRowsAgreeWithThePointWalk) {
  std::mt19937 rng(17);
  for (int trial = 0; trial < 400; ++trial) {
    const int32_t w = 1 + static_cast<int32_t>(rng() % 100);
    const int32_t h = 1 + static_cast<int32_t>(rng() % 4);
    test::TestImage noise(w, h);
    for (uint32_t& p : noise.pixels) p = rng() & 0x00FFFFFFu;
    PixelImage a = noise.Image(&rng);
    PixelImage b = test::CopyOf(a);
    if (trial % 2) {
      const int32_t x = static_cast<int32_t>(rng() % b.width);
      const int32_t y = static_cast<int32_t>(rng() % b.height);
      reinterpret_cast<uint8_t*>(b.Row(y) + x)[rng() % 3] ^= 1;
    }
    const int32_t l = test::RandomEdge(rng, -3, 100), r = test::RandomEdge(rng, -3, 110);
    ASSERT_EQ(RectUnchanged(a, b, l, 0, r, 5), test::WalkUnchanged(a, b, l, 0, r, 5))
        << a.width << " (" << l << "-" << r << ")";
  }
}

}  // namespace
}  // namespace vesk
