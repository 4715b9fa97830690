#include <windows.h>

#include <cstdint>
#include <new>

#include "capture/win32_platform.h"

namespace vesk {

namespace {

// The screen's device context, released with ReleaseDC(NULL, ...).
class ScreenDC {
 public:
  ScreenDC() : dc_(GetDC(nullptr)) {}
  ~ScreenDC() {
    if (dc_) ReleaseDC(nullptr, dc_);
  }
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// A memory device context, deleted with DeleteDC.
class MemoryDC {
 public:
  explicit MemoryDC(HDC compatibleWith)
      : dc_(CreateCompatibleDC(compatibleWith)) {}
  ~MemoryDC() {
    if (dc_) DeleteDC(dc_);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// A GDI bitmap, deleted with DeleteObject.
class Bitmap {
 public:
  Bitmap(HDC compatibleWith, int width, int height)
      : bitmap_(CreateCompatibleBitmap(compatibleWith, width, height)) {}
  ~Bitmap() {
    if (bitmap_) DeleteObject(bitmap_);
  }
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  HBITMAP get() const { return bitmap_; }

 private:
  HBITMAP bitmap_;
};

// Selects an object into a device context and selects the one it replaced
// back when it goes, so that the bitmap is out of the context before it is
// deleted (declare it after the bitmap and the context).
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~Selection() {
    if (ok()) SelectObject(dc_, old_);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  bool ok() const { return old_ != nullptr && old_ != HGDI_ERROR; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace

// The whole primary screen as a device-dependent bitmap: a block copy into a
// bitmap compatible with the screen, then its bits as GetBitmapBits lays
// them out (rows top-down). A block copy that the platform refuses counts as
// a failed capture, so that no search runs on a bitmap that holds no screen.
bool Win32Platform::CopyScreen(uint32_t rasterOperation, ScreenImage& out) {
  out = ScreenImage();
  ScreenDC screen;
  if (!screen.get()) return false;
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  if (width < 1 || height < 1) return false;

  MemoryDC memory(screen.get());
  if (!memory.get()) return false;
  Bitmap bitmap(screen.get(), width, height);
  if (!bitmap.get()) return false;
  // Released before the bitmap and the context: the kept bitmap goes back
  // into the context, then the bitmap is deleted, then the context.
  Selection selected(memory.get(), bitmap.get());
  if (!selected.ok()) return false;
  if (!BitBlt(memory.get(), 0, 0, width, height, screen.get(), 0, 0,
              rasterOperation)) {
    return false;
  }

  BITMAP info = {};
  if (GetObjectA(bitmap.get(), sizeof info, &info) == 0) return false;
  if (info.bmWidth < 1 || info.bmHeight < 1) return false;

  // The size of the bits: GetBitmapBits with no buffer answers it on some
  // systems and 0 on others; the BITMAP record's row size times its rows is
  // the same count.
  int64_t total = GetBitmapBits(bitmap.get(), 0, nullptr);
  if (total <= 0) {
    total = static_cast<int64_t>(info.bmWidthBytes) * info.bmHeight;
  }
  if (total <= 0 || total > INT32_MAX) return false;

  std::unique_ptr<uint8_t[]> bits(new (std::nothrow)
                                      uint8_t[static_cast<size_t>(total)]);
  if (!bits) return false;
  const LONG read = GetBitmapBits(bitmap.get(), static_cast<LONG>(total),
                                  bits.get());
  if (read != static_cast<LONG>(total)) return false;

  out.width = info.bmWidth;
  out.height = info.bmHeight;
  out.bytesPerPixel = static_cast<uint32_t>(info.bmBitsPixel) / 8u;
  out.stride = static_cast<uint32_t>(total) / static_cast<uint32_t>(info.bmHeight);
  out.pixels = std::move(bits);
  return true;
}

}  // namespace vesk
