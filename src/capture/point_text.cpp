/*
 * Formats search positions as text through FormatPoint, which also writes the -1 pair for a miss.
 */
#include "capture/point_text.h"

#include <cstdio>

namespace vesk {

std::string FormatPoint(int32_t x, int32_t y) {
  // The longest text, two values of -2147483648, takes 24 bytes with bar and terminator.
  char text[32];
  std::snprintf(text, sizeof(text), "%d|%d", static_cast<int>(x), static_cast<int>(y));
  return text;
}

std::string FormatFoundPoint(const FoundPoint& point) {
  return point.found ? FormatPoint(point.x, point.y) : FormatPoint(-1, -1);
}

std::string FormatSnapshotIndex(const DisplaySnapshot& snapshot, int64_t p, bool last) {
  if (p < 0 || snapshot.grid.width <= 0) return FormatPoint(-1, -1);
  int32_t x = 0, y = 0;
  SnapshotPointOf(snapshot, p, last, x, y);
  return FormatPoint(x, y);
}

}  // namespace vesk
