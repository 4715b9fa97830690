// The screen image of the live screen: one block copy of a rectangle of the
// primary screen through the screen's GetDC, read back as 32-bit top-down
// rows whatever the screen's depth.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <new>

#include "capture/win32_gdi.h"
#include "capture/win32_platform.h"

namespace vesk {

bool Win32Platform::CopyScreenRect(int32_t left, int32_t top, int32_t width,
                                   int32_t height, uint32_t rasterOperation,
                                   PixelImage& out) {
  out = PixelImage();
  if (width < 1 || height < 1 || left < 0 || top < 0) return false;
  const unsigned long long count = static_cast<unsigned long long>(width) *
                                   static_cast<unsigned long long>(height);
  if (count * 4u > 0x7FFFFFFFull) return false;

  ScreenDC screen(ScreenDC::kWholeScreen);
  if (screen.get() == nullptr) return false;
  std::unique_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[static_cast<size_t>(count)]);
  if (!pixels) return false;
  // A refused block copy counts as a failed capture, so that no search runs
  // on a bitmap that holds no screen.
  if (!CopyScreenBlock(screen.get(), left, top, width, height, rasterOperation,
                       pixels.get(), static_cast<size_t>(width))) {
    return false;
  }
  out.Hold(width, height, std::move(pixels));
  return true;
}

}  // namespace vesk
