// CountBlockNum and GetBlockRange on a fake screen: the examples, the edges
// of the screen and of 32-bit coordinates, thresholds and color texts, and
// the failure answers. Every case checks both methods, and that the count
// equals the number of entries.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "blocks/block_label.h"
#include "blocks/block_methods.h"
#include "fake_platform.h"

namespace vesk {
namespace {

using test::Bgr;
using test::FakePlatform;

const uint32_t kWhite = Bgr(255, 255, 255);
const uint32_t kInk = Bgr(255, 0, 0);  // color text FF0000
const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Paint {
  int32_t x, y, w, h;
  uint32_t color;
};

struct Case {
  const char* name;
  int32_t width, height;
  std::vector<Paint> paint;  // on a white screen
  std::array<int32_t, 4> area;
  const char* color;
  float similarity;
  const char* ranges;
};

size_t Entries(const std::string& ranges) {
  if (ranges == "-1,-1,-1,-1") return 0;
  size_t n = 1;
  for (char c : ranges) n += c == '|';
  return n;
}

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    FakePlatform platform(c.width, c.height, kWhite);
    for (const Paint& p : c.paint) platform.FillRect(p.x, p.y, p.w, p.h, p.color);
    const std::string ranges = RunGetBlockRange(platform, {c.area[0], c.area[1], c.area[2],
                                                           c.area[3], c.color, c.similarity}).answer;
    EXPECT_EQ(ranges, c.ranges) << c.name;
    EXPECT_EQ(static_cast<size_t>(RunCountBlockNum(platform, {c.area[0], c.area[1], c.area[2],
                                                              c.area[3], c.color, c.similarity}).answer),
              Entries(c.ranges))
        << c.name;
    EXPECT_EQ(platform.screenCopies, 2) << c.name;
    EXPECT_EQ(platform.lastRasterOperation, kSrcCopyCaptureBlt) << c.name;
  }
}

TEST(BlockMethods, Examples) {
  RunCases({
      {"worked example", 10, 10, {{2, 1, 3, 2, kInk}, {7, 5, 1, 4, kInk}}, {0, 0, 9, 9}, "FF0000",
       1.0f, "7,5,1,4|2,1,3,2"},
      {"two long columns joined at the bottom", 6, 1506,
       {{0, 0, 1, 1501, kInk}, {2, 0, 1, 1501, kInk}, {0, 1500, 3, 1, kInk}}, {0, 0, 5, 1505},
       "FF0000", 1.0f, "0,0,3,1501|0,0,1,1001"},
      {"past the right edge of a 12-pixel screen", 12, 4, {{11, 0, 1, 2, kInk}}, {8, 0, 15, 3},
       "FF0000", 1.0f, "11,0,5,2"},
      {"clipped to the rectangle", 10, 10,
       {{2, 0, 1, 7, kInk}, {6, 0, 1, 7, kInk}, {2, 6, 5, 1, kInk}}, {0, 0, 9, 5}, "FF0000", 1.0f,
       "6,0,1,6|2,0,1,6"},
      {"similarity -1: all one block", 40, 40, {{12, 22, 3, 3, Bgr(0, 0, 0)}, {15, 25, 2, 2, kInk}},
       {10, 20, 19, 29}, "FF0000", -1.0f, "10,20,10,10"},
      {"two pixels with a gap", 10, 10, {{3, 4, 1, 1, kInk}, {5, 4, 1, 1, kInk}}, {0, 0, 9, 9},
       "FF0000", 1.0f, "5,4,1,1|3,4,1,1"},
      {"one pixel", 10, 10, {{6, 3, 1, 1, kInk}}, {0, 0, 9, 9}, "FF0000", 1.0f, "6,3,1,1"},
      {"corner touch", 10, 10, {{5, 5, 1, 1, kInk}, {6, 6, 1, 1, kInk}}, {0, 0, 9, 9}, "FF0000",
       1.0f, "5,5,2,2"},
      {"nothing of the color", 10, 10, {{5, 5, 1, 1, Bgr(0, 255, 0)}}, {0, 0, 9, 9}, "FF0000",
       1.0f, "-1,-1,-1,-1"},
  });
}

