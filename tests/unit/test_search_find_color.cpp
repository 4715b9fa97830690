// FindColor: the scan orders, the clamped reads, and the screen-bounded walk
// against the point-by-point walk.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "fake_platform.h"
#include "search/find_color.h"
#include "test_search_reference.h"

namespace vesk {
namespace {

using test::Bgr;
using test::FakePlatform;

const uint32_t kRed = Bgr(0, 0, 255);   // color text 0000FF
const uint32_t kGreen = Bgr(0, 255, 0);  // 00FF00

TEST(FindColorTest, ScanOrdersFromNDirect) {
  FakePlatform screen(20, 20, Bgr(40, 40, 40));
  for (auto [x, y] : {std::pair{2, 2}, {8, 2}, {2, 9}, {8, 9}}) screen.SetPixel(x, y, kRed);
  struct Case {
    int32_t direct;
    const char* expected;
  };
  const Case cases[] = {
      {0, "2|2"},   {1, "2|9"},        {2, "8|2"},       {3, "8|9"},
      {4, "2|2"},   {5, "2|9"},        {6, "8|2"},       {7, "8|9"},
      {8, "2|2"},   {-4, "2|2"},       {-8, "2|2"},      {-1, "-1|-1"},
      {-2, "-1|-1"}, {-3, "-1|-1"},    {-5, "-1|-1"},    {INT_MIN, "2|2"},
      {INT_MAX, "8|9"}, {INT_MAX - 1, "8|2"}, {INT_MIN + 1, "-1|-1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunFindColor(screen, {0, 0, 10, 10, "0000FF", c.direct, 1.0f}).answer, c.expected)
        << "nDirect " << c.direct;
  }
  EXPECT_EQ(screen.lastRasterOperation, kSrcCopyCaptureBlt);
}

TEST(FindColorTest, RectanglesAndThresholds) {
  FakePlatform screen(30, 20, Bgr(0, 0, 0));
  screen.SetPixel(5, 5, kRed);
  screen.SetPixel(7, 5, Bgr(0, 0, 250));   // near red
  screen.SetPixel(29, 19, kGreen);         // bottom-right corner
  screen.SetPixel(0, 0, kGreen);           // top-left corner
  struct Case {
    int32_t l, t, r, b;
    const char* color;
    int32_t direct;
    float similarity;
    const char* expected;
  };
  const Case cases[] = {
      {5, 5, 5, 5, "0000FF", 0, 1.0f, "5|5"},
      {6, 5, 6, 5, "0000FF", 0, 1.0f, "-1|-1"},
      {0, 1, 29, 19, "0000FF", 2, 1.0f, "5|5"},
      {0, 1, 29, 19, "0000FF", 2, 0.9f, "5|5"},  // 5 steps off: 0.9 is too strict
      {0, 1, 29, 19, "0000FF", 2, 0.8f, "7|5"},
      {6, 1, 29, 19, "0000FF", 0, 1.0f, "-1|-1"},
      {6, 1, 29, 19, "0000FF", 0, 0.8f, "7|5"},
      {0, 0, 29, 19, "0000FF", 0, 1.0000001f, "-1|-1"},
      {0, 0, 29, 19, "0000FF", 0, 2.0f, "-1|-1"},
      // Threshold 0 takes the first point unless it is as far as can be.
      {1, 1, 29, 19, "000080", 0, 0.0f, "1|1"},
      {1, 1, 29, 19, "0000FF", 0, 0.0f, "5|5"},  // black is as far from red as can be
      {1, 1, 29, 19, "FFFFFF", 0, 0.0f, "7|5"},  // and red from white
      {1, 1, 29, 19, "FFFFFF", 0, -1.0f, "1|1"},
      // One row above the top: no point.
      {0, 5, 29, 4, "0000FF", 0, 1.0f, "-1|-1"},
      // Reversed rectangles find nothing.
      {10, 0, 0, 10, "0000FF", 0, 1.0f, "-1|-1"},
      {0, 10, 10, 0, "0000FF", 0, 1.0f, "-1|-1"},
      {10, 10, 0, 0, "0000FF", 3, 1.0f, "-1|-1"},
      // Past the right and bottom edges every point reads the last column or
      // row and the walked point is reported.
      {25, 15, 100, 100, "00FF00", 0, 1.0f, "29|19"},
      {25, 15, 100, 100, "00FF00", 1, 1.0f, "29|100"},
      {25, 15, 100, 100, "00FF00", 2, 1.0f, "100|19"},
      {25, 15, 100, 100, "00FF00", 3, 1.0f, "100|100"},
      {40, 40, 50, 50, "00FF00", 0, 1.0f, "40|40"},
      // Left of and above the screen every point reads column or row 0.
      {-5, -5, 3, 3, "00FF00", 0, 1.0f, "-5|-5"},
      {-5, -5, 3, 3, "00FF00", 1, 1.0f, "-5|0"},
      {-5, -5, 3, 3, "00FF00", 2, 1.0f, "0|-5"},
      {-5, -5, 3, 3, "00FF00", 3, 1.0f, "0|0"},
      {-9, -9, -2, -3, "00FF00", 3, 1.0f, "-2|-3"},
      {-9, -9, -2, -3, "0000FF", 0, 1.0f, "-1|-1"},
      // The color text's prefix is ignored; a short text is black.
      {4, 4, 8, 8, "#0000FF", 0, 1.0f, "5|5"},
      {4, 4, 8, 8, "0x0000ff", 0, 1.0f, "5|5"},
      {4, 4, 8, 8, "FF", 0, 1.0f, "4|4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunFindColor(screen, {c.l, c.t, c.r, c.b, c.color, c.direct, c.similarity}).answer,
              c.expected)
        << "(" << c.l << "," << c.t << ")-(" << c.r << "," << c.b << ") " << c.color
        << " order " << c.direct << " at " << c.similarity;
  }
}

TEST(FindColorTest, PastTheRightEdgeOfAWideScreen) {
  FakePlatform screen(1920, 2, Bgr(9, 9, 9));
  screen.SetPixel(1919, 0, kRed);
  EXPECT_EQ(RunFindColor(screen, {1900, 0, 2500, 0, "0000FF", 0, 1.0f}).answer, "1919|0");
  EXPECT_EQ(RunFindColor(screen, {1900, 0, 2500, 0, "0000FF", 2, 1.0f}).answer, "2500|0");
}

TEST(FindColorTest, FailedCaptureFindsNothing) {
  FakePlatform screen(4, 4, kRed);
  screen.failScreenCopyFrom = 0;
  EXPECT_EQ(RunFindColor(screen, {0, 0, 3, 3, "0000FF", 0, 1.0f}).answer, "-1|-1");
  EXPECT_EQ(screen.screenCopies, 1);
}

// The whole 32-bit rectangle answers at once, with the answer that the walk
// over all its points gives.
TEST(FindColorTest, TheWholeCoordinateRangeAnswers) {
  FakePlatform screen(1920, 1080, Bgr(1, 1, 1));
  screen.SetPixel(1919, 1079, kRed);
  screen.SetPixel(700, 300, kGreen);
  struct Case {
    int32_t l, t;
    const char* color;
    int32_t direct;
    const char* expected;
  };
  const Case cases[] = {
      {0, 0, "0000FF", 0, "1919|1079"},
      {0, 0, "0000FF", 1, "1919|2147483647"},
      {0, 0, "0000FF", 2, "2147483647|1079"},
      {0, 0, "0000FF", 3, "2147483647|2147483647"},
      {0, 0, "00FF00", 3, "700|300"},
      {INT_MIN, INT_MIN, "00FF00", 0, "700|300"},
      {INT_MIN, INT_MIN, "010101", 0, "-2147483648|-2147483648"},
      {INT_MIN, INT_MIN, "010101", 3, "1918|2147483647"},
      {INT_MIN, INT_MIN, "010101", 1, "-2147483648|2147483647"},
      {0, 0, "123456", 0, "-1|-1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunFindColor(screen, {c.l, c.t, INT_MAX, INT_MAX, c.color, c.direct, 1.0f}).answer,
              c.expected)
        << c.color << " order " << c.direct;
  }
}

using test::RandomEdge;
using test::RandomScreen;

TEST(FindColorTest, ScreenBoundedWalkAgreesWithThePointWalk) {
  std::mt19937 rng(4242);
  const float thresholds[] = {1.0f, 0.9f, 0.8f, 0.0f, 1.5f};
  const char* colors[] = {"0000FF", "000000", "07C809", "FFFFFF"};
  for (int trial = 0; trial < 20000; ++trial) {
    const PixelImage image = RandomScreen(rng);
    int32_t l, t, r, b;
    switch (trial % 4) {
      case 0:  // around the screen, sometimes reversed
        l = RandomEdge(rng, -12, 20);
        r = RandomEdge(rng, -12, 20);
        t = RandomEdge(rng, -12, 20);
        b = RandomEdge(rng, -12, 20);
        break;
      case 1:  // ordered, reaching past every edge
        l = RandomEdge(rng, -40, 3);
        t = RandomEdge(rng, -40, 3);
        r = l + RandomEdge(rng, 0, 60);
        b = t + RandomEdge(rng, 0, 60);
        break;
      case 2:  // at the top of the 32-bit range
        r = INT_MAX - RandomEdge(rng, 0, 3);
        b = INT_MAX - RandomEdge(rng, 0, 3);
        l = r - RandomEdge(rng, 0, 12);
        t = b - RandomEdge(rng, 0, 12);
        break;
      default:  // at the bottom of the 32-bit range
        l = INT_MIN + RandomEdge(rng, 0, 3);
        t = INT_MIN + RandomEdge(rng, 0, 3);
        r = l + RandomEdge(rng, 0, 12);
        b = t + RandomEdge(rng, 0, 12);
        break;
    }
    const int32_t order = RandomEdge(rng, -1, 4);
    const float threshold = thresholds[rng() % 5];
    const ColorTarget target = ParseColorTarget(colors[rng() % 4]);
    const FoundPoint fast = FindColorInImage(image, l, t, r, b, target, order, threshold);
    const FoundPoint walk = test::WalkFindColor(image, l, t, r, b, target, order, threshold);
    const FoundPoint range = test::RangeFindColor(image, l, t, r, b, target, order, threshold);
    ASSERT_EQ(FormatFoundPoint(fast), FormatFoundPoint(walk))
        << image.width << "x" << image.height << " ("
        << l << "," << t << ")-(" << r << "," << b << ") order " << order << " at "
        << threshold;
    ASSERT_EQ(fast.found, walk.found);
    ASSERT_EQ(FormatFoundPoint(range), FormatFoundPoint(walk));
  }
}

// Rectangles far larger than the screen, still small enough to walk.
TEST(FindColorTest, FarPastTheEdgesAgreesWithThePointWalk) {
  std::mt19937 rng(99);
  for (int trial = 0; trial < 40; ++trial) {
    const PixelImage image = RandomScreen(rng);
    const int32_t l = RandomEdge(rng, -400, 0), t = RandomEdge(rng, -400, 0);
    const int32_t r = RandomEdge(rng, 8, 400), b = RandomEdge(rng, 8, 400);
    const ColorTarget target = ParseColorTarget(trial % 2 ? "09C807" : "0000FA");
    for (int32_t order = 0; order < 4; ++order) {
      ASSERT_EQ(FormatFoundPoint(FindColorInImage(image, l, t, r, b, target, order, 1.0f)),
                FormatFoundPoint(test::WalkFindColor(image, l, t, r, b, target, order, 1.0f)))
          << "(" << l << "," << t << ")-(" << r << "," << b << ") order " << order;
    }
  }
}

}  // namespace
}  // namespace vesk
