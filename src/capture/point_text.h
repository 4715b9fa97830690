// The text of a screen position as the searches answer it: "x|y" in decimal,
// "-1|-1" for nothing found. One formatter for the region searches and the
// multi-point searches alike.
#pragma once

#include <cstdint>
#include <string>

#include "capture/display_snapshot.h"

namespace vesk {

// "%d|%d" of a point.
std::string FormatPoint(int32_t x, int32_t y);

// A position a search reports (the walked coordinates, not the clamped ones
// that were read), or none.
struct FoundPoint {
  bool found = false;
  int32_t x = -1;
  int32_t y = -1;
};

// "x|y", or "-1|-1" when nothing was found.
std::string FormatFoundPoint(const FoundPoint& point);

// The screen position of grid index p of the snapshot (SnapshotPointOf) as
// "x|y", or "-1|-1" for p < 0.
std::string FormatSnapshotIndex(const DisplaySnapshot& snapshot, int64_t p, bool last);

}  // namespace vesk
