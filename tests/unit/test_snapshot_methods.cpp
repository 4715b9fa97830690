// The multi-point methods on a fake screen: snapshot, worker and answer text.
#include <gtest/gtest.h>

#include <climits>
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

const uint32_t kBlue = Bgr(0xFF, 0, 0);    // color text FF0000
const uint32_t kGreen = Bgr(0, 0xFF, 0);   // 00FF00
const uint32_t kRed = Bgr(0, 0, 0xFF);     // 0000FF
const uint32_t kWhite = Bgr(0xFF, 0xFF, 0xFF);

struct Rect {
  int32_t left, top, right, bottom;
};

// Each method's answer, checked against the same search on the whole
// snapshot (snapshot_reference.h).
std::string MultiColor(FakePlatform& screen, Rect r, const std::string& color,
                       const std::string& cmp, float similar, int32_t iType) {
  const std::string got =
      RunFindMultiColor(screen, {r.left, r.top, r.right, r.bottom, color, cmp, similar, iType}).answer;
  EXPECT_EQ(got, test::WholeFindMultiColorEx(screen, r.left, r.top, r.right, r.bottom, color,
                                             cmp, similar, iType));
  return got;
}

std::string Shape(FakePlatform& screen, Rect r, const std::string& cmp, float similar) {
  const std::string got = RunFindShape(screen, {r.left, r.top, r.right, r.bottom, cmp, similar}).answer;
  EXPECT_EQ(got, test::WholeFindShape(screen, r.left, r.top, r.right, r.bottom, cmp, similar));
  return got;
}

int32_t Count(FakePlatform& screen, Rect r, const std::string& color, float similar) {
  const int32_t got = RunCountColor(screen, {r.left, r.top, r.right, r.bottom, color, similar}).answer;
  EXPECT_EQ(got, test::WholeCountColor(screen, r.left, r.top, r.right, r.bottom, color, similar));
  return got;
}

// Two copies of one pattern (blue, red to its right, not green below it) and
// decoys that have the first color but not the rest.
FakePlatform PatternScreen() {
  FakePlatform screen(64, 64);
  const int32_t copies[2][2] = {{4, 4}, {30, 20}};
  for (const auto& c : copies) {
    screen.SetPixel(c[0], c[1], kBlue);
    screen.SetPixel(c[0] + 1, c[1], kRed);
  }
  screen.SetPixel(10, 10, kBlue);  // no red beside it
  screen.SetPixel(40, 8, kBlue);   // red beside it, but green below
  screen.SetPixel(41, 8, kRed);
  screen.SetPixel(40, 9, kGreen);
  screen.SetPixel(12, 40, Bgr(10, 20, 30));
  screen.SetPixel(50, 50, kWhite);
  return screen;
}

