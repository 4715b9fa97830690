// The four raster scan orders of PointRange and their iterators.
#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

#include "point_range.h"

namespace vesk {
namespace {

using Points = std::vector<std::pair<int32_t, int32_t>>;

// Walks the range with the idiom the searches use; stops after `limit`
// points so that a walk that would not end fails the test instead of hanging.
Points Walk(PointRange& range, size_t limit = 1000) {
  Points seen;
  for (CPointBase* p = range.Begin(); p != nullptr && *p != *range.End();
       p->Next()) {
    seen.push_back({p->GetX(), p->GetY()});
    if (seen.size() > limit) break;
  }
  return seen;
}

struct WalkCase {
  int32_t left, top, right, bottom, order;
  Points expected;
};

TEST(PointRangeTest, VisitsEachOrder) {
  const WalkCase cases[] = {
      {0, 0, 2, 1, 0, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {0, 0, 2, 1, 1, {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}, {2, 0}}},
      {0, 0, 2, 1, 2, {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}, {0, 1}}},
      {0, 0, 2, 1, 3, {{2, 1}, {1, 1}, {0, 1}, {2, 0}, {1, 0}, {0, 0}}},
      {5, 5, 5, 5, 0, {{5, 5}}},
      {5, 5, 5, 5, 1, {{5, 5}}},
      {5, 5, 5, 5, 2, {{5, 5}}},
      {5, 5, 5, 5, 3, {{5, 5}}},
      {-2, -1, -1, 0, 0, {{-2, -1}, {-1, -1}, {-2, 0}, {-1, 0}}},
      // One row above the top edge: the first point stands in the end row.
      {0, 5, 3, 4, 0, {}},
      {0, 5, 3, 4, 1, {}},
      {0, 5, 3, 4, 2, {}},
      {0, 5, 3, 4, 3, {}},
      // Orders outside 0..3 make no iterators.
      {0, 0, 2, 1, 4, {}},
      {0, 0, 2, 1, -1, {}},
      {0, 0, 2, 1, INT_MIN, {}},
      // Reversed rectangles walk as empty (and end).
      {3, 0, 1, 1, 0, {}},
      {3, 0, 1, 1, 2, {}},
      {0, 5, 3, 2, 0, {}},
      {0, 5, 3, 2, 3, {}},
      // At the edges of the 32-bit range the end marker wraps and the walk
      // still ends after its last row.
      {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX, 0,
       {{INT_MAX - 1, INT_MAX - 1}, {INT_MAX, INT_MAX - 1}, {INT_MAX - 1, INT_MAX},
        {INT_MAX, INT_MAX}}},
      {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX, 2,
       {{INT_MAX, INT_MAX - 1}, {INT_MAX - 1, INT_MAX - 1}, {INT_MAX, INT_MAX},
        {INT_MAX - 1, INT_MAX}}},
      {INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1, 1,
       {{INT_MIN, INT_MIN + 1}, {INT_MIN + 1, INT_MIN + 1}, {INT_MIN, INT_MIN},
        {INT_MIN + 1, INT_MIN}}},
      {INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1, 3,
       {{INT_MIN + 1, INT_MIN + 1}, {INT_MIN, INT_MIN + 1}, {INT_MIN + 1, INT_MIN},
        {INT_MIN, INT_MIN}}},
  };
  for (const WalkCase& c : cases) {
    PointRange range;
    range.Set(c.left, c.top, c.right, c.bottom, c.order);
    EXPECT_EQ(Walk(range), c.expected)
        << "(" << c.left << "," << c.top << ")-(" << c.right << "," << c.bottom
        << ") order " << c.order;
    EXPECT_EQ(range.Empty(), range.Begin() == nullptr);
  }
}

TEST(PointRangeTest, StoresOrderedEdges) {
  struct Case {
    int32_t left, top, right, bottom;
    RangeEdges stored;
  };
  const Case cases[] = {
      {1, 2, 3, 4, {1, 2, 3, 4}},
      {5, 2, 3, 4, {5, 2, 5, 4}},
      {1, 6, 3, 4, {1, 6, 3, 6}},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
  };
  for (const Case& c : cases) {
    PointRange range;
    range.Set(c.left, c.top, c.right, c.bottom, 0);
    EXPECT_EQ(range.edges().left, c.stored.left);
    EXPECT_EQ(range.edges().top, c.stored.top);
    EXPECT_EQ(range.edges().right, c.stored.right);
    EXPECT_EQ(range.edges().bottom, c.stored.bottom);
  }
}

TEST(PointRangeTest, BeginRestartsTheWalk) {
  PointRange range;
  range.Set(0, 0, 1, 1, 3);
  CPointBase* p = range.Begin();
  ASSERT_NE(p, nullptr);
  p->Next();
  p->Next();
  EXPECT_EQ(p->GetX(), 1);
  EXPECT_EQ(p->GetY(), 0);
  p = range.Begin();
  EXPECT_EQ(p->GetX(), 1);
  EXPECT_EQ(p->GetY(), 1);
  const Points expected = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
  EXPECT_EQ(Walk(range), expected);
  EXPECT_EQ(Walk(range), expected);
}

TEST(PointRangeTest, SetAgainReplacesTheWalk) {
  PointRange range;
  range.Set(0, 0, 2, 1, 0);
  range.Set(7, 7, 8, 7, 2);
  EXPECT_EQ(Walk(range), (Points{{8, 7}, {7, 7}}));
  range.Set(0, 0, 2, 1, 9);
  EXPECT_TRUE(range.Empty());
  EXPECT_EQ(Walk(range), Points{});
  range.Set(0, 0, 0, 0, 1);
  range.Clear();
  EXPECT_TRUE(range.Empty());
  EXPECT_EQ(range.Begin(), nullptr);
  EXPECT_EQ(range.End(), nullptr);
}

TEST(PointRangeTest, EndComparesRowsOnly) {
  PointRange range;
  range.Set(0, 0, 3, 2, 0);
  CPointBase* end = range.End();
  ASSERT_NE(end, nullptr);
  // The end marker of order 0 stands at (right, bottom + 1).
  EXPECT_EQ(end->GetX(), 3);
  EXPECT_EQ(end->GetY(), 3);
  CPointBase* p = range.Begin();
  for (int i = 0; i < 12; ++i) p->Next();
  EXPECT_EQ(p->GetX(), 0);  // a different column, the same row: equal
  EXPECT_FALSE(*p != *end);
}

TEST(PointRangeTest, SetFromPoint) {
  struct Case {
    int32_t x, y, width, height;
    Points expected;
  };
  const Case cases[] = {
      {10, 20, 3, 2, {{10, 20}, {11, 20}, {12, 20}, {10, 21}, {11, 21}, {12, 21}}},
      {0, 0, 1, 1, {{0, 0}}},
      {0, 0, 0, 3, {}},
      {0, 0, 3, 0, {}},
      {0, 0, -2, 2, {}},
      {0, 0, INT_MIN, INT_MIN, {}},
      // Edges beyond INT32_MAX are cut there.
      {INT_MAX, INT_MAX - 1, 5, 5, {{INT_MAX, INT_MAX - 1}, {INT_MAX, INT_MAX}}},
  };
  for (const Case& c : cases) {
    PointRange range;
    range.SetFromPoint(c.x, c.y, c.width, c.height);
    EXPECT_EQ(Walk(range), c.expected)
        << c.x << "," << c.y << " " << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace vesk
