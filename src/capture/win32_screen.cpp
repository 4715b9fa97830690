// The screen image of the live screen: one block copy of a rectangle of the
// primary screen onto a kept canvas, whose rows the image then reads in place
// as 32-bit top-down rows whatever the screen's depth.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "capture/display_snapshot.h"
#include "capture/win32_gdi.h"
#include "capture/win32_platform.h"

namespace vesk {

bool Win32Platform::CopyScreenRect(int32_t left, int32_t top, int32_t width,
                                   int32_t height, uint32_t rasterOperation,
                                   PixelImage& out) {
  out = PixelImage();
  if (left < 0 || top < 0 || !CopyableSize(width, height)) return false;

  Canvas* canvas = nullptr;
  std::shared_ptr<void> holder = copier_->Hold(width, height, canvas);
  if (!holder) return false;
  // A refused block copy counts as a failed capture, so that no search runs
  // on a canvas that holds no screen.
  if (!copier_->Copy(*canvas, 0, 0, left, top, width, height, rasterOperation)) {
    return false;
  }
  out.Hold(width, height,
           PixelWords(canvas->Rows(width, height), PixelsRelease(std::move(holder))));
  return true;
}

}  // namespace vesk