TEST(FindMultiColorEx, FindsThePatternInBothDirections) {
  struct Row {
    Rect r;
    const char* color;
    const char* cmp;
    float similar;
    int32_t iType;
    const char* want;
  };
  const char* kPattern = "1|0|0000FF,0|1|-00FF00";
  const Row rows[] = {
      {{0, 0, 63, 63}, "FF0000", kPattern, 1.0f, 1, "4|4"},
      {{0, 0, 63, 63}, "FF0000", kPattern, 1.0f, 0, "30|20"},
      {{63, 63, 0, 0}, "FF0000", kPattern, 1.0f, 0, "30|20"},
      {{0, 0, 63, 63}, "FF0000", kPattern, 1.0f, 2, "-1|-1"},
      {{0, 0, 63, 63}, "FF0000", kPattern, 1.0f, -1, "-1|-1"},
      {{0, 0, 63, 63}, "FF0000", kPattern, 1.0f, INT_MIN, "-1|-1"},
      // Without its negated group the decoy at (40, 8) comes last.
      {{0, 0, 63, 19}, "FF0000", "1|0|0000FF", 1.0f, 0, "40|8"},
      {{0, 0, 63, 19}, "FF0000", kPattern, 1.0f, 0, "4|4"},
      // No groups: the first pixel of the color in scan order.
      {{0, 0, 63, 63}, "FF0000", "", 1.0f, 1, "4|4"},
      {{0, 0, 63, 63}, "FF0000", "", 1.0f, 0, "30|20"},
      {{5, 5, 63, 63}, "#FF0000", "", 1.0f, 1, "40|8"},
      {{5, 9, 63, 63}, "#FF0000", "", 1.0f, 1, "10|10"},
      // A last group of fewer than three members is left out.
      {{0, 0, 63, 63}, "FF0000", "1|0|0000FF,0|1|-00FF00,5", 1.0f, 0, "30|20"},
      {{0, 0, 63, 63}, "FF0000", "1|0|0000FF,0|1|-00FF00,5|5", 1.0f, 0, "30|20"},
      // A group on the first point itself tests it once more.
      {{0, 0, 63, 63}, "FF0000", "0|0|FF0000", 1.0f, 1, "4|4"},
      {{0, 0, 63, 63}, "FF0000", "0|0|-FF0000", 1.0f, 1, "-1|-1"},
      // -000000 reads as 0: it asks for black, not for anything but black.
      {{0, 0, 63, 63}, "FF0000", "1|0|-000000", 1.0f, 1, "10|10"},
      // A negative first color is its bit pattern, not a negation.
      {{0, 0, 63, 63}, "-1", "", 1.0f, 1, "50|50"},
      // Tolerance against the summed difference: (10, 20, 30) is 10 from 0D1122.
      {{0, 0, 63, 63}, "0D1122", "", 0.9f, 1, "12|40"},
      {{0, 0, 63, 63}, "0D1122", "", 0.95f, 1, "-1|-1"},
      {{0, 0, 63, 63}, "FF0000", "", 1.5f, 1, "-1|-1"},
      // The whole rectangle is searched in either direction, corners included.
      {{4, 4, 4, 4}, "FF0000", "", 1.0f, 1, "4|4"},
      {{4, 4, 4, 4}, "FF0000", "", 1.0f, 0, "4|4"},
      {{4, 4, 9, 9}, "FF0000", "", 1.0f, 0, "4|4"},
      {{0, 0, 4, 4}, "FF0000", "", 1.0f, 1, "4|4"},
      // Points outside the snapshot reject the candidate, negated or not.
      {{4, 4, 20, 20}, "FF0000", "-1|0|-00FF00", 1.0f, 1, "10|10"},
      {{3, 4, 20, 20}, "FF0000", "-1|0|-00FF00", 1.0f, 1, "4|4"},
      {{4, 4, 20, 20}, "FF0000", "0|-1|-00FF00", 1.0f, 1, "10|10"},
      {{0, 0, 4, 4}, "FF0000", "1|0|0000FF", 1.0f, 1, "-1|-1"},
      {{0, 0, 5, 4}, "FF0000", "1|0|0000FF", 1.0f, 1, "4|4"},
      {{0, 0, 63, 63}, "FF0000", "0|100|-00FF00", 1.0f, 1, "-1|-1"},
      {{0, 0, 63, 63}, "FF0000", "2147483647|0|-00FF00", 1.0f, 1, "-1|-1"},
      {{0, 0, 63, 63}, "FF0000", "-2147483648|-2147483648|-00FF00", 1.0f, 1, "-1|-1"},
  };
  FakePlatform screen = PatternScreen();
  for (const Row& row : rows) {
    EXPECT_EQ(MultiColor(screen, row.r, row.color, row.cmp, row.similar, row.iType),
              row.want)
        << row.r.left << "," << row.r.top << "," << row.r.right << "," << row.r.bottom
        << " " << row.color << " '" << row.cmp << "' " << row.similar << " " << row.iType;
  }
}

TEST(FindMultiColorEx, AnswersInScreenCoordinates) {
  FakePlatform screen(64, 64);
  screen.SetPixel(13, 22, kBlue);  // column 3, row 2 of the snapshot (10, 20, 50, 60)
  EXPECT_EQ(MultiColor(screen, {10, 20, 50, 60}, "FF0000", "", 1.0f, 1), "13|22");
  EXPECT_EQ(MultiColor(screen, {50, 60, 10, 20}, "FF0000", "", 1.0f, 1), "13|22");
  EXPECT_EQ(MultiColor(screen, {50, 60, 10, 20}, "FF0000", "", 1.0f, 0), "13|22");
}

