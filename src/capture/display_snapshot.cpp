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

DisplayPixels CaptureDisplayRect(Platform& platform, int32_t left, int32_t top,
                                 int32_t right, int32_t bottom,
                                 uint32_t rasterOperation, int32_t& pixelCount) {
  const int32_t width = InclusiveSpan(left, right);
  const int32_t height = InclusiveSpan(top, bottom);
  if (width == 0 || height == 0) return nullptr;
  // Both factors are below 2^31, so the product cannot overflow 64 bits.
  const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (count > static_cast<uint64_t>(INT32_MAX) || count * 4u > kMaxDisplayBytes) {
    return nullptr;
  }
  PixelBuffer buffer;
  if (!platform.CopyDisplayRect(left, top, width, height, rasterOperation, buffer)) {
    return nullptr;
  }
  // A buffer larger than the rectangle asked for would give positions outside
  // it; the platform never hands one, and none is taken.
  if (!buffer.pixels || buffer.pixelCount < 0 ||
      static_cast<uint64_t>(buffer.pixelCount) > count) {
    return nullptr;
  }
  pixelCount = buffer.pixelCount;
  return std::move(buffer.pixels);
}

DisplaySnapshot TakeDisplaySnapshot(Platform& platform, int32_t left,
                                    int32_t top, int32_t right, int32_t bottom) {
  DisplaySnapshot snapshot;
  ClampToScreen(platform, left, top, right, bottom);
  snapshot.left = left;
  snapshot.top = top;
  snapshot.right = right;
  snapshot.bottom = bottom;
  int32_t pixelCount = 0;
  snapshot.pixels = CaptureDisplayRect(platform, left, top, right, bottom,
                                       kSrcCopy, pixelCount);
  snapshot.width = InclusiveSpan(left, right);
  snapshot.height = InclusiveSpan(top, bottom);
  snapshot.pixelCount = pixelCount;
  return snapshot;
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

// The axis of a full snapshot of `size` lines whose lines [onFrom, onTo) lie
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

CompactSnapshot TakeCompactSnapshot(Platform& platform, int32_t left,
                                    int32_t top, int32_t right, int32_t bottom,
                                    int32_t marginX, int32_t marginY) {
  CompactSnapshot compact;
  DisplaySnapshot& full = compact.full;
  const int32_t screenWidth = platform.ScreenWidth();
  const int32_t screenHeight = platform.ScreenHeight();
  ClampToScreen(screenWidth, screenHeight, left, top, right, bottom);
  full.left = left;
  full.top = top;
  full.right = right;
  full.bottom = bottom;
  full.width = InclusiveSpan(left, right);
  full.height = InclusiveSpan(top, bottom);
  // The full snapshot's own limits, so that both fail alike.
  if (full.width == 0 || full.height == 0) return compact;
  const uint64_t count =
      static_cast<uint64_t>(full.width) * static_cast<uint64_t>(full.height);
  if (count > static_cast<uint64_t>(INT32_MAX) || count * 4u > kMaxDisplayBytes) {
    return compact;
  }
  full.pixelCount = static_cast<int32_t>(count);

  // The part copied, as offsets into the full snapshot: all of it when it
  // lies within the screen, else its part on the display.
  int64_t x0 = 0, x1 = full.width, y0 = 0, y1 = full.height;
  if (left < 0 || top < 0 || right > screenWidth || bottom > screenHeight) {
    int32_t dl = 0, dt = 0, dw = 0, dh = 0;
    platform.DisplayBounds(dl, dt, dw, dh);
    x0 = std::clamp<int64_t>(static_cast<int64_t>(dl) - left, 0, full.width);
    x1 = std::clamp<int64_t>(static_cast<int64_t>(dl) + std::max(dw, 0) - left, x0, full.width);
    y0 = std::clamp<int64_t>(static_cast<int64_t>(dt) - top, 0, full.height);
    y1 = std::clamp<int64_t>(static_cast<int64_t>(dt) + std::max(dh, 0) - top, y0, full.height);
    if (x0 == x1 || y0 == y1) x0 = x1 = y0 = y1 = 0;  // nothing on the display
  }
  int32_t atX = 0, atY = 0;
  compact.columns = CompactAxis(full.width, x0, x1, marginX, atX);
  compact.rows = CompactAxis(full.height, y0, y1, marginY, atY);
  compact.width = compact.columns.size();
  compact.height = compact.rows.size();
  // Never more lines than the full snapshot has, so the count fits.
  const size_t cells = static_cast<size_t>(compact.width) * static_cast<size_t>(compact.height);
  const int32_t w = static_cast<int32_t>(x1 - x0);
  const int32_t h = static_cast<int32_t>(y1 - y0);
  if (w == compact.width && h == compact.height) {
    // Nothing to compact: the copy is the grid.
    PixelBuffer part;
    if (!platform.CopyDisplayRect(static_cast<int32_t>(left + x0),
                                  static_cast<int32_t>(top + y0), w, h, kSrcCopy, part) ||
        !part.pixels || part.pixelCount != static_cast<int64_t>(w) * h) {
      return compact;
    }
    compact.pixels = std::move(part.pixels);
  } else {
    std::unique_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[cells]());
    if (!pixels) return compact;
    if (w > 0 && h > 0) {
      PixelBuffer part;
      if (!platform.CopyDisplayRect(static_cast<int32_t>(left + x0),
                                    static_cast<int32_t>(top + y0), w, h, kSrcCopy, part) ||
          !part.pixels || part.pixelCount != static_cast<int64_t>(w) * h) {
        return compact;
      }
      for (int32_t r = 0; r < h; ++r) {
        std::copy(part.pixels.get() + static_cast<size_t>(r) * w,
                  part.pixels.get() + static_cast<size_t>(r + 1) * w,
                  pixels.get() + static_cast<size_t>(atY + r) * compact.width + atX);
      }
    }
    compact.pixels = std::move(pixels);
  }
  compact.pixelCount = static_cast<int32_t>(cells);
  compact.displayLeft = atX;
  compact.displayTop = atY;
  compact.displayWidth = w;
  compact.displayHeight = h;
  return compact;
}

}  // namespace vesk
