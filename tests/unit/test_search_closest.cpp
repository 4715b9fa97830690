// What came closest in the whole-screen searches (the evidence of
// --explain): each fast figure against its plain reference, and the kernels
// behind them against their plain twins on random rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

#include "capture/screen_image.h"
#include "color/thresholds.h"
#include "search/closest_kernels.h"
#include "search/find_color.h"
#include "search/find_color_block.h"
#include "search/find_color_block_evidence.h"
#include "workbench_fixtures.h"
#include "workbench_jpeg.h"

namespace vesk {
namespace {

using test::ButtonsScreen;
using test::Jpeg;
using test::TestImage;

std::string Pt(int64_t x, int64_t y) { return std::to_string(x) + "|" + std::to_string(y); }

// The best similarity measured only where a pixel could beat the best so far
// is the one of every pixel measured, to the bit, on random screens of a few
// near colors (many pixels within a channel or two of the target, many of
// one color), the buttons screen and its JPEG copies, over random parts.
TEST(SearchClosestTest, BestSimilarityMatchesEveryPixelMeasured) {
  std::mt19937 rng(20261225u);
  auto between = [&](int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  };
  std::vector<TestImage> screens = {ButtonsScreen(), Jpeg(ButtonsScreen(), 85), Jpeg(ButtonsScreen(), 30)};
  for (int k = 0; k < 6; ++k) {
    TestImage image(between(1, 300), between(1, 40));
    const uint32_t base = static_cast<uint32_t>(rng()) & 0x00FFFFFFu;
    for (uint32_t& w : image.pixels) {
      w = base;
      for (int c = 0; c < 3; ++c) {
        if (between(0, 2) == 0) {
          const int v = std::clamp(static_cast<int>((base >> (8 * c)) & 0xFF) + between(-3, 3), 0, 255);
          w = (w & ~(0xFFu << (8 * c))) | static_cast<uint32_t>(v) << (8 * c);
        }
      }
      if (between(0, 50) == 0) w = static_cast<uint32_t>(rng()) & 0x00FFFFFFu;
      w |= static_cast<uint32_t>(between(0, 255)) << 24;
    }
    screens.push_back(image);
  }
  int rounds = 0;
  for (const TestImage& t : screens) {
    ImageScreen screen = t.Screen();
    const PixelImage image = TakeScreenImage(screen);
    ASSERT_TRUE(image.holds());
    for (int k = 0; k < 40; ++k, ++rounds) {
      const int32_t c0 = between(0, t.width - 1), c1 = between(c0, t.width - 1);
      const int32_t r0 = between(0, t.height - 1), r1 = between(r0, t.height - 1);
      // A target from the screen itself, moved a little, or any color.
      const uint32_t w = t.At(between(0, t.width - 1), between(0, t.height - 1));
      ColorTarget target;
      for (int c = 0; c < 3; ++c) {
        const int v = static_cast<int>((w >> (8 * c)) & 0xFF) + (between(0, 1) ? between(-2, 2) : 0);
        target.bytes[c] = static_cast<uint8_t>(between(0, 5) == 0 ? between(0, 255) : std::clamp(v, 0, 255));
      }
      const double plain = BestSimilarityPlain(image, target, c0, c1, r0, r1);
      const double fast = BestSimilarity(image, target, c0, c1, r0, r1);
      ASSERT_EQ(fast, plain) << std::setprecision(17) << fast << " vs " << plain << " round " << rounds;
    }
  }
}

// The largest solid block found with runs of equal heights as bars is the
// one found column by column (place and size, so the same of equal areas),
// on screens of blobs of one color with noise and the buttons screens.
TEST(SearchClosestTest, LargestSolidBlockMatchesTheColumnByColumnSearch) {
  std::mt19937 rng(20261226u);
  auto between = [&](int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  };
  std::vector<TestImage> screens = {ButtonsScreen(), Jpeg(ButtonsScreen(), 60)};
  for (int k = 0; k < 20; ++k) {
    TestImage image(between(1, 90), between(1, 40), 0x00F0F0F0u);
    for (int b = between(0, 12); b > 0; --b) {
      image.Fill(between(0, image.width - 1), between(0, image.height - 1), between(1, 30),
                 between(1, 20), between(0, 1) ? 0x00DC8C3Cu : 0x00DB8C3Du);
    }
    for (int n = between(0, 40); n > 0; --n) {
      image.Set(between(0, image.width - 1), between(0, image.height - 1), 0x00202020u);
    }
    screens.push_back(image);
  }
  // Taller than 16-bit heights reach: the 32-bit heights.
  TestImage tall(11, 32800, 0x00F0F0F0u);
  tall.Fill(2, 5, 7, 32790, 0x00DC8C3Cu);
  tall.Fill(0, 100, 11, 3, 0x00DC8C3Cu);
  tall.Set(4, 20000, 0x00202020u);
  screens.push_back(tall);
  int blocks = 0;
  for (const TestImage& t : screens) {
    ImageScreen screen = t.Screen();
    const PixelImage image = TakeScreenImage(screen);
    ASSERT_TRUE(image.holds());
    for (int k = 0; k < 10; ++k) {
      const int32_t x0 = between(0, t.width - 1), x1 = between(x0, t.width - 1);
      int32_t y0 = between(0, t.height - 1), y1 = between(y0, t.height - 1);
      if (&t == &screens.back() && k < 3) y0 = 0, y1 = t.height - 1;  // all its rows
      const float similarity = between(0, 1) ? 0.9f : 1.0f;
      const ColorMatcher matcher(ParseColorTarget("3C8CDC"), similarity);
      const size_t cw = static_cast<size_t>(x1 - x0 + 1), ch = static_cast<size_t>(y1 - y0 + 1);
      const SolidBlock plain = LargestSolidBlockPlain(image, matcher, x0, y0, cw, ch);
      const SolidBlock fast = LargestSolidBlock(image, matcher, x0, y0, cw, ch);
      ASSERT_EQ(Pt(fast.x, fast.y) + " " + Pt(fast.w, fast.h), Pt(plain.x, plain.y) + " " + Pt(plain.w, plain.h));
      if (plain.w > 1 && plain.h > 1) ++blocks;
    }
  }
  EXPECT_GT(blocks, 50);
}

// The search over the pixels' similarities and the plain running minimum
// give the same threshold for the best block, on clean and JPEG screens and random sizes.
TEST(SearchClosestTest, BestBlockSearchMatchesTheRunningMinimum) {
  const TestImage screens[] = {ButtonsScreen(), Jpeg(ButtonsScreen(), 80), Jpeg(ButtonsScreen(), 30)};
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) { seed = seed * 1103515245u + 12345u; return (seed >> 16) % n; };
  int searched = 0;
  for (const TestImage& s : screens) {
    ImageScreen screen = s.Screen();
    const PixelImage image = TakeScreenImage(screen);
    ASSERT_TRUE(image.holds());
    for (int k = 0; k < 12; ++k) {
      const int32_t bw = 1 + static_cast<int32_t>(next(40)), bh = 1 + static_cast<int32_t>(next(20));
      const char* colors[] = {"3C8CDC", "202020", "F0F0F0", "808080"};
      const ColorTarget target = ParseColorTarget(colors[next(4)]);
      const int32_t x0 = static_cast<int32_t>(next(100)), y0 = static_cast<int32_t>(next(40));
      const int32_t x1 = 319 - static_cast<int32_t>(next(100)), y1 = 119 - static_cast<int32_t>(next(30));
      const double filtered = BestBlockByFilter(image, target, bw, bh, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
      double best = 0.0;
      const int32_t order = static_cast<int32_t>(next(4));
      FoundPoint at;
      if (BestBlockBySearch(image, x0, y0, x1, y1, target, bw, bh, order, x0,
                            y0, x1 - x0 + 1, y1 - y0 + 1, best, &at)) {
        ++searched;
        // The walk it hands back, when it does, is the method's answer at that threshold.
        if (at.found) {
          const FoundPoint again = FindColorBlockInImage(image, x0, y0, x1, y1, target, bw, bh,
                                                         order, LargestThresholdFor(best));
          EXPECT_EQ(Pt(at.x, at.y), Pt(again.x, again.y));
        }
        // Two similarities may share one float threshold; the threshold is
        // what the call sees, and it is the same.
        EXPECT_EQ(LargestThresholdFor(best), LargestThresholdFor(filtered)) << bw << "x" << bh;
      }
    }
  }
  EXPECT_GT(searched, 12);
}

// Rows of a few colors near one target (so that the windows cut between
// them), with runs of one color and noise in the fourth bytes.
std::vector<uint32_t> NearRow(std::mt19937& rng, size_t n, uint32_t base) {
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<uint32_t> row(n);
  uint32_t w = base;
  for (uint32_t& p : row) {
    if (between(0, 3) == 0) {
      w = base;
      for (int c = 0; c < 3; ++c) {
        const int v = std::clamp(static_cast<int>((base >> (8 * c)) & 0xFF) + between(-4, 4), 0, 255);
        w = (w & ~(0xFFu << (8 * c))) | static_cast<uint32_t>(v) << (8 * c);
      }
      if (between(0, 20) == 0) w = static_cast<uint32_t>(rng()) & 0x00FFFFFFu;
    }
    p = w | static_cast<uint32_t>(between(0, 255)) << 24;
  }
  return row;
}

TEST(SearchClosestTest, MeasureNearOthersVisitsThePlainColumns) {
  std::mt19937 rng(77);
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 600; ++round) {
    const uint32_t base = static_cast<uint32_t>(rng()) & 0x00FFFFFFu;
    const std::vector<uint32_t> row = NearRow(rng, static_cast<size_t>(between(1, 90)), base);
    const int32_t c0 = between(0, static_cast<int>(row.size()) - 1);
    const int32_t c1 = between(c0, static_cast<int>(row.size()) - 1);
    ColorTarget target;
    for (int c = 0; c < 3; ++c) target.bytes[c] = static_cast<uint8_t>(base >> (8 * c));
    const int32_t bound = between(0, 5) == 0 ? between(0, 255) : between(0, 4);
    // Now and then a skipped color of the row itself.
    const uint32_t skip = between(0, 1) ? row[static_cast<size_t>(between(c0, c1))] & 0x00FFFFFFu
                                        : static_cast<uint32_t>(rng()) & 0x00FFFFFFu;
    std::vector<int32_t> fast, plain;
    MeasureNearOthers(row.data(), c0, c1, target, bound, skip, [&](int32_t c) { fast.push_back(c); });
    MeasureNearOthersPlain(row.data(), c0, c1, target, bound, skip,
                           [&](int32_t c) { plain.push_back(c); });
    ASSERT_EQ(fast, plain) << "round " << round << " bound " << bound;
  }
}

TEST(SearchClosestTest, ColorChangeBitsMatchThePlainTest) {
  std::mt19937 rng(78);
  for (int round = 0; round < 2000; ++round) {
    const std::vector<uint32_t> row = NearRow(rng, 17, static_cast<uint32_t>(rng()) & 0x00FFFFFFu);
    ASSERT_EQ(ColorChangeBits16(row.data() + 1), ColorChangeBits16Plain(row.data() + 1))
        << "round " << round;
  }
}

template <typename H>
void ExpectNextHeightsAsPlain(std::mt19937& rng, H most) {
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 300; ++round) {
    const size_t n = static_cast<size_t>(between(0, 70));
    std::vector<H> fast(n + 1), plain;
    for (H& h : fast) h = between(0, 3) == 0 ? most : static_cast<H>(between(0, 3));
    plain = fast;
    std::vector<size_t> fastStarts, plainStarts;
    for (int step = 0; step < 4; ++step) {
      std::vector<uint8_t> match(n);
      for (uint8_t& m : match) m = between(0, 4) != 0 ? 1 : 0;
      fastStarts.clear();
      plainStarts.clear();
      NextHeights(fast.data(), match.data(), n, fastStarts);
      NextHeightsPlain(plain.data(), match.data(), n, plainStarts);
      ASSERT_EQ(fast, plain) << "round " << round;
      ASSERT_EQ(fastStarts, plainStarts) << "round " << round;
    }
  }
}

TEST(SearchClosestTest, NextHeightsMatchThePlainRow) {
  std::mt19937 rng(79);
  ExpectNextHeightsAsPlain<uint16_t>(rng, 32766);
  ExpectNextHeightsAsPlain<int32_t>(rng, 70000);
}

}  // namespace
}  // namespace vesk
