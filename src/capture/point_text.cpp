#include "capture/point_text.h"

#include <cstdio>

namespace vesk {

std::string FormatPoint(int32_t x, int32_t y) {
  char text[32];
  std::snprintf(text, sizeof(text), "%d|%d", static_cast<int>(x), static_cast<int>(y));
  return text;
}

std::string FormatSnapshotIndex(const DisplaySnapshot& snapshot, int64_t p) {
  if (p < 0 || snapshot.width <= 0) return FormatPoint(-1, -1);
  // p lies inside the snapshot, so both sums stay within its edges.
  const int64_t x = static_cast<int64_t>(snapshot.left) + p % snapshot.width;
  const int64_t y = static_cast<int64_t>(snapshot.top) + p / snapshot.width;
  return FormatPoint(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

}  // namespace vesk
