// Input a script may pass on purpose or by mistake: extreme rectangles,
// similarities and feature strings. Each gives the answer the rules make of
// it, never a crash or a read outside the buffers (run under the sanitizers
// with -DVESK_SANITIZE=ON).
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "capture/display_snapshot.h"
#include "fake_platform.h"
#include "snapshot/count_color.h"
#include "snapshot/multi_color.h"
#include "snapshot/pixel_color.h"
#include "snapshot/shape.h"
#include "snapshot_reference.h"

namespace vesk {
namespace {

using test::Bgr;
using test::FakePlatform;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// 40 x 30 black; a blue square of 4 x 4 at (10, 10) with one red pixel at (12, 12).
FakePlatform BadInputScreen() {
  FakePlatform screen(40, 30);
  screen.FillRect(10, 10, 4, 4, Bgr(0xFF, 0, 0));
  screen.SetPixel(12, 12, Bgr(0, 0, 0xFF));
  return screen;
}

std::string Repeat(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

enum class Method { kCount, kMultiForward, kMultiBackward, kShape };

struct Row {
  Method method;
  int32_t left, top, right, bottom;
  std::string color;  // CountColor, FindMultiColorEx
  std::string cmp;    // FindMultiColorEx, FindShape
  float similar;
  std::string want;   // the answer text; CountColor's count in decimal
};

std::string Answer(FakePlatform& screen, const Row& row) {
  // The method's answer, checked against the same search on the whole
  // snapshot (snapshot_reference.h).
  const int32_t l = row.left, t = row.top, r = row.right, b = row.bottom;
  std::string got, whole;
  switch (row.method) {
    case Method::kCount:
      got = std::to_string(RunCountColor(screen, {l, t, r, b, row.color, row.similar}).answer);
      whole = std::to_string(test::WholeCountColor(screen, l, t, r, b, row.color, row.similar));
      break;
    case Method::kMultiForward:
    case Method::kMultiBackward: {
      const int32_t iType = row.method == Method::kMultiForward ? 1 : 0;
      got = RunFindMultiColor(screen, {l, t, r, b, row.color, row.cmp, row.similar, iType}).answer;
      whole = test::WholeFindMultiColorEx(screen, l, t, r, b, row.color, row.cmp, row.similar,
                                          iType);
      break;
    }
    case Method::kShape:
      got = RunFindShape(screen, {l, t, r, b, row.cmp, row.similar}).answer;
      whole = test::WholeFindShape(screen, l, t, r, b, row.cmp, row.similar);
      break;
  }
  EXPECT_EQ(got, whole);
  return got;
}

const int32_t kMin = INT_MIN;
const int32_t kMax = INT_MAX;

std::vector<Row> BadInputRows() {
  const Method C = Method::kCount, F = Method::kMultiForward,
               B = Method::kMultiBackward, S = Method::kShape;
  const std::string blue = "FF0000";
  // 41 x 31 pixels in the whole clamped screen: 15 blue, 1 red, 1255 black.
  return {
      // Rectangles.
      {C, kMin, kMin, kMax, kMax, blue, "", 1.0f, "15"},
      {C, kMax, kMin, kMin, kMax, blue, "", 1.0f, "-1"},  // 2^32 columns after the swap
      {C, 13, 13, 10, 10, blue, "", 1.0f, "15"},
      {C, kMax, kMax, kMax, kMax, blue, "", 1.0f, "-1"},  // too large after the swap
      {C, kMin, kMin, kMin, kMin, blue, "", 1.0f, "-1"},
      {C, kMax, 0, 0, 0, "000000", "", 1.0f, "-1"},
      {C, 5, 0, kMin, 0, "000000", "", 1.0f, "-1"},
      {C, -100, 10, -50, 20, "000000", "", 1.0f, "561"},  // off the left: 51 x 11
      {C, 50, 10, 60, 20, "000000", "", 1.0f, "121"},     // off the right: 11 x 11
      {C, 0, -20, 5, -10, "000000", "", 1.0f, "66"},      // off the top: 6 x 11
      {C, 0, 40, 5, 50, "000000", "", 1.0f, "66"},        // off the bottom: 6 x 11
      {F, kMin, kMin, kMax, kMax, blue, "", 1.0f, "10|10"},
      {B, kMin, kMin, kMax, kMax, blue, "", 1.0f, "13|13"},
      {F, kMax, kMax, kMax, kMax, blue, "", 1.0f, "-1|-1"},
      {S, kMin, kMin, kMax, kMax, "", "", 1.0f, "0|0"},
      {S, -100, 10, -50, 20, "", "", 1.0f, "-50|10"},
      {S, kMin, 0, kMin, 0, "", "", 1.0f, "-1|-1"},
      // Colors without digits read as black; more than eight digits as white.
      {C, kMin, kMin, kMax, kMax, "", "", 1.0f, "1255"},
      {C, kMin, kMin, kMax, kMax, "#", "", 1.0f, "1255"},
      {C, kMin, kMin, kMax, kMax, "xyz", "", 1.0f, "1255"},
      {C, kMin, kMin, kMax, kMax, "\x80\xfe\xff", "", 1.0f, "1255"},
      {C, kMin, kMin, kMax, kMax, "FF0000FF0000", "", 1.0f, "-1"},
      {C, kMin, kMin, kMax, kMax, std::string("\0FF0000", 7), "", 1.0f, "1255"},
      // Similarities: NaN and a tolerance below 0 match nothing; one of 765
      // or more matches everything.
      {C, kMin, kMin, kMax, kMax, blue, "", kNaN, "-1"},
      {C, kMin, kMin, kMax, kMax, blue, "", kInf, "-1"},
      {C, kMin, kMin, kMax, kMax, blue, "", 10.0f, "-1"},
      {C, kMin, kMin, kMax, kMax, blue, "", -10.0f, "1271"},
      {C, kMin, kMin, kMax, kMax, blue, "", -kInf, "1271"},
      {F, kMin, kMin, kMax, kMax, blue, "", kNaN, "-1|-1"},
      {F, kMin, kMin, kMax, kMax, blue, "", -kInf, "0|0"},
      {B, kMin, kMin, kMax, kMax, blue, "", 10.0f, "-1|-1"},
      {S, 10, 10, 13, 13, "", "1|0|1", kNaN, "-1|-1"},
      {S, 10, 10, 13, 13, "", "1|0|0", kNaN, "10|10"},  // a different-group inside holds
      {S, 10, 10, 13, 13, "", "1|0|0", -kInf, "-1|-1"},
      {S, 10, 10, 13, 13, "", "1|0|1,0|1|1", -10.0f, "10|10"},
      // Feature strings.
      {F, 0, 0, 39, 29, blue, "||||,,,,", 1.0f, "-1|-1"},  // (0, 0, black) twice
      {F, 0, 0, 39, 29, "000000", "||||,,,,", 1.0f, "0|0"},
      {F, 0, 0, 39, 29, "000000", "\x80\xff|\xfe|\x81", 1.0f, "0|0"},
      {F, 0, 0, 39, 29, blue, "1|1|0000FF,", 1.0f, "11|11"},
      // "0000FF" ended by "|" is decimal: 0, black.
      {F, 0, 0, 39, 29, blue, "1|1|0000FF|||", 1.0f, "13|10"},
      {F, 0, 0, 39, 29, blue, "1|1|0000FF,0|0", 1.0f, "11|11"},
      {F, 0, 0, 39, 29, blue, std::string("1|1|0000FF\0,0|0|-FF0000", 23), 1.0f, "11|11"},
      {F, 0, 0, 39, 29, blue, "2147483647|0|-00FF00", 1.0f, "-1|-1"},
      {F, 0, 0, 39, 29, blue, "-2147483648|0|-00FF00", 1.0f, "-1|-1"},
      {F, 0, 0, 39, 29, blue, "0|2147483647|-00FF00", 1.0f, "-1|-1"},
      {F, 0, 0, 39, 29, blue, "0|-2147483648|-00FF00", 1.0f, "-1|-1"},
      {F, 0, 0, 39, 29, blue, "2147483647|-2147483648|-00FF00", 1.0f, "-1|-1"},
      {B, 0, 0, 39, 29, blue, "-2147483648|2147483647|-00FF00", 1.0f, "-1|-1"},
      {F, 0, 0, 39, 29, blue, "99999999999|0|-00FF00", 1.0f, "-1|-1"},
      {S, 0, 0, 39, 29, "", "2147483647|2147483647|0", 1.0f, "-1|-1"},
      {S, 0, 0, 39, 29, "", "-2147483648|-2147483648|1", 1.0f, "-1|-1"},
      {F, 0, 0, 39, 29, blue, Repeat("0|0|FF0000,", 3000), 1.0f, "10|10"},
      {F, 0, 0, 39, 29, blue, Repeat("0|0|FF0000,", 3000) + "4|4|FF0000", 1.0f, "-1|-1"},
      {B, 0, 0, 39, 29, blue, Repeat("-1|0|-00FF00,", 3000) + "0|1|FF0000", 1.0f, "13|12"},
      {S, 0, 0, 39, 29, "", Repeat("1|0|1,", 3000) + "0|1|0", 1.0f, "10|9"},
      // Groups (0, 0, 0): the first point differing from itself, never.
      {S, 0, 0, 39, 29, "", Repeat(",", 5000), 1.0f, "-1|-1"},
      {S, 0, 0, 39, 29, "", Repeat("|", 5000), 1.0f, "-1|-1"},
      {S, 0, 0, 39, 29, "", Repeat("|", 5000), 1.5f, "0|0"},
  };
}

TEST(PatternBadInput, EveryRowGivesItsAnswer) {
  FakePlatform screen = BadInputScreen();
  for (const Row& row : BadInputRows()) {
    EXPECT_EQ(Answer(screen, row), row.want)
        << "method " << static_cast<int>(row.method) << " rect " << row.left << ","
        << row.top << "," << row.right << "," << row.bottom << " color '"
        << row.color.substr(0, 20) << "' cmp '" << row.cmp.substr(0, 40) << "' similar "
        << row.similar;
  }
}

TEST(PatternBadInput, GetPixelColorAtTheEdgesOfTheRange) {
  FakePlatform screen = BadInputScreen();
  struct Point {
    int32_t x, y, iStyle;
    const char* want;
  };
  const Point rows[] = {
      {kMax, kMax, 0, "-1"}, {kMax, 0, 1, "-1"},     {0, kMax, 0, "-1"},
      {kMin, kMin, 0, "000000"}, {kMax - 1, 0, 0, "000000"}, {kMin, kMax - 1, 7, "000000"},
      {12, 12, kMin, "0000FF"}, {10, 10, kMax, "FF0000"},
  };
  for (const Point& p : rows) {
    EXPECT_EQ(RunGetPixelColor(screen, {p.x, p.y, p.iStyle}).answer, p.want) << p.x << "," << p.y;
  }
}

}  // namespace
}  // namespace vesk
