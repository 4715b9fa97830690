#include "capture/display_snapshot.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vesk {

void ClampToScreen(Platform& platform, int32_t& left, int32_t& top,
                   int32_t& right, int32_t& bottom) {
  ClampToScreen(platform.ScreenWidth(), platform.ScreenHeight(), left, top,
                right, bottom);
}

void ClampToScreen(int32_t screenWidth, int32_t screenHeight, int32_t& left,
                   int32_t& top, int32_t& right, int32_t& bottom) {
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > screenWidth) right = screenWidth;
  if (bottom > screenHeight) bottom = screenHeight;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

int32_t InclusiveSpan(int64_t first, int64_t last) {
  const int64_t span = last - first + 1;
  if (span < 1 || span > INT32_MAX) return 0;
  return static_cast<int32_t>(span);
}

bool CopyableSize(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return false;
  // Both factors are below 2^31, so the product cannot overflow 64 bits.
  const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  return count <= static_cast<uint64_t>(INT32_MAX) && count * 4u <= kMaxDisplayBytes;
}

PixelImage CaptureDisplayRect(Platform& platform, int32_t left, int32_t top,
                              int32_t right, int32_t bottom,
                              uint32_t rasterOperation) {
  const int32_t width = InclusiveSpan(left, right);
  const int32_t height = InclusiveSpan(top, bottom);
  if (!CopyableSize(width, height)) return PixelImage();
  PixelImage copy;
  // A record of another size would give positions outside the rectangle, or
  // leave part of it unread; the platform never hands one, and none is taken.
  if (!platform.CopyDisplayRect(left, top, width, height, rasterOperation, copy) ||
      !copy.holds() || copy.width != width || copy.height != height) {
    return PixelImage();
  }
  copy.originX = left;
  copy.originY = top;
  return copy;
}

namespace {

// Lines of a black run of `length` lines from `start`: kept one by one up to
// `margin` lines from each end, the lines between stood for by one line.
void AddBlackRun(SnapshotAxis& axis, int64_t start, int64_t length, int64_t margin) {
  if (length <= 0) return;
  if (length <= 2 * margin + 1) {
    for (int64_t i = 0; i < length; ++i) {
      axis.first.push_back(start + i);
      axis.last.push_back(start + i);
    }
    return;
  }
  for (int64_t i = 0; i < margin; ++i) {
    axis.first.push_back(start + i);
    axis.last.push_back(start + i);
  }
  axis.first.push_back(start + margin);
  axis.last.push_back(start + length - margin - 1);
  for (int64_t i = length - margin; i < length; ++i) {
    axis.first.push_back(start + i);
    axis.last.push_back(start + i);
  }
}

// The axis of a rectangle of `size` lines whose lines [onFrom, onTo) lie
// on the display (onFrom == onTo when none does): the display's lines kept,
// each black run on either side compacted. The compact index of the first
// display line is `onAt`.
SnapshotAxis CompactAxis(int64_t size, int64_t onFrom, int64_t onTo,
                         int64_t margin, int32_t& onAt) {
  SnapshotAxis axis;
  // An offset as far as the snapshot is wide never lands inside it: no
  // margin beyond its size is needed.
  margin = std::min<int64_t>(std::max<int64_t>(margin, 0), size);
  if (onFrom >= onTo) {
    AddBlackRun(axis, 0, size, margin);
    onAt = 0;
    return axis;
  }
  AddBlackRun(axis, 0, onFrom, margin);
  onAt = axis.size();
  for (int64_t i = onFrom; i < onTo; ++i) {
    axis.first.push_back(i);
    axis.last.push_back(i);
  }
  AddBlackRun(axis, onTo, size - onTo, margin);
  return axis;
}

}  // namespace

