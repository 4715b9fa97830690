// The display snapshot of the multi-point methods: a rectangle of the screen
// fitted to the primary screen, copied through the display device context into
// 32-bit pixels (byte 0 blue, 1 green, 2 red), rows top-down.
#pragma once

#include <cstdint>
#include <memory>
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

// Copies the inclusive display rectangle (edges used as given) into a new
// buffer with the raster operation `rasterOperation`. Returns null on every
// failure: an empty or reversed rectangle, a width or height that does not fit
// in 32 bits, a buffer whose size does not fit (see kMaxDisplayBytes), or a
// refused copy. `pixelCount` is written only when the copy succeeded.
DisplayPixels CaptureDisplayRect(Platform& platform, int32_t left, int32_t top,
                                 int32_t right, int32_t bottom,
                                 uint32_t rasterOperation, int32_t& pixelCount);

// The largest pixel buffer a capture asks for, in bytes. The plug-in is a
// 32-bit library: no object of 2 GiB or more can be addressed there, so every
// build refuses such a buffer alike instead of trying to have it.
constexpr uint64_t kMaxDisplayBytes = 0x7FFFFFFFu;

// Width or height of the inclusive span [first, last] when it is a size a
// capture can take (1 to INT32_MAX), or 0 when it is not.
int32_t InclusiveSpan(int64_t first, int64_t last);

struct DisplaySnapshot {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  // right - left + 1 and bottom - top + 1; 0 when the span does not fit in
  // 32 bits (the capture has then failed).
  int32_t width = 0;
  int32_t height = 0;
  DisplayPixels pixels;     // null when the capture failed
  int32_t pixelCount = 0;   // 0 when the capture failed
};

// ClampToScreen on copies of the edges, then CaptureDisplayRect with SRCCOPY.
// Never fails itself: a failed capture shows as `pixels` == null.
DisplaySnapshot TakeDisplaySnapshot(Platform& platform, int32_t left,
                                    int32_t top, int32_t right, int32_t bottom);

// One axis of a compact snapshot: for each of its lines, the first and the
// last offset (from the full snapshot's left or top edge) of the full
// snapshot's lines that it stands for, in order.
struct SnapshotAxis {
  std::vector<int64_t> first;
  std::vector<int64_t> last;
  int32_t size() const { return static_cast<int32_t>(first.size()); }
};

// A display snapshot far larger than the display, without the bulk of its
// black: every pixel of the full snapshot off the display is black (the
// platform's contract), so a long run of black lines can stand for all but
// `margin` lines at each of its ends by a single line. A search whose offset
// points lie at most marginX columns and marginY rows from the point tested
// then gives, on the compact grid, the answer of the full snapshot, each
// compact line standing for the full lines of SnapshotAxis. With margins of
// 0 the grid is the on-display part and one line for each black run.
struct CompactSnapshot {
  DisplaySnapshot full;      // edges and size of the full snapshot; no pixels
  int32_t width = 0;         // of the compact grid
  int32_t height = 0;
  DisplayPixels pixels;  // null when the capture failed
  int32_t pixelCount = 0;
  SnapshotAxis columns;
  SnapshotAxis rows;
  // The on-display part within the compact grid (kept whole there); every
  // other pixel of the full snapshot is black.
  int32_t displayLeft = 0, displayTop = 0, displayWidth = 0, displayHeight = 0;
};

// ClampToScreen, then a compact snapshot of the rectangle in one display
// copy. A rectangle within the primary screen and its one column and row
// beyond (every rectangle but those that ClampToScreen's swap sends off the
// screen) is copied whole, its axes one line for one; any other is copied
// only where it lies on the display (Platform::DisplayBounds). Fails (pixels
// null) exactly where the full snapshot would fail for its size, or when the
// copy fails.
CompactSnapshot TakeCompactSnapshot(Platform& platform, int32_t left,
                                    int32_t top, int32_t right, int32_t bottom,
                                    int32_t marginX, int32_t marginY);

}  // namespace vesk
