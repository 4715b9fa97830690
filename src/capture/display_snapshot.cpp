#include "capture/display_snapshot.h"

#include <utility>

namespace vesk {

void ClampToScreen(Platform& platform, int32_t& left, int32_t& top,
                   int32_t& right, int32_t& bottom) {
  const int32_t screenWidth = platform.ScreenWidth();
  const int32_t screenHeight = platform.ScreenHeight();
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

std::unique_ptr<uint32_t[]> CaptureDisplayRect(Platform& platform, int32_t left,
                                               int32_t top, int32_t right,
                                               int32_t bottom,
                                               uint32_t rasterOperation,
                                               int32_t& pixelCount) {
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

}  // namespace vesk
