#include "snapshot/count_color.h"

#include <algorithm>

#include "color/thresholds.h"
#include "snapshot/pixel_kernels.h"

namespace vesk {

CountColorTest CountColorTestOf(const std::string& strColor, float similar) {
  CountColorTest test;
  test.colorWord = ReadColorWord(strColor.c_str());
  test.tolerance = ToleranceFromSimilar(similar);
  return test;
}

int64_t CountInSnapshot(const DisplaySnapshot& snapshot, const CountColorTest& test) {
  if (!snapshot.grid.holds()) return 0;
  int64_t count = 0;
  for (int32_t r = 0; r < snapshot.displayHeight; ++r) {
    count += CountSimilar(snapshot.grid.Row(snapshot.displayTop + r) + snapshot.displayLeft,
                          static_cast<size_t>(snapshot.displayWidth), test.colorWord,
                          test.tolerance);
  }
  const int64_t black = snapshot.rectCount() -
                        static_cast<int64_t>(snapshot.displayWidth) * snapshot.displayHeight;
  if (black > 0 && test.Holds(0)) count += black;
  return count;
}

namespace {

// What CountColor answers for a count: -1 for none.
int32_t AnswerOf(int64_t count) {
  // At most the rectangle's pixel count, a 32-bit count.
  return count > 0 ? static_cast<int32_t>(count) : -1;
}

// The grid line of the snapshot's axis that stands for the line `offset`
// from the snapshot's edge.
size_t GridLineOf(const SnapshotAxis& axis, int64_t offset) {
  return static_cast<size_t>(std::upper_bound(axis.first.begin(), axis.first.end(), offset) -
                             axis.first.begin()) - 1;
}

// The pixels of the rectangle's part on the screen that pass the test.
PixelMask MatchedOnScreen(Platform& platform, const DisplaySnapshot& s, const CountColorTest& test) {
  PixelMask mask;
  if (!mask.ResetOnScreen(s.left, s.top, s.right, s.bottom, platform.ScreenWidth(),
                          platform.ScreenHeight())) {
    return mask;
  }
  const int64_t x0 = mask.left(), x1 = x0 + mask.width() - 1;
  const int64_t y0 = mask.top(), y1 = y0 + mask.height() - 1;
  std::vector<size_t> columns;
  for (int64_t x = x0; x <= x1; ++x) columns.push_back(GridLineOf(s.columns, x - s.left));
  for (int64_t y = y0; y <= y1; ++y) {
    const uint32_t* row = s.grid.Row(static_cast<int64_t>(GridLineOf(s.rows, y - s.top)));
    for (int64_t x = x0; x <= x1; ++x) {
      if (test.Holds(row[columns[static_cast<size_t>(x - x0)]])) mask.Set(x, y);
    }
  }
  return mask;
}

CountColorEvidence ExplainCountColor(Platform& platform, const DisplaySnapshot& s,
                                     const CountColorCall& call, int32_t answer, const Ask& ask) {
  CountColorEvidence e;
  e.left = s.left;
  e.top = s.top;
  e.right = s.right;
  e.bottom = s.bottom;
  e.captured = s.grid.holds();
  if (!e.captured) return e;
  if (ask.explain) {
    for (float similarity : NearbySimilarities(call.similarity)) {
      e.nearby.emplace_back(similarity,
                            similarity == call.similarity
                                ? answer
                                : AnswerOf(CountInSnapshot(s, CountColorTestOf(call.color, similarity))));
    }
  }
  if (ask.mark) e.matched = MatchedOnScreen(platform, s, CountColorTestOf(call.color, call.similarity));
  return e;
}

}  // namespace

CountColorOutcome RunCountColor(Platform& platform, const CountColorCall& call, const Ask& ask) {
  CountColorOutcome outcome;
  // Margins of 0: a rectangle far off the screen is its on-display part and
  // a line for each black run.
  DisplaySnapshot snapshot =
      TakeDisplaySnapshot(platform, call.left, call.top, call.right, call.bottom, 0, 0);
  if (snapshot.grid.holds()) {
    outcome.answer = AnswerOf(CountInSnapshot(snapshot, CountColorTestOf(call.color, call.similarity)));
  }
  if (ask.any()) outcome.evidence = ExplainCountColor(platform, snapshot, call, outcome.answer, ask);
  return outcome;
}

}  // namespace vesk
