// FindColorBlock: anchors in the four scan orders, the block test, and the
// screen-bounded walk against the anchor-by-anchor walk.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "fake_platform.h"
#include "search/find_color_block.h"
#include "test_search_reference.h"

namespace vesk {
namespace {

using test::Bgr;
using test::FakePlatform;

const uint32_t kBlue = Bgr(255, 0, 0);  // color text FF0000

struct BlockCase {
  int32_t l, t, r, b;
  int32_t width, height, direct;
  float similarity;
  const char* expected;
};

template <size_t N>
void CheckAll(FakePlatform& screen, const BlockCase (&cases)[N],
              const char* color = "FF0000") {
  for (const BlockCase& c : cases) {
    EXPECT_EQ(RunFindColorBlock(screen, {c.l, c.t, c.r, c.b, color, c.width, c.height,
                                         c.direct, c.similarity}).answer,
              c.expected)
        << "(" << c.l << "," << c.t << ")-(" << c.r << "," << c.b << ") " << c.width
        << "x" << c.height << " nDirect " << c.direct << " at " << c.similarity;
  }
}

TEST(FindColorBlockTest, TwoSquares) {
  FakePlatform screen(120, 120, Bgr(30, 30, 30));
  screen.FillRect(20, 20, 10, 10, kBlue);
  screen.FillRect(60, 20, 10, 10, kBlue);
  const BlockCase cases[] = {
      {0, 0, 100, 100, 10, 10, 0, 1.0f, "20|20"},
      {0, 0, 100, 100, 10, 10, 2, 1.0f, "60|20"},
      {0, 0, 100, 100, 10, 10, 1, 1.0f, "20|20"},
      {0, 0, 100, 100, 10, 10, 3, 1.0f, "60|20"},
      {0, 0, 100, 100, 10, 10, -2, 1.0f, "-1|-1"},
      {0, 0, 100, 100, 11, 10, 0, 1.0f, "-1|-1"},
      {0, 0, 100, 100, 10, 11, 0, 1.0f, "-1|-1"},
      {0, 0, 100, 100, 1, 1, 0, 1.0f, "20|20"},
      {0, 0, 100, 100, 1, 1, 3, 1.0f, "69|29"},
      // The anchors stop where a block still fits inside the rectangle.
      {20, 20, 29, 29, 10, 10, 0, 1.0f, "20|20"},
      {20, 20, 29, 29, 10, 10, 3, 1.0f, "20|20"},
      {20, 20, 28, 29, 10, 10, 0, 1.0f, "-1|-1"},
      {20, 20, 29, 28, 10, 10, 0, 1.0f, "-1|-1"},
      {21, 20, 69, 29, 10, 10, 0, 1.0f, "60|20"},
  };
  CheckAll(screen, cases);
}

TEST(FindColorBlockTest, OneAreaInEachOrder) {
  FakePlatform screen(120, 120, Bgr(30, 30, 30));
  screen.FillRect(20, 20, 12, 12, kBlue);
  const BlockCase cases[] = {
      {0, 0, 100, 100, 10, 10, 0, 1.0f, "20|20"},
      {0, 0, 100, 100, 10, 10, 1, 1.0f, "20|22"},
      {0, 0, 100, 100, 10, 10, 2, 1.0f, "22|20"},
      {0, 0, 100, 100, 10, 10, 3, 1.0f, "22|22"},
      {0, 0, 100, 100, 10, 10, 4, 1.0f, "20|20"},
      {0, 0, 100, 100, 10, 10, 7, 1.0f, "22|22"},
      {0, 0, 100, 100, 10, 10, INT_MIN, 1.0f, "20|20"},
      {0, 0, 100, 100, 10, 10, INT_MAX, 1.0f, "22|22"},
      {0, 0, 100, 100, 12, 12, 3, 1.0f, "20|20"},
      {0, 0, 100, 100, 13, 12, 0, 1.0f, "-1|-1"},
      {0, 0, 100, 100, 12, 1, 1, 1.0f, "20|31"},
      {0, 0, 100, 100, 10, 10, 0, 2.0f, "-1|-1"},
  };
  CheckAll(screen, cases);
  // A color near the target passes at a lower threshold.
  screen.SetPixel(25, 25, Bgr(250, 0, 0));
  const BlockCase near[] = {
      {0, 0, 100, 100, 10, 10, 0, 1.0f, "-1|-1"},
      {0, 0, 100, 100, 10, 10, 0, 0.8f, "20|20"},
      {0, 0, 100, 100, 5, 5, 0, 1.0f, "20|20"},
      {0, 0, 100, 100, 12, 6, 0, 1.0f, "20|26"},
      {0, 0, 100, 100, 6, 12, 3, 1.0f, "26|20"},
  };
  CheckAll(screen, near);
}

TEST(FindColorBlockTest, APixelInsideRejectsTheBlocksThatCoverIt) {
  FakePlatform screen(60, 60, Bgr(30, 30, 30));
  screen.FillRect(10, 10, 20, 20, kBlue);
  screen.SetPixel(15, 15, Bgr(0, 0, 0));  // inside, away from the corners
  const BlockCase cases[] = {
      // Blocks anchored at (10..15, 10..15) cover (15, 15); the first walked
      // anchor whose block misses it is (16, 10).
      {0, 0, 59, 59, 10, 10, 0, 1.0f, "16|10"},
      {0, 0, 59, 59, 10, 10, 1, 1.0f, "10|20"},
      {10, 10, 24, 24, 10, 10, 0, 1.0f, "-1|-1"},
      {0, 0, 59, 59, 20, 20, 0, 1.0f, "-1|-1"},
  };
  CheckAll(screen, cases);
}

TEST(FindColorBlockTest, BlocksPastTheScreenEdges) {
  FakePlatform screen(30, 20, Bgr(30, 30, 30));
  screen.FillRect(27, 17, 3, 3, kBlue);  // the bottom-right corner
  screen.FillRect(0, 0, 2, 2, kBlue);    // the top-left corner
  const BlockCase cases[] = {
      // A block over the right and bottom edges reads the last column and
      // row again for each point beyond them.
      {10, 10, 100, 100, 10, 10, 0, 1.0f, "27|17"},
      {10, 10, 100, 100, 10, 10, 3, 1.0f, "91|91"},
      {10, 10, 100, 100, 10, 10, 2, 1.0f, "91|17"},
      {10, 10, 100, 100, 10, 10, 1, 1.0f, "27|91"},
      // Left of and above the screen: column and row 0.
      {-50, -50, 20, 20, 10, 10, 0, 1.0f, "-50|-50"},
      {-50, -50, 20, 20, 10, 10, 3, 1.0f, "-8|-8"},
      {-50, -50, 20, 20, 52, 52, 0, 1.0f, "-50|-50"},
      {-50, -50, 20, 20, 53, 52, 0, 1.0f, "-1|-1"},
  };
  CheckAll(screen, cases);
}

TEST(FindColorBlockTest, NoBlockSizeOrRectangle) {
  FakePlatform screen(20, 20, kBlue);
  const BlockCase cases[] = {
      {0, 0, 19, 19, 1, 1, 0, 1.0f, "0|0"},
      {0, 0, 19, 19, 0, 5, 0, 1.0f, "-1|-1"},
      {0, 0, 19, 19, 5, 0, 0, 1.0f, "-1|-1"},
      {0, 0, 19, 19, -1, 5, 0, 1.0f, "-1|-1"},
      {0, 0, 19, 19, 5, -1, 0, 1.0f, "-1|-1"},
      {0, 0, 19, 19, INT_MIN, INT_MIN, 0, 1.0f, "-1|-1"},
      {0, 0, 19, 19, INT_MAX, 1, 0, 1.0f, "-1|-1"},
      {0, 0, 19, 19, 1, INT_MAX, 0, 1.0f, "-1|-1"},
      {0, 0, 19, 19, 21, 1, 0, 1.0f, "-1|-1"},
      {0, 0, 19, 19, 20, 20, 0, 1.0f, "0|0"},
      {19, 19, 0, 0, 1, 1, 0, 1.0f, "-1|-1"},
      {0, 5, 19, 4, 1, 1, 0, 1.0f, "-1|-1"},
      {0, 0, 19, 19, 5, 5, -1, 1.0f, "-1|-1"},
      // Edges so low that the last anchor column lies below INT32_MIN.
      {INT_MIN, INT_MIN, INT_MIN + 2, INT_MIN + 2, 100, 1, 0, 1.0f, "-1|-1"},
      {INT_MIN, INT_MIN, INT_MIN + 2, INT_MIN + 2, 3, 3, 0, 1.0f,
       "-2147483648|-2147483648"},
  };
  CheckAll(screen, cases);
  screen.failScreenCopyFrom = 0;
  const BlockCase failed[] = {{0, 0, 19, 19, 1, 1, 0, 1.0f, "-1|-1"}};
  CheckAll(screen, failed);
}

TEST(FindColorBlockTest, TheWholeCoordinateRangeAnswers) {
  FakePlatform screen(1920, 1080, Bgr(1, 1, 1));
  screen.FillRect(100, 100, 10, 10, kBlue);
  screen.FillRect(1915, 1075, 5, 5, kBlue);
  const BlockCase cases[] = {
      {0, 0, INT_MAX, INT_MAX, 10, 10, 0, 1.0f, "100|100"},
      {0, 0, INT_MAX, INT_MAX, 10, 10, 3, 1.0f, "2147483638|2147483638"},
      {0, 0, INT_MAX, INT_MAX, 10, 10, 2, 1.0f, "100|100"},
      {1000, 0, INT_MAX, INT_MAX, 10, 10, 2, 1.0f, "2147483638|1075"},
      {0, 0, INT_MAX, INT_MAX, 10, 10, 1, 1.0f, "1915|2147483638"},
      {0, 0, INT_MAX, INT_MAX, 11, 10, 0, 1.0f, "1915|1075"},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 10, 10, 0, 1.0f, "100|100"},
  };
  CheckAll(screen, cases);
}

TEST(FindColorBlockTest, ScreenBoundedWalkAgreesWithTheAnchorWalk) {
  std::mt19937 rng(31337);
  const float thresholds[] = {1.0f, 0.9f, 0.8f, 0.0f};
  const char* colors[] = {"0000FF", "000000", "09C807"};
  for (int trial = 0; trial < 12000; ++trial) {
    const PixelImage image = test::RandomScreen(rng);
    int32_t l, t, r, b;
    switch (trial % 4) {
      case 0:
        l = test::RandomEdge(rng, -12, 16);
        r = test::RandomEdge(rng, -12, 16);
        t = test::RandomEdge(rng, -12, 16);
        b = test::RandomEdge(rng, -12, 16);
        break;
      case 1:
        l = test::RandomEdge(rng, -30, 3);
        t = test::RandomEdge(rng, -30, 3);
        r = l + test::RandomEdge(rng, 0, 45);
        b = t + test::RandomEdge(rng, 0, 45);
        break;
      case 2:
        r = INT_MAX - test::RandomEdge(rng, 0, 3);
        b = INT_MAX - test::RandomEdge(rng, 0, 3);
        l = r - test::RandomEdge(rng, 0, 12);
        t = b - test::RandomEdge(rng, 0, 12);
        break;
      default:
        l = INT_MIN + test::RandomEdge(rng, 0, 3);
        t = INT_MIN + test::RandomEdge(rng, 0, 3);
        r = l + test::RandomEdge(rng, 0, 12);
        b = t + test::RandomEdge(rng, 0, 12);
        break;
    }
    const int32_t width = test::RandomEdge(rng, -1, 6);
    const int32_t height = test::RandomEdge(rng, -1, 6);
    const int32_t order = test::RandomEdge(rng, -1, 4);
    const float threshold = thresholds[rng() % 4];
    // Mostly a color of the screen, so that blocks are found.
    const ColorTarget target = ParseColorTarget(colors[rng() % 3]);
    const FoundPoint fast = FindColorBlockInImage(image, l, t, r, b, target, width,
                                                  height, order, threshold);
    const FoundPoint walk = test::WalkFindColorBlock(image, l, t, r, b, target, width,
                                                     height, order, threshold);
    ASSERT_EQ(FormatFoundPoint(fast), FormatFoundPoint(walk))
        << image.width << "x" << image.height << " ("
        << l << "," << t << ")-(" << r << "," << b << ") block " << width << "x"
        << height << " order " << order << " at " << threshold;
    ASSERT_EQ(fast.found, walk.found);
  }
}

// Screens where most pixels have the color, so that most anchors pass their
// corners and many blocks fail late.
TEST(FindColorBlockTest, DenseScreensAgreeWithTheAnchorWalk) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 3000; ++trial) {
    const int32_t w = 1 + static_cast<int32_t>(rng() % 8);
    const int32_t h = 1 + static_cast<int32_t>(rng() % 8);
    test::TestImage screen(w, h);
    for (uint32_t& p : screen.pixels) p = rng() % 10 == 0 ? Bgr(1, 2, 3) : Bgr(0, 0, 255);
    const PixelImage image = screen.Image(&rng);
    const int32_t l = test::RandomEdge(rng, -6, 4), t = test::RandomEdge(rng, -6, 4);
    const int32_t r = l + test::RandomEdge(rng, 0, 16), b = t + test::RandomEdge(rng, 0, 16);
    const int32_t width = test::RandomEdge(rng, 1, 9), height = test::RandomEdge(rng, 1, 9);
    const ColorTarget target = ParseColorTarget("0000FF");
    for (int32_t order = 0; order < 4; ++order) {
      ASSERT_EQ(FormatFoundPoint(FindColorBlockInImage(image, l, t, r, b, target, width,
                                                       height, order, 1.0f)),
                FormatFoundPoint(test::WalkFindColorBlock(image, l, t, r, b, target, width,
                                                          height, order, 1.0f)))
          << image.width << "x" << image.height << " (" << l << "," << t << ")-(" << r
          << "," << b << ") block " << width << "x" << height << " order " << order;
    }
  }
}