TEST(BlockMethods, Similarity) {
  // Ink FF0000 with colors 1, 3 and 127 off in blue that touch it only
  // through the one 127 off, and black.
  const std::vector<Paint> paint = {{1, 1, 2, 2, kInk},
                                    {3, 3, 2, 2, Bgr(128, 0, 0)},
                                    {5, 1, 2, 2, Bgr(254, 0, 0)},
                                    {1, 5, 2, 2, Bgr(252, 0, 0)},
                                    {5, 5, 2, 2, Bgr(0, 0, 0)}};
  RunCases({
      {"1: equal colors only", 8, 8, paint, {0, 0, 7, 7}, "FF0000", 1.0f, "1,1,2,2"},
      {"0.9: up to 2 off", 8, 8, paint, {0, 0, 7, 7}, "FF0000", 0.9f, "5,1,2,2|1,1,2,2"},
      {"0.8: up to 10 off", 8, 8, paint, {0, 0, 7, 7}, "FF0000", 0.8f, "1,5,2,2|5,1,2,2|1,1,2,2"},
      // 0 takes everything but the colors 255 away in every differing channel:
      // black is, and so is white (0, 255, 255 away).
      {"0: all but the farthest", 8, 8, paint, {0, 0, 7, 7}, "FF0000", 0.0f, "1,1,6,6"},
      {"-1: everything", 8, 8, paint, {0, 0, 7, 7}, "FF0000", -1.0f, "0,0,8,8"},
      {"2: nothing", 8, 8, paint, {0, 0, 7, 7}, "FF0000", 2.0f, "-1,-1,-1,-1"},
      {"NaN: nothing", 8, 8, paint, {0, 0, 7, 7}, "FF0000", kNaN, "-1,-1,-1,-1"},
      {"infinity: nothing", 8, 8, paint, {0, 0, 7, 7}, "FF0000",
       std::numeric_limits<float>::infinity(), "-1,-1,-1,-1"},
      {"-infinity: everything", 8, 8, paint, {0, 0, 7, 7}, "FF0000",
       -std::numeric_limits<float>::infinity(), "0,0,8,8"},
  });
}

TEST(BlockMethods, ColorTexts) {
  // Ink 2050FF (blue 0x20, green 0x50, red 0xFF) at column 1, black at
  // column 4, 205000 at column 7.
  const std::vector<Paint> paint = {{1, 0, 1, 3, Bgr(0x20, 0x50, 0xFF)},
                                    {4, 0, 1, 3, Bgr(0, 0, 0)},
                                    {7, 0, 1, 3, Bgr(0x20, 0x50, 0)}};
  const char* inkOnly = "1,0,1,3";
  RunCases({
      {"plain", 9, 3, paint, {0, 0, 8, 2}, "2050FF", 1.0f, inkOnly},
      {"lower case", 9, 3, paint, {0, 0, 8, 2}, "2050ff", 1.0f, inkOnly},
      {"number sign", 9, 3, paint, {0, 0, 8, 2}, "#2050FF", 1.0f, inkOnly},
      {"0x prefix", 9, 3, paint, {0, 0, 8, 2}, "0x2050ff", 1.0f, inkOnly},
      {"eight digits: the last six", 9, 3, paint, {0, 0, 8, 2}, "AB2050FF", 1.0f, inkOnly},
      {"short text: black", 9, 3, paint, {0, 0, 8, 2}, "50FF", 1.0f, "4,0,1,3"},
      {"empty text: black", 9, 3, paint, {0, 0, 8, 2}, "", 1.0f, "4,0,1,3"},
      {"third pair not hex", 9, 3, paint, {0, 0, 8, 2}, "2050GF", 1.0f, "7,0,1,3"},
      {"non-hex text: black", 9, 3, paint, {0, 0, 8, 2}, "zzzzzzzz", 1.0f, "4,0,1,3"},
      {"long text", 9, 3, paint, {0, 0, 8, 2}, "0123456789abcdef-is-not-a-color-2050FF", 1.0f,
       inkOnly},
  });
}

TEST(BlockMethods, RectanglesOffTheScreenAndAtTheLimits) {
  // 12 x 6 screen: the ink at column 11 rows 0-1, column 0 rows 2-3 and the
  // bottom-right pixel.
  const std::vector<Paint> paint = {{11, 0, 1, 2, kInk}, {0, 2, 1, 2, kInk}, {11, 5, 1, 1, kInk}};
  RunCases({
      {"inverted columns", 12, 6, paint, {5, 0, 4, 5}, "FF0000", -1.0f, "-1,-1,-1,-1"},
      {"inverted rows", 12, 6, paint, {0, 5, 11, 4}, "FF0000", -1.0f, "-1,-1,-1,-1"},
      {"INT_MAX to INT_MIN", 12, 6, paint, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}, "FF0000", -1.0f,
       "-1,-1,-1,-1"},
      {"left of the screen", 12, 6, paint, {-20, -5, -10, 5}, "FF0000", 1.0f, "-20,2,11,2"},
      {"above the screen", 12, 6, paint, {9, -10, 13, -1}, "FF0000", 1.0f, "11,-10,3,10"},
      {"right of the screen", 12, 6, paint, {30, 0, 33, 5}, "FF0000", 1.0f, "30,5,4,1|30,0,4,2"},
      {"below the screen", 12, 6, paint, {0, 6, 11, 9}, "FF0000", 1.0f, "11,6,1,4"},
      {"at INT_MAX", 12, 6, paint, {INT_MAX - 3, INT_MAX - 3, INT_MAX, INT_MAX}, "FF0000", 1.0f,
       "2147483644,2147483644,4,4"},
      {"at INT_MIN", 12, 6, paint, {INT_MIN, INT_MIN, INT_MIN + 2, INT_MIN + 1}, "FF0000", -1.0f,
       "-2147483648,-2147483648,3,2"},
      {"INT_MIN to INT_MAX: grid too large", 12, 6, paint, {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
       "FF0000", -1.0f, "-1,-1,-1,-1"},
      {"one row INT_MIN to INT_MAX: grid too large", 12, 6, paint, {INT_MIN, 0, INT_MAX, 0},
       "FF0000", -1.0f, "-1,-1,-1,-1"},
      {"far larger than the screen", 12, 6, paint, {-100000, -100000, 100000, 100000}, "FF0000",
       -1.0f, "-1,-1,-1,-1"},
  });
}