TEST(FindMultiColorEx, NegatedGroupFailsOnlyWithinTheTolerance) {
  FakePlatform screen(16, 16);
  screen.SetPixel(3, 3, kBlue);
  screen.SetPixel(4, 3, Bgr(0, 0, 0xFE));  // red 254 beside it
  struct Row {
    float similar;
    const char* want;
  };
  const Row rows[] = {{1.0f, "3|3"}, {0.99f, "3|3"}, {0.9f, "-1|-1"}};
  for (const Row& row : rows) {
    EXPECT_EQ(MultiColor(screen, {0, 0, 15, 15}, "FF0000", "1|0|-0000FF", row.similar, 1),
              row.want)
        << row.similar;
  }
}

// Chosen: a point right of the last column is outside, though its index may
// still lie in the snapshot (on the next row, near the left edge).
TEST(FindMultiColorEx, PointsPastTheRightEdgeAreOutside) {
  FakePlatform screen(16, 16);
  screen.SetPixel(9, 2, kBlue);
  screen.SetPixel(0, 3, kRed);  // where index p + 1 lands in a 10-wide snapshot
  EXPECT_EQ(MultiColor(screen, {0, 0, 9, 9}, "FF0000", "1|0|0000FF", 1.0f, 1), "-1|-1");
  EXPECT_EQ(MultiColor(screen, {0, 0, 9, 9}, "FF0000", "1|0|-0000FF", 1.0f, 1), "-1|-1");
  EXPECT_EQ(MultiColor(screen, {0, 0, 10, 9}, "FF0000", "1|0|0000FF", 1.0f, 1), "-1|-1");
  screen.SetPixel(10, 2, kRed);
  EXPECT_EQ(MultiColor(screen, {0, 0, 10, 9}, "FF0000", "1|0|0000FF", 1.0f, 1), "9|2");
  EXPECT_EQ(MultiColor(screen, {0, 0, 9, 9}, "FF0000", "1|0|0000FF", 1.0f, 1), "-1|-1");
}

TEST(FindMultiColorEx, FailedSnapshotFindsNothing) {
  FakePlatform screen = PatternScreen();
  screen.failDisplayCopy = true;
  EXPECT_EQ(RunFindMultiColor(screen, {0, 0, 63, 63, "FF0000", "", 1.0f, 1}).answer, "-1|-1");
  EXPECT_EQ(screen.displayCopies, 1);
}

