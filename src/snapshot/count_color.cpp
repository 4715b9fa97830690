#include "snapshot/count_color.h"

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

int32_t CountColor(Platform& platform, int32_t iLeft, int32_t iTop,
                   int32_t iRight, int32_t iBottom, const std::string& strColor,
                   float similar) {
  // Margins of 0: a rectangle far off the screen is its on-display part and
  // a line for each black run.
  DisplaySnapshot snapshot = TakeDisplaySnapshot(platform, iLeft, iTop, iRight, iBottom, 0, 0);
  if (!snapshot.grid.holds()) return -1;
  const int64_t count = CountInSnapshot(snapshot, CountColorTestOf(strColor, similar));
  snapshot.grid.pixels.reset();
  // At most the rectangle's pixel count, a 32-bit count.
  return count > 0 ? static_cast<int32_t>(count) : -1;
}

}  // namespace vesk
