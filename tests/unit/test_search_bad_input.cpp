// What a script may pass to the region searches: odd color texts, extreme
// directions, block sizes and wait times, reversed and off-screen
// rectangles. Each gets its in-band answer, never a crash or a hang.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>

#include "fake_platform.h"
#include "search/find_color.h"
#include "search/find_color_block.h"
#include "search/is_display_dead.h"

namespace vesk {
namespace {

using test::Bgr;
using test::FakePlatform;

// NaN compares false with every number, so as a threshold it lets no pixel through: the row that
// uses it expects "-1|-1" although the searched color fills nearly the whole screen.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// No similarity reaches +infinity, so nothing is found; any similarity passes -infinity, so white
// is "found" at the first point, 0|0, which is not white.
const float kInf = std::numeric_limits<float>::infinity();

// A 16 x 12 screen of color text 0A141E with one white pixel at (3, 4).
FakePlatform MakeScreen() {
  // Valid points run from (0, 0) to (15, 11), and rectangle corners are inclusive, so 0, 0, 15, 11
  // in the tables below is the whole screen.
  FakePlatform screen(16, 12, Bgr(0x0A, 0x14, 0x1E));
  // The only white pixel, with x and y different, so swapped coordinates would show in the answer.
  screen.SetPixel(3, 4, Bgr(255, 255, 255));
  return screen;
}

TEST(SearchBadInputTest, FindColor) {
  // Only the last six characters of a long text count, so this one still means white.
  const std::string longText = std::string(10000, 'A') + "FFFFFF";
  struct Case {
    std::string color;
    int32_t l, t, r, b, direct;
    float similarity;
    const char* expected;
  };
  // Off-screen points read as pixel (0, 0), so the background color is found at 100|100 while
  // white is not found out there. The nDirect rows fit a C++ remainder by 4: INT_MIN leaves 0 and
  // acts as 0, INT_MAX leaves 3 and acts as 3, but -1 and INT_MIN + 1 leave -1 and -3, which
  // select no order. The INT_MIN to INT_MAX rectangle is 2^32 points wide, more than 32 bits hold
  // and too many to visit one by one.
  const Case cases[] = {
      {"", 0, 0, 15, 11, 0, 1.0f, "-1|-1"},        // black: not on the screen
      {"F", 0, 0, 15, 11, 0, 1.0f, "-1|-1"},
      {"FFFFF", 0, 0, 15, 11, 0, 1.0f, "-1|-1"},
      {"#", 0, 0, 15, 11, 0, 1.0f, "-1|-1"},
      {"0x", 0, 0, 15, 11, 0, 1.0f, "-1|-1"},
      {"#FFFFFF", 0, 0, 15, 11, 0, 1.0f, "3|4"},
      {"0xFFFFFF", 0, 0, 15, 11, 0, 1.0f, "3|4"},
      {"0xffffff", 0, 0, 15, 11, 0, 1.0f, "3|4"},
      {longText, 0, 0, 15, 11, 0, 1.0f, "3|4"},
      {"zzzzzz", 0, 0, 15, 11, 0, 1.0f, "-1|-1"},
      {"zzzzzz", 0, 0, 15, 11, 0, 0.8f, "-1|-1"},  // black is 0.697 from 0A141E
      {"zzzzzz", 0, 0, 15, 11, 0, 0.5f, "0|0"},
      {"\xFF\xFE\xFD\xFC\xFB\xFA", 0, 0, 15, 11, 0, 1.0f, "-1|-1"},
      {"FFFFFF\n", 0, 0, 15, 11, 0, 1.0f, "-1|-1"},  // reads "FFFFF\n": FF, FF, 0F
      {"0A141E", 0, 0, 15, 11, INT_MIN, 1.0f, "0|0"},
      {"0A141E", 0, 0, 15, 11, INT_MAX, 1.0f, "15|11"},
      {"0A141E", 0, 0, 15, 11, -1, 1.0f, "-1|-1"},
      {"0A141E", 0, 0, 15, 11, INT_MIN + 1, 1.0f, "-1|-1"},
      {"0A141E", 100, 100, 200, 200, 0, 1.0f, "100|100"},
      {"0A141E", -200, -200, -100, -100, 3, 1.0f, "-100|-100"},
      {"FFFFFF", -200, -200, -100, -100, 0, 1.0f, "-1|-1"},
      {"FFFFFF", -200, -200, 3, 4, 0, 1.0f, "3|4"},
      {"FFFFFF", 3, 4, 200, 200, 3, 1.0f, "3|4"},
      {"0A141E", 15, 11, 0, 0, 0, 1.0f, "-1|-1"},
      {"0A141E", INT_MAX, INT_MAX, INT_MIN, INT_MIN, 0, 1.0f, "-1|-1"},
      {"0A141E", INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, 1.0f, "2147483647|2147483647"},
      {"0A141E", INT_MIN, INT_MIN, INT_MIN, INT_MIN, 2, 1.0f, "-2147483648|-2147483648"},
      {"FFFFFF", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 1.0f, "3|4"},
      {"0A141E", 0, 0, 15, 11, 0, kNaN, "-1|-1"},
      {"0A141E", 0, 0, 15, 11, 0, kInf, "-1|-1"},
      {"FFFFFF", 0, 0, 15, 11, 0, -kInf, "0|0"},
  };
  for (const Case& c : cases) {
    FakePlatform screen = MakeScreen();
    // The message cuts the color to 12 characters, or a failure of the long text would print over
    // 10,000.
    EXPECT_EQ(RunFindColor(screen, {c.l, c.t, c.r, c.b, c.color.c_str(), c.direct,
                                    c.similarity}).answer,
              c.expected)
        << '"' << c.color.substr(0, 12) << "\" (" << c.l << "," << c.t << ")-(" << c.r
        << "," << c.b << ") nDirect " << c.direct << " at " << c.similarity;
  }
}

TEST(SearchBadInputTest, FindColorBlock) {
  struct Case {
    const char* color;
    int32_t l, t, r, b, width, height, direct;
    const char* expected;
  };
  // The last anchor of a block is right - width + 1, bottom - height + 1: for 3x3 that is 15 - 3 +
  // 1 = 13 and 11 - 3 + 1 = 9. A 17 wide or 13 high block has no anchor at all. In the last row
  // the 2x2 block fits exactly once, yet its anchor plus 2 is already past INT32_MAX.
  const Case cases[] = {
      {"0A141E", 0, 0, 15, 11, 3, 3, 0, "0|0"},
      {"0A141E", 0, 0, 15, 11, 3, 3, 3, "13|9"},
      {"FFFFFF", 0, 0, 15, 11, 1, 1, 0, "3|4"},
      {"FFFFFF", 0, 0, 15, 11, 2, 1, 0, "-1|-1"},
      {"0A141E", 0, 0, 15, 11, 16, 12, 0, "-1|-1"},  // covers the white pixel
      {"0A141E", 0, 0, 15, 11, 0, 3, 0, "-1|-1"},
      {"0A141E", 0, 0, 15, 11, 3, 0, 0, "-1|-1"},
      {"0A141E", 0, 0, 15, 11, -3, 3, 0, "-1|-1"},
      {"0A141E", 0, 0, 15, 11, 3, -3, 0, "-1|-1"},
      {"0A141E", 0, 0, 15, 11, INT_MIN, INT_MIN, 0, "-1|-1"},
      {"0A141E", 0, 0, 15, 11, INT_MAX, INT_MAX, 0, "-1|-1"},
      {"0A141E", 0, 0, 15, 11, 17, 3, 0, "-1|-1"},
      {"0A141E", 0, 0, 15, 11, 3, 13, 0, "-1|-1"},
      {"0A141E", 0, 0, 15, 11, 3, 3, INT_MIN, "0|0"},
      {"0A141E", 0, 0, 15, 11, 3, 3, INT_MAX, "13|9"},
      {"0A141E", 0, 0, 15, 11, 3, 3, -3, "-1|-1"},
      {"0A141E", 15, 11, 0, 0, 1, 1, 0, "-1|-1"},
      {"0A141E", 100, -100, 200, -50, 5, 5, 0, "100|-100"},
      {"", 0, 0, 15, 11, 1, 1, 0, "-1|-1"},
      {"zz", 0, 0, 15, 11, 1, 1, 0, "-1|-1"},
      // The first anchor's block runs from INT32_MIN to -2 in both
      // directions: every point of it reads (0, 0).
      {"0A141E", INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0,
       "-2147483648|-2147483648"},
      {"FFFFFF", INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, "-1|-1"},
      {"0A141E", INT_MAX, INT_MAX, INT_MAX, INT_MAX, 2, 2, 0, "-1|-1"},
      {"0A141E", INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX, 2, 2, 0,
       "2147483646|2147483646"},
  };
  for (const Case& c : cases) {
    FakePlatform screen = MakeScreen();
    EXPECT_EQ(RunFindColorBlock(screen, {c.l, c.t, c.r, c.b, c.color, c.width, c.height,
                                         c.direct, 1.0f}).answer,
              c.expected)
        << c.color << " (" << c.l << "," << c.t << ")-(" << c.r << "," << c.b << ") "
        << c.width << "x" << c.height << " nDirect " << c.direct;
  }
}

TEST(SearchBadInputTest, IsDisplayDead) {
  struct Case {
    int32_t l, t, r, b, waitTime;
    size_t changeFrom;  // frames from here hold a changed pixel at (3, 4); 0: none
    bool expected;
    // One reference copy plus one for each 100 of waitTime: 300 gives 1 + 3 = 4. Both 0 and -1
    // still get one comparison; -100 and INT_MIN get none, so a change goes unseen and the answer
    // stays true.
    int copies;
  };
  const Case cases[] = {
      {0, 0, 15, 11, -1, 0, true, 2},
      {0, 0, 15, 11, 0, 0, true, 2},
      {0, 0, 15, 11, INT_MIN, 0, true, 1},
      {0, 0, 15, 11, -100, 0, true, 1},
      {0, 0, 15, 11, 1000000, 0, true, 10001},
      {0, 0, 15, 11, INT_MAX, 3, false, 4},
      {0, 0, 15, 11, INT_MIN, 1, true, 1},
      {15, 11, 0, 0, 300, 1, true, 4},
      {INT_MAX, INT_MAX, INT_MIN, INT_MIN, 300, 1, true, 4},
      {100, 100, 200, 200, 300, 1, true, 4},
      {-200, -200, -1, -1, 300, 1, true, 4},
      {-200, -200, 3, 4, 300, 1, false, 2},
      {3, 4, INT_MAX, INT_MAX, 300, 1, false, 2},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 300, 2, false, 3},
  };
  for (const Case& c : cases) {
    FakePlatform screen = MakeScreen();
    // Frame 0 is the reference from MakeScreen. The frame must be added before its pixel is set,
    // and the change stays in the later frames too.
    for (size_t f = 1; f <= 4; ++f) {
      screen.AddFrame(screen.frame(0));
      if (c.changeFrom != 0 && f >= c.changeFrom) screen.SetPixel(3, 4, Bgr(0, 0, 0), f);
    }
    EXPECT_EQ(RunIsDisplayDead(screen, {c.l, c.t, c.r, c.b, c.waitTime}).answer, c.expected)
        << "(" << c.l << "," << c.t << ")-(" << c.r << "," << c.b << ") wait "
        << c.waitTime;
    // The count shows what the answer cannot: that a change ends the wait at once. With INT_MAX
    // and a change in frame 3, the fourth copy is the last, instead of some 21 million.
    EXPECT_EQ(screen.screenCopies, c.copies);
  }
}

}  // namespace
}  // namespace vesk