TEST(FindShape, MatchesByAgreementWithTheFirstPoint) {
  FakePlatform screen(64, 64);
  screen.FillRect(20, 20, 10, 10, kBlue);
  screen.SetPixel(25, 25, Bgr(0xF5, 10, 10));  // within 10 of blue on every channel
  screen.SetPixel(26, 25, Bgr(0xF4, 0, 0));    // 11 away on one channel
  struct Row {
    Rect r;
    const char* cmp;
    float similar;
    const char* want;
  };
  const Row rows[] = {
      {{10, 20, 50, 60}, "", 1.0f, "10|20"},
      {{50, 60, 10, 20}, "", 1.0f, "10|20"},
      // Right and lower neighbours alike, lower-right different: black just
      // above-left of the blue square.
      {{0, 0, 63, 63}, "1|0|1,0|1|1,1|1|0", 1.0f, "19|19"},
      // Inside the square, the first pixel whose right neighbour differs.
      {{20, 20, 29, 29}, "1|0|0", 1.0f, "24|25"},
      {{20, 20, 29, 29}, "1|0|2", 1.0f, "24|25"},
      {{20, 20, 29, 29}, "1|0|A", 1.0f, "24|25"},
      {{20, 20, 29, 29}, "1|0|-1", 1.0f, "24|25"},
      {{20, 20, 29, 29}, "1|0|1", 1.0f, "20|20"},
      {{20, 20, 29, 29}, "1|0|01", 1.0f, "20|20"},
      // Each channel bounded on its own: 10 away on all three is the same at
      // tolerance 10; 11 away on one channel is not.
      {{20, 20, 29, 29}, "1|0|0", 0.9f, "26|25"},
      {{24, 25, 29, 29}, "1|0|1", 0.9f, "24|25"},
      {{24, 25, 29, 29}, "1|0|1", 0.95f, "27|25"},
      {{26, 25, 29, 29}, "1|0|1", 0.9f, "27|25"},
      // A negative tolerance: no same-group holds, every different-group inside does.
      {{20, 20, 29, 29}, "1|0|1", 1.5f, "-1|-1"},
      {{20, 20, 29, 29}, "1|0|0", 1.5f, "20|20"},
      {{20, 20, 29, 29}, "0|0|0", 1.5f, "20|20"},
      // Points left of or above the snapshot skip the first points too near the edge.
      {{20, 20, 29, 29}, "-1|0|1", 1.0f, "21|20"},
      {{20, 20, 29, 29}, "0|-1|1", 1.0f, "20|21"},
      {{20, 20, 29, 29}, "-1|-1|1", 1.0f, "21|21"},
      {{20, 20, 29, 29}, "0|10|1", 1.0f, "-1|-1"},
      // Chosen: past the right edge is outside. One column wide, the point to
      // the right never lies inside, though p + 1 is the next row's pixel.
      {{22, 22, 22, 28}, "1|0|1", 1.0f, "-1|-1"},
      {{22, 22, 22, 28}, "0|1|1", 1.0f, "22|22"},
      // A last group of fewer than three members is left out.
      {{20, 20, 29, 29}, "1|0|1,0", 1.0f, "20|20"},
      {{20, 20, 29, 29}, "1|0|1,0|1", 1.0f, "20|20"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Shape(screen, row.r, row.cmp, row.similar), row.want)
        << row.r.left << "," << row.r.top << "," << row.r.right << "," << row.r.bottom
        << " '" << row.cmp << "' " << row.similar;
  }
}

TEST(FindShape, UniformRectangle) {
  FakePlatform screen(32, 32, Bgr(7, 7, 7));
  // Only same-groups: the first pixel whose offset points all lie inside.
  EXPECT_EQ(Shape(screen, {2, 2, 12, 12}, "3|0|1,0|2|1,-1|0|1", 1.0f), "3|2");
  EXPECT_EQ(Shape(screen, {2, 2, 12, 12}, "3|0|1,0|2|1,-1|0|1", 0.0f), "3|2");
  // Any different-group: nothing, whatever tolerance from 0 up.
  for (float similar : {1.0f, 0.5f, 0.0f, -5.0f}) {
    EXPECT_EQ(Shape(screen, {2, 2, 12, 12}, "3|0|1,0|2|0", similar), "-1|-1") << similar;
  }
}

TEST(FindShape, FailedSnapshotFindsNothing) {
  FakePlatform screen(16, 16);
  screen.failDisplayCopy = true;
  EXPECT_EQ(Shape(screen, {0, 0, 9, 9}, "", 1.0f), "-1|-1");
}

TEST(CountColor, CountsTheSimilarPixelsOfTheClampedRectangle) {
  FakePlatform screen(1920, 1080, Bgr(1, 2, 3));
  screen.FillRect(100, 100, 10, 10, kBlue);
  screen.SetPixel(200, 200, Bgr(10, 20, 30));
  struct Row {
    Rect r;
    const char* color;
    float similar;
    int32_t want;
  };
  const Row rows[] = {
      {{100, 100, 109, 109}, "FF0000", 1.0f, 100},
      {{100, 100, 109, 109}, "FF0000", 0.5f, 100},
      {{100, 100, 109, 109}, "FF0000", 0.0f, 100},
      {{100, 100, 109, 109}, "#FF0000", 1.0f, 100},
      {{100, 100, 109, 109}, "FF0000|00FF00", 1.0f, 100},
      {{109, 109, 100, 100}, "FF0000", 1.0f, 100},
      {{0, 0, 1919, 1079}, "FF0000", 1.0f, 100},
      {{100, 100, 109, 109}, "00FF00", 1.0f, -1},
      {{100, 100, 109, 109}, "FF0000", 1.5f, -1},
      // A tolerance of 765 or more counts every pixel of the snapshot.
      {{100, 100, 109, 109}, "00FF00", -6.65f, 100},
      {{0, 0, 1920, 1080}, "123456", -7.0f, 1921 * 1081},
      {{1920, 1080, 0, 0}, "123456", -7.0f, 1921 * 1081},
      // The column and row past the screen are black on this screen.
      {{0, 0, 1920, 1080}, "000000", 1.0f, 1921 + 1080},
      {{0, 0, 1920, 1080}, "010203", 1.0f, 1920 * 1080 - 101},
      // Summed difference: (10, 20, 30) is 10 from 0D1122.
      {{195, 195, 205, 205}, "0D1122", 0.9f, 1},
      {{195, 195, 205, 205}, "0D1122", 0.95f, -1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Count(screen, row.r, row.color, row.similar), row.want)
        << row.r.left << "," << row.r.top << "," << row.r.right << "," << row.r.bottom
        << " " << row.color << " " << row.similar;
  }
}

