// The region searches copy only the screen lines their walk reads: their
// answers compared, on random screens and rectangles that reach past every
// edge and out to the 32-bit limits, with the same walks over an image of the
// whole screen; and the copies they ask for.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>

#include "capture/screen_image.h"
#include "fake_platform.h"
#include "region_cases.h"
#include "search/find_color.h"
#include "search/find_color_block.h"
#include "search/is_display_dead.h"

namespace vesk {
namespace {

using test::FakePlatform;
using test::RandomFrame;
using test::RandomRect;
using test::Rect;

// The texts are blue, green, red, two hex digits each. 0000FF and 0000FA differ by 5 in one
// channel only, so the trials also meet colors that are close without being equal.
const char* const kColors[] = {"0000FF", "000000", "0000FA", "09C807"};
const float kThresholds[] = {1.0f, 0.9f, 0.0f, -1.0f};

// Both corners are clamped, so a rectangle wholly off the screen still yields one column or row:
// 2000..2100 becomes 1919..1919, width 1. Partly off, 1900..2500 becomes 1900..1919, width 20. The
// rows at the 32-bit limits span 2^32 columns before clamping, a size that a 32-bit width cannot
// hold.
TEST(RegionOfWalkTest, ClampsTheOrderedCornersOntoTheScreen) {
  // The two halves count differently: rect holds inclusive corners, region an origin and a size,
  // so 100..149 corresponds to 100 with width 50.
  struct Case {
    Rect rect;
    ScreenRegion region;
  };
  // A 1920 x 1080 screen.
  const Case cases[] = {
      {{100, 100, 149, 149}, {100, 100, 50, 50}},
      {{149, 149, 100, 100}, {100, 100, 50, 50}},           // reversed
      {{0, 0, 9999, 9999}, {0, 0, 1920, 1080}},             // past both edges
      {{1900, 1000, 2500, 2000}, {1900, 1000, 20, 80}},
      {{2000, 10, 2100, 20}, {1919, 10, 1, 11}},            // off the right
      {{-100, 10, -50, 20}, {0, 10, 1, 11}},                // off the left
      {{10, -100, 20, -50}, {10, 0, 11, 1}},                // above
      {{10, 5000, 20, 6000}, {10, 1079, 11, 1}},            // below
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 1920, 1080}},
      {{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, {0, 0, 1920, 1080}},
      {{1919, 1079, 1919, 1079}, {1919, 1079, 1, 1}},
      {{-1, -1, 0, 0}, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    const ScreenRegion r = RegionOfWalk(1920, 1080, c.rect.left, c.rect.top,
                                        c.rect.right, c.rect.bottom);
    EXPECT_EQ(r.left, c.region.left) << c.rect.left << "," << c.rect.top;
    EXPECT_EQ(r.top, c.region.top) << c.rect.left << "," << c.rect.top;
    EXPECT_EQ(r.width, c.region.width) << c.rect.left << "," << c.rect.top;
    EXPECT_EQ(r.height, c.region.height) << c.rect.left << "," << c.rect.top;
  }
  // A screen without a size has no region.
  EXPECT_EQ(RegionOfWalk(0, 1080, 0, 0, 5, 5).width, 0);
}

TEST(TakeScreenRegionTest, CopiesOnlyTheRectangleAndReadsAsTheWholeScreen) {
  std::mt19937 rng(16);
  FakePlatform platform(1920, 1080);
  platform.frame() = RandomFrame(rng, 1920, 1080);
  PixelImage region = TakeScreenRegion(platform, 100, 100, 149, 149);
  ASSERT_TRUE(region.holds());
  EXPECT_EQ(platform.lastRasterOperation, kSrcCopyCaptureBlt);
  // The size is asserted first because the next lines index the first entry; a failed expectation
  // would go on and read past an empty list.
  ASSERT_EQ(platform.screenRects.size(), 1u);
  EXPECT_EQ(platform.screenRects[0].width, 50);
  EXPECT_EQ(platform.screenRects[0].height, 50);
  // The image keeps the screen position of its first pixel, which is what lets the loop below pass
  // the same x and y to PixelAt for the region and for the whole screen.
  EXPECT_EQ(region.originX, 100);
  EXPECT_EQ(region.originY, 100);
  const PixelImage whole = test::WholeOf(platform.frame());
  // Three bytes are compared, the color channels; the fourth byte of a pixel is no part of the
  // color and may differ.
  for (int32_t y = 100; y < 150; ++y)
    for (int32_t x = 100; x < 150; ++x)
      ASSERT_EQ(0, std::memcmp(PixelAt(region, x, y), PixelAt(whole, x, y), 3));
  // A refused copy leaves no pixels.
  platform.failScreenCopyFrom = 1;
  // The variable still holds the 50 x 50 image from above, so the null pointer also shows that the
  // failed call's result replaced the old pixels.
  region = TakeScreenRegion(platform, 0, 0, 5, 5);
  EXPECT_EQ(region.pixels, nullptr);
}

TEST(RegionSearchTest, FindColorAgreesWithTheWholeScreen) {
  // A fixed seed makes each run repeat the same trials, so a failure can be reproduced.
  std::mt19937 rng(1601);
  for (int trial = 0; trial < 6000; ++trial) {
    const int32_t w = 1 + static_cast<int32_t>(rng() % 12);
    const int32_t h = 1 + static_cast<int32_t>(rng() % 12);
    // Each trial has its own platform, so the copies recorded in it belong to this one search.
    FakePlatform platform(w, h);
    platform.frame() = RandomFrame(rng, w, h);
    const PixelImage whole = test::WholeOf(platform.frame());
    const Rect r = RandomRect(rng, w, h);
    const char* color = kColors[rng() % 4];
    const float threshold = kThresholds[rng() % 4];
    // The range is -2..6, which takes in values outside the four scan orders. The expected side
    // maps them with ScanOrderOf, while RunFindColor is given the raw value.
    const int32_t direct = static_cast<int32_t>(rng() % 9) - 2;
    const std::string expected = FormatFoundPoint(
        FindColorInImage(whole, r.left, r.top, r.right, r.bottom,
                         ParseColorTarget(color), ScanOrderOf(direct), threshold));
    const std::string got = RunFindColor(platform, {r.left, r.top, r.right,
                                                    r.bottom, color, direct, threshold}).answer;
    ASSERT_EQ(got, expected) << "screen " << w << "x" << h << " rect " << r.left
                             << "," << r.top << "," << r.right << "," << r.bottom
                             << " direct " << direct;
    // Equal answers alone would also pass if the whole screen were copied; this checks the extent
    // of the copies.
    ASSERT_TRUE(test::CopiesWithinRegion(platform, w, h, r));
  }
}

TEST(RegionSearchTest, FindColorBlockAgreesWithTheWholeScreen) {
  std::mt19937 rng(1602);
  for (int trial = 0; trial < 6000; ++trial) {
    const int32_t w = 1 + static_cast<int32_t>(rng() % 12);
    const int32_t h = 1 + static_cast<int32_t>(rng() % 12);
    FakePlatform platform(w, h);
    platform.frame() = RandomFrame(rng, w, h);
    // Mostly one color, so that blocks are there to be found.
    if (rng() % 2) platform.FillRect(0, 0, w, h, test::kRegionPalette[1]);
    // These pixels break up the filled screen, so that some blocks fail on a single point. They
    // have to be set before the whole image is taken, or the two searches would see different
    // screens.
    for (int i = 0; i < 3; ++i)
      platform.SetPixel(static_cast<int32_t>(rng() % w), static_cast<int32_t>(rng() % h),
                        test::kRegionPalette[rng() % 4]);
    const PixelImage whole = test::WholeOf(platform.frame());
    const Rect r = RandomRect(rng, w, h);
    // The width is -1..3, so empty and negative sizes occur too. About one trial in 16 adds
    // 1073741823, giving at most 1073741826: far wider than the screen, yet still within 32 bits.
    const int32_t bw = static_cast<int32_t>(rng() % 5) - 1 + (rng() % 16 == 0 ? INT32_MAX / 2 : 0);
    const int32_t bh = static_cast<int32_t>(rng() % 5) - 1;
    const char* color = kColors[rng() % 4];
    const float threshold = kThresholds[rng() % 4];
    const int32_t direct = static_cast<int32_t>(rng() % 9) - 2;
    const std::string expected = FormatFoundPoint(FindColorBlockInImage(
        whole, r.left, r.top, r.right, r.bottom, ParseColorTarget(color), bw, bh,
        ScanOrderOf(direct), threshold));
    const std::string got = RunFindColorBlock(platform, {r.left, r.top, r.right,
                                                         r.bottom, color, bw, bh, direct, threshold}).answer;
    ASSERT_EQ(got, expected) << "screen " << w << "x" << h << " rect " << r.left
                             << "," << r.top << "," << r.right << "," << r.bottom
                             << " block " << bw << "x" << bh << " direct " << direct;
    ASSERT_TRUE(test::CopiesWithinRegion(platform, w, h, r));
  }
}

// IsDisplayDead with one poll over two frames, the second of the same or of
// another size, the same pixels where both frames reach, sometimes one pixel
// changed: the answer is the comparison of the two whole screens.
TEST(RegionSearchTest, IsDisplayDeadAgreesWithTheWholeScreens) {
  std::mt19937 rng(1603);
  for (int trial = 0; trial < 6000; ++trial) {
    const int32_t w = 1 + static_cast<int32_t>(rng() % 10);
    const int32_t h = 1 + static_cast<int32_t>(rng() % 10);
    FakePlatform platform(w, h);
    platform.frame() = RandomFrame(rng, w, h);
    int32_t w2 = w, h2 = h;
    if (rng() % 3 == 0) {
      w2 = 1 + static_cast<int32_t>(rng() % 10);
      h2 = 1 + static_cast<int32_t>(rng() % 10);
    }
    ImageScreen second = RandomFrame(rng, w2, h2);
    // Rows of the second frame are w2 pixels long, hence the index y * w2 + x. Without this copy
    // two random frames would nearly always differ, and the unchanged answer would hardly be
    // tested.
    for (int32_t y = 0; y < std::min(h, h2); ++y)
      for (int32_t x = 0; x < std::min(w, w2); ++x)
        second.pixels()[static_cast<size_t>(y) * w2 + x] = platform.frame().Pixel(x, y);
    // Flipping a bit always changes the pixel, where a random color might equal the old one. The
    // pixel can lie outside the rectangle, and then the expected answer may still be true.
    if (rng() % 2)
      second.pixels()[rng() % second.pixels().size()] ^= 0x00000001u;
    platform.AddFrame(second);
    const PixelImage first = test::WholeOf(platform.frame(0));
    const PixelImage next = test::WholeOf(platform.frame(1));
    // The larger of both sizes is used, so the rectangle can reach parts that only one of the
    // frames has.
    const Rect r = RandomRect(rng, std::max(w, w2), std::max(h, h2));
    const bool expected = RectUnchanged(first, next, r.left, r.top, r.right, r.bottom);
    const bool got = RunIsDisplayDead(platform, {r.left, r.top, r.right, r.bottom, 0}).answer;
    ASSERT_EQ(got, expected) << "screens " << w << "x" << h << ", " << w2 << "x"
                             << h2 << " rect " << r.left << "," << r.top << ","
                             << r.right << "," << r.bottom;
    ASSERT_EQ(platform.screenCopies, 2);
    // Each copy is clamped to the size of its own frame. With widths 10 and 4, columns 6..8 give
    // left 6, width 3 in the first and left 3, width 1 in the second.
    const ScreenRegion a = RegionOfWalk(w, h, r.left, r.top, r.right, r.bottom);
    const ScreenRegion b = RegionOfWalk(w2, h2, r.left, r.top, r.right, r.bottom);
    ASSERT_EQ(platform.screenRects[0].width, a.width);
    ASSERT_EQ(platform.screenRects[0].height, a.height);
    ASSERT_EQ(platform.screenRects[1].left, b.left);
    ASSERT_EQ(platform.screenRects[1].width, b.width);
    ASSERT_EQ(platform.screenRects[1].height, b.height);
  }
}

// Every poll copies the rectangle's lines only: 50 x 50 of a 1920 x 1080
// screen, three polls, three copies of 50 x 50 after the first.
TEST(RegionSearchTest, EveryPollCopiesTheRectangleOnly) {
  // Only one frame exists, so every poll sees the picture of the first copy and the answer is
  // true.
  FakePlatform platform(1920, 1080);
  EXPECT_TRUE(RunIsDisplayDead(platform, {100, 200, 149, 249, 300}).answer);
  ASSERT_EQ(platform.screenRects.size(), 4u);
  // The loop includes the first copy, which must have the same bounds as those of the polls: 149 -
  // 100 + 1 = 50 columns and 249 - 200 + 1 = 50 lines.
  for (const FakePlatform::Rect& c : platform.screenRects) {
    EXPECT_EQ(c.left, 100);
    EXPECT_EQ(c.top, 200);
    EXPECT_EQ(c.width, 50);
    EXPECT_EQ(c.height, 50);
  }
}

}  // namespace
}  // namespace vesk
