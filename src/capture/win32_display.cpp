// The display copy of the live screen: the part of the rectangle that lies on
// the display copied onto a kept canvas (in tiles when it is larger than a
// display server's bitmaps may be); the rest of the rectangle is black.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "capture/display_snapshot.h"
#include "capture/win32_gdi.h"
#include "capture/win32_platform.h"

namespace vesk {

bool Win32Platform::CopyDisplayRect(int32_t left, int32_t top, int32_t width,
                                    int32_t height, uint32_t rasterOperation,
                                    PixelImage& out) {
  out = PixelImage();
  if (!CopyableSize(width, height)) return false;
  const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);

  // Only the part on the display is copied from it, all in 64 bits: the
  // rectangle's far edges may lie past 32 bits. Some display drivers (wine's
  // among them) answer a copy that reaches past the display with black for
  // every pixel.
  const DisplayView view = copier_->View();
  const int64_t right = static_cast<int64_t>(left) + width;
  const int64_t bottom = static_cast<int64_t>(top) + height;
  const int64_t x0 = std::max<int64_t>(left, view.left);
  const int64_t y0 = std::max<int64_t>(top, view.top);
  const int64_t x1 = std::min<int64_t>(right, view.right);
  const int64_t y1 = std::min<int64_t>(bottom, view.bottom);
  const bool onDisplay = x0 < x1 && y0 < y1;
  const bool whole = x0 == left && y0 == top && x1 == right && y1 == bottom;

  // A rectangle no larger than the display is put together on a canvas and
  // read there; a larger one (it reaches past the display) in a buffer of its
  // own, so that no kept canvas grows past the display's size.
  const int64_t displayWidth = std::max<int64_t>(view.right - view.left, view.screenWidth);
  const int64_t displayHeight = std::max<int64_t>(view.bottom - view.top, view.screenHeight);
  if (width <= displayWidth && height <= displayHeight) {
    Canvas* canvas = nullptr;
    std::shared_ptr<void> holder = copier_->Hold(width, height, canvas);
    if (!holder) return false;
    if (!whole) canvas->Clear(width, height);
    if (onDisplay &&
        !copier_->Copy(*canvas, static_cast<int32_t>(x0 - left),
                       static_cast<int32_t>(y0 - top), x0, y0,
                       static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0),
                       rasterOperation)) {
      return false;
    }
    out.Hold(width, height,
             PixelWords(canvas->Rows(width, height), PixelsRelease(std::move(holder))));
    return true;
  }

  std::unique_ptr<uint32_t[]> pixels(
      new (std::nothrow) uint32_t[static_cast<size_t>(count)]());
  if (!pixels) return false;
  if (onDisplay) {
    const int32_t w = static_cast<int32_t>(x1 - x0);
    const int32_t h = static_cast<int32_t>(y1 - y0);
    Canvas* canvas = nullptr;
    std::shared_ptr<void> holder = copier_->Hold(w, h, canvas);
    if (!holder || !copier_->Copy(*canvas, 0, 0, x0, y0, w, h, rasterOperation)) {
      return false;
    }
    const uint32_t* rows = canvas->bits();
    for (int32_t row = 0; row < h; ++row) {
      const uint32_t* from = rows + static_cast<size_t>(row) * static_cast<size_t>(canvas->width());
      std::copy(from, from + w,
                pixels.get() + static_cast<size_t>(y0 - top + row) * static_cast<size_t>(width) +
                    static_cast<size_t>(x0 - left));
    }
  }
  out.Hold(width, height, std::move(pixels));
  return true;
}

}  // namespace vesk