namespace {

// The part of the snapshot's rectangle that its copy takes, as offsets into
// the rectangle, [x0, x1) x [y0, y1): all of it when it lies within the
// screen and its one column and row beyond, else its part on the display
// (none: all 0).
struct CopiedPart {
  int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  int32_t width() const { return static_cast<int32_t>(x1 - x0); }
  int32_t height() const { return static_cast<int32_t>(y1 - y0); }
};

CopiedPart PartToCopy(Platform& platform, const DisplaySnapshot& s,
                      int32_t screenWidth, int32_t screenHeight) {
  CopiedPart part;
  part.x1 = s.width;
  part.y1 = s.height;
  if (s.left >= 0 && s.top >= 0 && s.right <= screenWidth && s.bottom <= screenHeight) {
    return part;
  }
  int32_t dl = 0, dt = 0, dw = 0, dh = 0;
  platform.DisplayBounds(dl, dt, dw, dh);
  part.x0 = std::clamp<int64_t>(static_cast<int64_t>(dl) - s.left, 0, s.width);
  part.x1 = std::clamp<int64_t>(static_cast<int64_t>(dl) + std::max(dw, 0) - s.left, part.x0,
                                s.width);
  part.y0 = std::clamp<int64_t>(static_cast<int64_t>(dt) - s.top, 0, s.height);
  part.y1 = std::clamp<int64_t>(static_cast<int64_t>(dt) + std::max(dh, 0) - s.top, part.y0,
                                s.height);
  if (part.x0 == part.x1 || part.y0 == part.y1) part = CopiedPart();  // nothing on the display
  return part;
}

// The grid of the snapshot, whose axes are made: the copy of the part
// itself when the axes compact nothing, else black lines around it. False
// when the copy fails or the memory cannot be had.
bool FillGrid(Platform& platform, const CopiedPart& part, DisplaySnapshot& s) {
  PixelImage copy;
  const int32_t w = part.width(), h = part.height();
  if (w > 0 && h > 0) {
    copy = CaptureDisplayRect(platform, static_cast<int32_t>(s.left + part.x0),
                              static_cast<int32_t>(s.top + part.y0),
                              static_cast<int32_t>(s.left + part.x1 - 1),
                              static_cast<int32_t>(s.top + part.y1 - 1), kSrcCopy);
    if (!copy.holds()) return false;
  }
  const int32_t gridWidth = s.columns.size(), gridHeight = s.rows.size();
  if (w == gridWidth && h == gridHeight) {
    s.grid = std::move(copy);
  } else {
    // Never more lines than the rectangle has, so the count fits.
    const size_t cells = static_cast<size_t>(gridWidth) * static_cast<size_t>(gridHeight);
    std::unique_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[cells]());
    if (!pixels) return false;
    s.grid.Hold(gridWidth, gridHeight, std::move(pixels));
    for (int32_t r = 0; r < h; ++r) {
      std::copy(copy.Row(r), copy.Row(r) + w, s.grid.Row(s.displayTop + r) + s.displayLeft);
    }
  }
  s.grid.originX = s.left;
  s.grid.originY = s.top;
  s.displayWidth = w;
  s.displayHeight = h;
  return true;
}

}  // namespace

DisplaySnapshot TakeDisplaySnapshot(Platform& platform, int32_t left,
                                    int32_t top, int32_t right, int32_t bottom,
                                    int32_t marginX, int32_t marginY) {
  DisplaySnapshot s;
  const int32_t screenWidth = platform.ScreenWidth();
  const int32_t screenHeight = platform.ScreenHeight();
  ClampToScreen(screenWidth, screenHeight, left, top, right, bottom);
  s.left = left;
  s.top = top;
  s.right = right;
  s.bottom = bottom;
  s.width = InclusiveSpan(left, right);
  s.height = InclusiveSpan(top, bottom);
  // The limits of one copy of the whole rectangle, so that a snapshot fails
  // alike whatever part of it is copied.
  if (!CopyableSize(s.width, s.height)) return s;
  const CopiedPart part = PartToCopy(platform, s, screenWidth, screenHeight);
  s.columns = CompactAxis(s.width, part.x0, part.x1, marginX, s.displayLeft);
  s.rows = CompactAxis(s.height, part.y0, part.y1, marginY, s.displayTop);
  if (!FillGrid(platform, part, s)) {
    s.grid = PixelImage();
    s.displayLeft = s.displayTop = 0;
  }
  return s;
}

void SnapshotPointOf(const DisplaySnapshot& snapshot, int64_t p, bool last,
                     int32_t& x, int32_t& y) {
  const int32_t w = snapshot.grid.width;
  const size_t c = static_cast<size_t>(p % w);
  const size_t r = static_cast<size_t>(p / w);
  const int64_t dx = last ? snapshot.columns.last[c] : snapshot.columns.first[c];
  const int64_t dy = last ? snapshot.rows.last[r] : snapshot.rows.first[r];
  // The offsets lie inside the rectangle, so both sums stay within its edges.
  x = static_cast<int32_t>(snapshot.left + dx);
  y = static_cast<int32_t>(snapshot.top + dy);
}

}  // namespace vesk