TEST(CountColor, FailedSnapshotCountsMinusOne) {
  FakePlatform screen(16, 16, kBlue);
  screen.failDisplayCopy = true;
  EXPECT_EQ(Count(screen, {0, 0, 9, 9}, "FF0000", 1.0f), -1);
}

TEST(GetPixelColor, FormatsTheFirstPixelOfATwoByTwoCopy) {
  FakePlatform screen(40, 30);
  screen.SetPixel(5, 5, kBlue);
  screen.SetPixel(6, 5, kGreen);  // the other three pixels of the copy
  screen.SetPixel(5, 6, kGreen);
  screen.SetPixel(6, 6, kGreen);
  screen.SetPixel(7, 7, kRed);
  screen.SetPixel(8, 8, Bgr(0x12, 0xAB, 0x0C));
  screen.SetPixel(39, 29, kWhite);
  screen.SetPixel(0, 0, kRed);
  struct Row {
    int32_t x, y, iStyle;
    const char* want;
    uint32_t rop;
  };
  const Row rows[] = {
      {5, 5, 0, "FF0000", kSrcCopy},
      {7, 7, 0, "0000FF", kSrcCopy},
      {8, 8, 0, "12AB0C", kSrcCopy},
      {8, 8, 1, "12AB0C", kSrcCopyCaptureBlt},
      {8, 8, -1, "12AB0C", kSrcCopyCaptureBlt},
      {8, 8, 7, "12AB0C", kSrcCopyCaptureBlt},
      {39, 29, 0, "FFFFFF", kSrcCopy},  // the copy reaches past the screen
      // Not clamped: points off the screen are copied from there.
      {-1, -1, 0, "000000", kSrcCopy},
      {40, 0, 0, "000000", kSrcCopy},
      {INT_MIN, INT_MIN, 0, "000000", kSrcCopy},
      {INT_MAX - 1, INT_MAX - 1, 1, "000000", kSrcCopyCaptureBlt},
  };
  for (const Row& row : rows) {
    screen.lastRasterOperation = 0;
    EXPECT_EQ(RunGetPixelColor(screen, {row.x, row.y, row.iStyle}).answer, row.want)
        << row.x << "," << row.y << " " << row.iStyle;
    EXPECT_EQ(screen.lastRasterOperation, row.rop) << row.x << "," << row.y;
  }
}

// Chosen: a point that cannot be copied answers "-1", never a color text.
TEST(GetPixelColor, FailedCopyAnswersMinusOne) {
  FakePlatform screen(40, 30, kBlue);
  const int32_t points[][2] = {{INT_MAX, 0}, {0, INT_MAX}, {INT_MAX, INT_MAX}};
  for (const auto& p : points) {
    EXPECT_EQ(RunGetPixelColor(screen, {p[0], p[1], 0}).answer, "-1") << p[0] << "," << p[1];
  }
  EXPECT_EQ(screen.displayCopies, 0);
  screen.failDisplayCopy = true;
  EXPECT_EQ(RunGetPixelColor(screen, {1, 1, 0}).answer, "-1");
  EXPECT_EQ(RunGetPixelColor(screen, {1, 1, 1}).answer, "-1");
  EXPECT_EQ(screen.displayCopies, 2);
}

}  // namespace
}  // namespace vesk
