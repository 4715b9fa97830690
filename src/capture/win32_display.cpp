// The display copy of the live screen: the "DISPLAY" device context (or the
// screen's GetDC), and block copies of the part of the rectangle that lies on
// the display (in tiles when a side is longer than a display server's bitmaps
// may be); the rest of the buffer is black.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <new>

#include "capture/win32_gdi.h"
#include "capture/win32_platform.h"

namespace vesk {
namespace {

// Bitmaps up to this side are copied in one piece. A rectangle with a longer
// side (possible when a rectangle reaches far off the screen) is copied in
// tiles of this size: a display server may refuse one bitmap that large, as
// X11 does past 32767 pixels a side under wine.
constexpr int32_t kTileSide = 4096;

// The display: the virtual screen, every monitor, in the screen context's
// coordinates (the primary screen's top-left is 0, 0). The visible area of
// the display context is that rectangle, and GetClipBox answers it at a
// fraction of the cost of the four SM_*VIRTUALSCREEN metrics (which wine
// answers in about 0.2 ms each); the metrics serve when it gives nothing.
void VirtualScreenOf(HDC screen, int64_t& left, int64_t& top, int64_t& right,
                   int64_t& bottom) {
  RECT box = {};
  if (GetClipBox(screen, &box) != ERROR && box.right > box.left &&
      box.bottom > box.top) {
    left = box.left;
    top = box.top;
    right = box.right;
    bottom = box.bottom;
    return;
  }
  left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

}  // namespace

void Win32Platform::DisplayBounds(int32_t& left, int32_t& top, int32_t& width,
                                  int32_t& height) {
  int64_t l = 0, t = 0, r = 0, b = 0;
  ScreenDC screen(ScreenDC::kDisplayDriver);
  if (screen.get() != nullptr) {
    VirtualScreenOf(screen.get(), l, t, r, b);
  } else {
    r = GetSystemMetrics(SM_CXSCREEN);
    b = GetSystemMetrics(SM_CYSCREEN);
  }
  left = static_cast<int32_t>(l);
  top = static_cast<int32_t>(t);
  width = static_cast<int32_t>(r - l);
  height = static_cast<int32_t>(b - t);
}

bool Win32Platform::CopyDisplayRect(int32_t left, int32_t top, int32_t width,
                                    int32_t height, uint32_t rasterOperation,
                                    PixelImage& out) {
  out = PixelImage();
  if (width <= 0 || height <= 0) return false;
  const unsigned long long count = static_cast<unsigned long long>(width) *
                                   static_cast<unsigned long long>(height);
  if (count > 0x7FFFFFFFull || count * 4u > 0x7FFFFFFFull) return false;

  ScreenDC screen(ScreenDC::kDisplayDriver);
  if (screen.get() == nullptr) return false;

  // Only the part on the display is copied from it, all in 64 bits: the
  // rectangle's far edges may lie past 32 bits.
  int64_t displayLeft, displayTop, displayRight, displayBottom;
  VirtualScreenOf(screen.get(), displayLeft, displayTop, displayRight, displayBottom);
  const int64_t x0 = std::max<int64_t>(left, displayLeft);
  const int64_t y0 = std::max<int64_t>(top, displayTop);
  const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(left) + width, displayRight);
  const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(top) + height, displayBottom);

  std::unique_ptr<uint32_t[]> pixels(
      new (std::nothrow) uint32_t[static_cast<size_t>(count)]);
  if (!pixels) return false;
  // Black wherever the display does not reach; a rectangle wholly on it is
  // written by its copies alone.
  if (x0 != left || y0 != top || x1 != static_cast<int64_t>(left) + width ||
      y1 != static_cast<int64_t>(top) + height) {
    std::fill(pixels.get(), pixels.get() + count, 0u);
  }

  for (int64_t ty = y0; ty < y1; ty += kTileSide) {
    const int32_t th = static_cast<int32_t>(std::min<int64_t>(y1 - ty, kTileSide));
    for (int64_t tx = x0; tx < x1; tx += kTileSide) {
      const int32_t tw = static_cast<int32_t>(std::min<int64_t>(x1 - tx, kTileSide));
      uint32_t* dest = pixels.get() +
                       static_cast<size_t>(ty - top) * static_cast<size_t>(width) +
                       static_cast<size_t>(tx - left);
      if (!CopyScreenBlock(screen.get(), static_cast<int32_t>(tx),
                           static_cast<int32_t>(ty), tw, th, rasterOperation,
                           dest, static_cast<size_t>(width))) {
        return false;
      }
    }
  }

  out.Hold(width, height, std::move(pixels));
  return true;
}

}  // namespace vesk