// Screens whose rows repeat: each row a byte-for-byte copy of one of a few
// rows, or a row of its own that differs from one of them in a single pixel's
// color or only in a fourth byte (the same colors, other bytes), so that the
// window's bits, and the fits kept while they stand, are checked on rows that
// repeat, on rows that nearly do and on rows that do not. Widths past 64
// columns give rows of several bit words; rectangles past the screen's edges
// read clamped rows and columns, which repeat too.
TEST(FindColorBlockTest, RepeatedRowsAgreeWithTheAnchorWalk) {
  std::mt19937 rng(77);
  const uint32_t ink = Bgr(0, 0, 255), other = Bgr(1, 2, 3);
  const float thresholds[] = {1.0f, 0.9f};
  int found = 0;  // calls that found a block
  const int trials = 2500;
  for (int trial = 0; trial < trials; ++trial) {
    const int32_t w = 1 + static_cast<int32_t>(rng() % (trial % 5 == 0 ? 140 : 24));
    const int32_t h = 1 + static_cast<int32_t>(rng() % 30);
    const size_t kinds = 1 + rng() % 4;
    const uint32_t misses = 2 + rng() % 20;  // one pixel in `misses` not the color
    std::vector<std::vector<uint32_t>> templates(kinds, std::vector<uint32_t>(static_cast<size_t>(w)));
    for (std::vector<uint32_t>& row : templates)
      for (uint32_t& p : row) p = (rng() % misses == 0 ? other : ink) | (rng() & 0xFF000000u);
    PixelImage image;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    image.Hold(w, h, PixelWords(new uint32_t[count]));
    for (int32_t y = 0; y < h; ++y) {
      uint32_t* row = image.pixels.get() + static_cast<size_t>(y) * static_cast<size_t>(w);
      const std::vector<uint32_t>& from = templates[rng() % kinds];
      std::copy(from.begin(), from.end(), row);
      const size_t x = rng() % static_cast<size_t>(w);
      switch (rng() % 8) {
        case 0:  // the other color in one pixel
          row[x] = (row[x] & 0xFF000000u) | ((row[x] & 0x00FFFFFFu) == ink ? other : ink);
          break;
        case 1:  // the same colors, another fourth byte
          row[x] ^= 0x01000000u;
          break;
        default:  // a copy
          break;
      }
    }
    const int32_t l = test::RandomEdge(rng, -4, 3), t = test::RandomEdge(rng, -4, 3);
    const int32_t r = w - 1 + test::RandomEdge(rng, -3, 4);
    const int32_t b = h - 1 + test::RandomEdge(rng, -3, 4);
    const int32_t width = test::RandomEdge(rng, 1, 12), height = test::RandomEdge(rng, 1, 8);
    const float threshold = thresholds[rng() % 2];
    const ColorTarget target = ParseColorTarget("0000FF");
    for (int32_t order = 0; order < 4; ++order) {
      const FoundPoint fast =
          FindColorBlockInImage(image, l, t, r, b, target, width, height, order, threshold);
      found += fast.found ? 1 : 0;
      ASSERT_EQ(FormatFoundPoint(fast),
                FormatFoundPoint(test::WalkFindColorBlock(image, l, t, r, b, target, width,
                                                          height, order, threshold)))
          << w << "x" << h << " (" << l << "," << t << ")-(" << r << "," << b << ") block "
          << width << "x" << height << " order " << order << " at " << threshold
          << ", trial " << trial;
    }
  }
  // Blocks are found and missed alike, so both answers are compared.
  EXPECT_GT(found, trials / 4);
  EXPECT_LT(found, 4 * trials * 3 / 4);
}

