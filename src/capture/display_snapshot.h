// The display snapshot of the multi-point methods: a rectangle of the screen
// fitted to the primary screen, copied through the display device context
// (CopyDisplayRect) into a PixelImage.
#pragma once

#include <cstdint>
#include <vector>

#include "capture/platform.h"

namespace vesk {

// Fits an inclusive rectangle to the primary screen and puts its corners in
// order: left and top are raised to 0, right and bottom lowered to the screen
// width and height (not width - 1), and only then are reversed edges swapped.
// Nothing bounds left against the width or right against 0, so a rectangle
// wholly off one side becomes the band between the screen edge and its far edge.
void ClampToScreen(Platform& platform, int32_t& left, int32_t& top,
                   int32_t& right, int32_t& bottom);
// The same with the screen's size given.
void ClampToScreen(int32_t screenWidth, int32_t screenHeight, int32_t& left,
                   int32_t& top, int32_t& right, int32_t& bottom);

// The largest pixel buffer a capture asks for, in bytes. The plug-in is a
// 32-bit library: no object of 2 GiB or more can be addressed there, so every
// build refuses such a buffer alike instead of trying to have it.
constexpr uint64_t kMaxDisplayBytes = 0x7FFFFFFFu;

// Width or height of the inclusive span [first, last] when it is a size a
// capture can take (1 to INT32_MAX), or 0 when it is not.
int32_t InclusiveSpan(int64_t first, int64_t last);

// Whether one display copy can hold width x height pixels (spans as
// InclusiveSpan gives them): both at least 1, at most INT32_MAX pixels and
// kMaxDisplayBytes bytes.
bool CopyableSize(int32_t width, int32_t height);

// Copies the inclusive display rectangle (edges used as given) with the
// raster operation `rasterOperation`; the record's origin is (left, top).
// No pixels on every failure: an empty or reversed rectangle, a size that
// CopyableSize refuses, a refused copy, or a copy of another size than asked.
PixelImage CaptureDisplayRect(Platform& platform, int32_t left, int32_t top,
                              int32_t right, int32_t bottom,
                              uint32_t rasterOperation);

// One axis of a display snapshot's grid: for each of its lines, the first
// and the last offset (from the snapshot's left or top edge) of the lines of
// the rectangle that it stands for, in order.
struct SnapshotAxis {
  std::vector<int64_t> first;
  std::vector<int64_t> last;
  int32_t size() const { return static_cast<int32_t>(first.size()); }
};

// The display snapshot of a rectangle, clamped to the screen
// (ClampToScreen), as the multi-point methods search it. Every pixel of the
// rectangle off the display is black (the platform's contract), so a long
// run of black lines can stand for all but `margin` lines at each of its ends
// by a single line. A search whose offset points lie at most marginX columns
// and marginY rows from the point tested then gives, on the grid, the answer
// of the whole rectangle, each grid line standing for the lines of its
// SnapshotAxis entry. With margins of 0 the grid is the on-display part and
// one line for each black run; with margins as large as the rectangle it is
// the whole rectangle, line for line.
struct DisplaySnapshot {
  // The rectangle after ClampToScreen (inclusive edges) and its size:
  // right - left + 1 and bottom - top + 1, 0 when a span does not fit in 32
  // bits (the capture has then failed).
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t width = 0;
  int32_t height = 0;
  // The pixels searched, origin (left, top); none when the capture failed.
  PixelImage grid;
  SnapshotAxis columns;
  SnapshotAxis rows;
  // The on-display part within the grid (kept whole there); every other
  // pixel of the rectangle is black.
  int32_t displayLeft = 0, displayTop = 0, displayWidth = 0, displayHeight = 0;

  // The pixels of the whole rectangle, width * height.
  int64_t rectCount() const { return static_cast<int64_t>(width) * height; }
  // The pixels of the grid, never more than the rectangle's (CopyableSize).
  int32_t gridCount() const { return static_cast<int32_t>(grid.count()); }
};

// ClampToScreen, then the snapshot of the rectangle in one display copy
// (SRCCOPY). A rectangle within the primary screen and its one column and
// row beyond (every rectangle but those that ClampToScreen's swap sends off
// the screen) is copied whole, its axes one line for one; any other is
// copied only where it lies on the display (Platform::DisplayBounds). Fails
// (no pixels) exactly where a copy of the whole rectangle would fail for its
// size (CopyableSize), or when the copy fails.
DisplaySnapshot TakeDisplaySnapshot(Platform& platform, int32_t left,
                                    int32_t top, int32_t right, int32_t bottom,
                                    int32_t marginX, int32_t marginY);

// The screen position that grid index p (row by row, p < grid.count())
// stands for: of the lines its column and row stand for, the first ones, or
// the last ones when `last`.
void SnapshotPointOf(const DisplaySnapshot& snapshot, int64_t p, bool last,
                     int32_t& x, int32_t& y);

}  // namespace vesk
