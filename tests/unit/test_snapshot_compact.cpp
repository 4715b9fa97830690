// CountColor, FindMultiColorEx and FindShape on rectangles that
// ClampToScreen's swap sends far off the screen: the methods answer from the
// on-display part of the snapshot and a few black lines, and their answers
// are compared, on small random screens (alone, or with monitors left of,
// right of and above them), with the same searches on the whole snapshot.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "capture/display_snapshot.h"
#include "fake_platform.h"
#include "snapshot/count_color.h"
#include "snapshot/multi_color.h"
#include "snapshot/shape.h"
#include "snapshot_reference.h"

namespace vesk {
namespace {

using test::Bgr;
using test::FakePlatform;

const uint32_t kPalette[] = {Bgr(0, 0, 0), Bgr(255, 0, 0), Bgr(250, 0, 0), Bgr(7, 200, 9)};
const char* const kColors[] = {"000000", "0000FF", "0000FA", "09C807"};

// An edge around a screen `size` lines long: mostly near it or up to a few
// dozen lines off either side, sometimes at the 32-bit limits.
int32_t Edge(std::mt19937& rng, int32_t size) {
  switch (rng() % 10) {
    case 0: {
      const int32_t limits[] = {INT32_MIN, INT32_MAX, INT32_MAX - 1, -1, 0, size, size + 1};
      return limits[rng() % 7];
    }
    case 1:
    case 2:
      return -60 + static_cast<int32_t>(rng() % 40);
    case 3:
    case 4:
      return size + 20 + static_cast<int32_t>(rng() % 40);
    default:
      return -2 + static_cast<int32_t>(rng() % static_cast<uint32_t>(size + 4));
  }
}

int32_t Offset(std::mt19937& rng) {
  if (rng() % 12 == 0) {
    const int32_t far[] = {100, -100, 1000000000, -1000000000, INT32_MIN, INT32_MAX};
    return far[rng() % 6];
  }
  return static_cast<int32_t>(rng() % 9) - 4;
}

std::string FeatureText(std::mt19937& rng, bool shape) {
  std::string text;
  const int groups = static_cast<int>(rng() % 4);
  for (int g = 0; g < groups; ++g) {
    if (g) text += ",";
    text += std::to_string(Offset(rng)) + "|" + std::to_string(Offset(rng)) + "|";
    if (shape) {
      text += (rng() % 2) ? "1" : "0";
    } else {
      text += (rng() % 4 == 0 ? "-" : "") + std::string(kColors[rng() % 4]);
    }
  }
  return text;
}

// The whole snapshot of the rectangle is small enough to be the reference.
bool FullIsSmall(FakePlatform& platform, int32_t l, int32_t t, int32_t r, int32_t b) {
  ClampToScreen(platform, l, t, r, b);
  const int64_t w = static_cast<int64_t>(r) - l + 1, h = static_cast<int64_t>(b) - t + 1;
  // The sides first: past them the products would not fit in 64 bits.
  return w > INT32_MAX || h > INT32_MAX || w * h <= (1 << 22) ||
         w * h > static_cast<int64_t>(kMaxDisplayBytes) / 4;
}

// A screen of w x h random pixels; with `monitors`, a display larger than
// it: up to 12 columns left of it, up to 12 right of it and up to 12 rows
// above it, all of random pixels too.
FakePlatform RandomScreen(std::mt19937& rng, int32_t w, int32_t h, bool monitors) {
  const int32_t left = monitors ? static_cast<int32_t>(rng() % 13) : 0;
  const int32_t right = monitors ? static_cast<int32_t>(rng() % 13) : 0;
  const int32_t above = monitors ? static_cast<int32_t>(rng() % 13) : 0;
  test::TestImage display(left + w + right, above + h);
  for (uint32_t& p : display.pixels) p = kPalette[rng() % 4];
  if (!monitors) return FakePlatform(display);
  return FakePlatform::WithDisplay(display, left, above, w, h);
}

void CompareWithTheWholeSnapshot(uint32_t seed, bool monitors) {
  std::mt19937 rng(seed);
  int compared = 0, offScreen = 0;
  for (int trial = 0; trial < 6000; ++trial) {
    const int32_t w = 1 + static_cast<int32_t>(rng() % 10);
    const int32_t h = 1 + static_cast<int32_t>(rng() % 10);
    FakePlatform platform = RandomScreen(rng, w, h, monitors);
    const int32_t l = Edge(rng, w), t = Edge(rng, h), r = Edge(rng, w), b = Edge(rng, h);
    if (!FullIsSmall(platform, l, t, r, b)) continue;
    ++compared;
    const char* color = kColors[rng() % 4];
    const float similar = (rng() % 3 == 0) ? 0.95f : 1.0f;
    const std::string where = "screen " + std::to_string(w) + "x" + std::to_string(h) +
                              " rect " + std::to_string(l) + "," + std::to_string(t) +
                              "," + std::to_string(r) + "," + std::to_string(b);
    switch (trial % 3) {
      case 0: {
        const int32_t expected = test::WholeCountColor(platform, l, t, r, b, color, similar);
        platform.displayRects.clear();
        ASSERT_EQ(RunCountColor(platform, {l, t, r, b, color, similar}).answer, expected) << where;
        break;
      }
      case 1: {
        const std::string features = FeatureText(rng, false);
        const int32_t iType = static_cast<int32_t>(rng() % 3);
        const std::string expected =
            test::WholeFindMultiColorEx(platform, l, t, r, b, color, features, similar, iType);
        platform.displayRects.clear();
        ASSERT_EQ(RunFindMultiColor(platform, {l, t, r, b, color, features, similar, iType}).answer,
                  expected)
            << where << " features " << features << " iType " << iType;
        break;
      }
      default: {
        const std::string features = FeatureText(rng, true);
        const std::string expected =
            test::WholeFindShape(platform, l, t, r, b, features, similar);
        platform.displayRects.clear();
        ASSERT_EQ(RunFindShape(platform, {l, t, r, b, features, similar}).answer, expected)
            << where << " features " << features;
        break;
      }
    }
    // A snapshot that reaches off the screen copies only the display's part.
    int32_t cl = l, ct = t, cr = r, cb = b;
    ClampToScreen(platform, cl, ct, cr, cb);
    if (cl >= 0 && ct >= 0 && cr <= w && cb <= h) continue;
    ++offScreen;
    int32_t dl = 0, dt = 0, dw = 0, dh = 0;
    platform.DisplayBounds(dl, dt, dw, dh);
    for (const FakePlatform::Rect& c : platform.displayRects) {
      ASSERT_TRUE(c.left >= dl && c.top >= dt && c.left + c.width <= dl + dw &&
                  c.top + c.height <= dt + dh)
          << where;
    }
  }
  // The comparisons reached the compact path and the plain one alike.
  EXPECT_GT(compared, 4000);
  EXPECT_GT(offScreen, 1000);
}

TEST(CompactSnapshotTest, AnswersAsTheFullSnapshot) { CompareWithTheWholeSnapshot(1605, false); }

// Monitors beside the screen lie on the display: a rectangle that reaches
// them reads their pixels, as the whole snapshot does.
TEST(CompactSnapshotTest, AnswersAsTheFullSnapshotOnADisplayLargerThanTheScreen) {
  CompareWithTheWholeSnapshot(1606, true);
}

// RunCountColor(0, {50000, 1919, 0}).answer on a 1920 x 1080 screen: the snapshot after
// the swap is 1920 x 50001 pixels; the copy is the screen's, and the count
// takes in the black rows below it.
TEST(CompactSnapshotTest, TallSnapshotCopiesOnlyTheScreen) {
  FakePlatform platform(1920, 1080, Bgr(1, 2, 3));
  platform.FillRect(0, 1079, 1920, 1, 0);
  EXPECT_EQ(RunCountColor(platform, {0, 50000, 1919, 0, "000000", 1.0f}).answer,
            1920 * (50001 - 1080) + 1920);
  ASSERT_EQ(platform.displayRects.size(), 1u);
  EXPECT_EQ(platform.displayRects[0].width, 1920);
  EXPECT_EQ(platform.displayRects[0].height, 1080);
  EXPECT_EQ(RunCountColor(platform, {0, 50000, 1919, 0, "010203", 1.0f}).answer, 1920 * 1079);
  // A pattern that only the black below the screen holds is found there:
  // forward at the first row off the screen, backward at the last row.
  EXPECT_EQ(RunFindMultiColor(platform, {0, 50000, 1919, 0, "000000", "0|1|000000,0|2|000000",
                                         1.0f, 1}).answer,
            "0|1079");
  EXPECT_EQ(RunFindMultiColor(platform, {0, 50000, 1919, 0, "000000", "0|-1|000000,0|-2|000000",
                                         1.0f, 0}).answer,
            "1919|50000");
  EXPECT_EQ(RunFindShape(platform, {0, 50000, 1919, 1078, "0|-1|0", 1.0f}).answer, "0|1079");
  EXPECT_EQ(RunFindShape(platform, {0, 50000, 1919, 1080, "0|-1|0", 1.0f}).answer, "-1|-1");
  EXPECT_EQ(RunFindShape(platform, {0, 50000, 1919, 1080, "0|1|1,1|0|1", 1.0f}).answer, "0|1080");
}

}  // namespace
}  // namespace vesk