// A screen of more than 65535 rows, whose windows of rows need wider
// counters, and wide rows whose column bits span many words.
TEST(FindColorBlockTest, TallAndWideScreensAgreeWithTheAnchorWalk) {
  std::mt19937 rng(12);
  struct Shape {
    int32_t width, height;
  };
  // A column with exactly 65536 failing pixels under one block: a 16-bit
  // count would come round to 0 and pass it.
  {
    test::TestImage column(1, 70000, Bgr(0, 0, 255));
    column.Fill(0, 0, 1, 65536, Bgr(1, 2, 3));
    const PixelImage image = column.Image(&rng);
    const ColorTarget target = ParseColorTarget("0000FF");
    EXPECT_EQ(FormatFoundPoint(FindColorBlockInImage(image, 0, 0, 0, 69999, target, 1,
                                                     66000, 0, 1.0f)),
              "-1|-1");
    EXPECT_EQ(FormatFoundPoint(FindColorBlockInImage(image, 0, 0, 0, 69999, target, 1,
                                                     4464, 0, 1.0f)),
              "0|65536");
  }
  const Shape shapes[] = {{2, 70000}, {300, 3}, {130, 9}};
  for (const Shape& shape : shapes) {
    for (int trial = 0; trial < 6; ++trial) {
      test::TestImage screen(shape.width, shape.height);
      for (uint32_t& p : screen.pixels) p = rng() % 40 == 0 ? Bgr(1, 2, 3) : Bgr(0, 0, 255);
      const PixelImage image = screen.Image(&rng);
      const int32_t width = test::RandomEdge(rng, 1, 4), height = test::RandomEdge(rng, 1, 4);
      const int32_t l = test::RandomEdge(rng, -3, 1), t = test::RandomEdge(rng, -3, 1);
      const int32_t r = shape.width + test::RandomEdge(rng, -1, 3);
      const int32_t b = shape.height + test::RandomEdge(rng, -1, 3);
      const ColorTarget target = ParseColorTarget("0000FF");
      for (int32_t order = 0; order < 4; ++order) {
        ASSERT_EQ(FormatFoundPoint(FindColorBlockInImage(image, l, t, r, b, target, width,
                                                         height, order, 1.0f)),
                  FormatFoundPoint(test::WalkFindColorBlock(image, l, t, r, b, target,
                                                            width, height, order, 1.0f)))
            << shape.width << "x" << shape.height << " block " << width << "x" << height
            << " order " << order;
      }
    }
  }
}

}  // namespace
}  // namespace vesk