// The grid limit: a rectangle whose grid holds exactly the most cells a call
// may use is labelled, one column more gets the failure answer. The screen is
// two pixels wide, the ink in its first column, so the rectangle holds one
// block (column 0), split by the walks into pieces of 1001 rows.
TEST(BlockMethods, GridLimit) {
  static_assert(kMaxLabelGridCells == 8192u * 4096u, "the cases below sit at the limit");
  RunCases({
      // The last column and row match, so the grid spans the rectangle.
      {"exactly the limit", 2, 1, {{0, 0, 2, 1, kInk}}, {0, 0, 8189, 4093}, "FF0000", 1.0f,
       "0,0,8190,4094"},
      {"one column over", 2, 1, {{0, 0, 2, 1, kInk}}, {0, 0, 8190, 4093}, "FF0000", 1.0f,
       "-1,-1,-1,-1"},
      // The last column does not match: the columns past it are cut away.
      {"one column over, last column clean", 2, 1, {{0, 0, 1, 1, kInk}}, {0, 0, 8190, 4093},
       "FF0000", 1.0f, "0,0,1,4094"},
      {"0 0 9999 9999, last column and row clean", 3, 3, {{0, 0, 2, 2, kInk}},
       {0, 0, 9999, 9999}, "FF0000", 1.0f, "0,0,2,2"},
  });
}

// A screen larger than the fixed part of the limit: every rectangle that
// lies on it is labelled, however large, and only one that reaches past it
// can get the failure answer, with a note that says so.
TEST(BlockMethods, GridLimitFitsEveryScreen) {
  const uint32_t green = Bgr(0, 255, 0);
  static_assert(uint64_t{8194} * 4202 > kMaxLabelGridCells, "the screen's grid is past 2^25");
  RunCases({
      {"8192 x 4200, two squares", 8192, 4200,
       {{100, 100, 50, 50, green}, {8000, 4000, 20, 20, green}}, {0, 0, 8191, 4199}, "00FF00",
       1.0f, "8000,4000,20,20|100,100,50,50"},
  });
  FakePlatform platform(8192, 4200, kWhite);
  struct NoteCase {
    const char* name;
    std::array<int32_t, 4> area;
    int32_t count;
    bool noted;
  };
  const NoteCase cases[] = {
      {"the whole screen, all matching", {0, 0, 8191, 4199}, 1, false},
      {"past the bottom, where the last row matches", {0, 0, 8191, 4300}, 0, true},
  };
  for (const NoteCase& c : cases) {
    const CountBlockNumOutcome outcome =
        RunCountBlockNum(platform, {c.area[0], c.area[1], c.area[2], c.area[3], "FFFFFF", 1.0f});
    const std::string& note = outcome.note;
    EXPECT_EQ(outcome.answer, c.count) << c.name;
    EXPECT_EQ(note.find("reaches past the screen") != std::string::npos, c.noted)
        << c.name << ": " << note;
  }
}

TEST(BlockMethods, FailedCaptureAnswersInBand) {
  FakePlatform platform(10, 10, kInk);
  platform.failScreenCopyFrom = 0;
  EXPECT_EQ(RunCountBlockNum(platform, {0, 0, 9, 9, "FF0000", 1.0f}).answer, 0);
  EXPECT_EQ(RunGetBlockRange(platform, {0, 0, 9, 9, "FF0000", 1.0f}).answer, "-1,-1,-1,-1");
  platform.failScreenCopyFrom = -1;
  EXPECT_EQ(RunCountBlockNum(platform, {0, 0, 9, 9, "FF0000", 1.0f}).answer, 1);
  EXPECT_EQ(RunGetBlockRange(platform, {0, 0, 9, 9, "FF0000", 1.0f}).answer, "0,0,10,10");
}

// Each call copies the screen anew: a change between calls is seen.
TEST(BlockMethods, EveryCallTakesAFreshScreen) {
  FakePlatform platform(10, 10, kWhite);
  platform.SetPixel(2, 2, kInk);
  ImageScreen second = platform.frame();
  second.pixels()[5 * 10 + 7] = kInk;
  platform.AddFrame(second);
  EXPECT_EQ(RunGetBlockRange(platform, {0, 0, 9, 9, "FF0000", 1.0f}).answer, "2,2,1,1");
  EXPECT_EQ(RunGetBlockRange(platform, {0, 0, 9, 9, "FF0000", 1.0f}).answer, "7,5,1,1|2,2,1,1");
  EXPECT_EQ(platform.screenCopies, 2);
}

}  // namespace
}  // namespace vesk
