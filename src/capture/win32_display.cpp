// The display copy of the live screen: the "DISPLAY" device context (or the
// screen's GetDC), a compatible memory context and bitmap, one BitBlt and one
// GetDIBits into 32-bit top-down rows. Every handle sits in a scoped holder,
// so each exit releases what was acquired, and the memory context gets its
// own bitmap back before the copied one is deleted.
#include <windows.h>

#include <new>

#include "capture/win32_platform.h"

namespace vesk {
namespace {

// The screen context: from CreateDCA("DISPLAY"), deleted with DeleteDC, or,
// when the driver gives none, from GetDC(NULL), released with ReleaseDC.
class ScreenContext {
 public:
  ScreenContext() {
    dc_ = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (dc_ == nullptr) {
      dc_ = GetDC(nullptr);
      fromGetDC_ = (dc_ != nullptr);
    }
  }
  ~ScreenContext() {
    if (dc_ == nullptr) return;
    if (fromGetDC_) {
      ReleaseDC(nullptr, dc_);
    } else {
      DeleteDC(dc_);
    }
  }
  ScreenContext(const ScreenContext&) = delete;
  ScreenContext& operator=(const ScreenContext&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  bool fromGetDC_ = false;
};

class MemoryContext {
 public:
  explicit MemoryContext(HDC compatibleWith)
      : dc_(CreateCompatibleDC(compatibleWith)) {}
  ~MemoryContext() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  MemoryContext(const MemoryContext&) = delete;
  MemoryContext& operator=(const MemoryContext&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

class CompatibleBitmap {
 public:
  CompatibleBitmap(HDC compatibleWith, int width, int height)
      : bitmap_(CreateCompatibleBitmap(compatibleWith, width, height)) {}
  ~CompatibleBitmap() {
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
  }
  CompatibleBitmap(const CompatibleBitmap&) = delete;
  CompatibleBitmap& operator=(const CompatibleBitmap&) = delete;
  HBITMAP get() const { return bitmap_; }

 private:
  HBITMAP bitmap_;
};

// Selects an object into a context and selects the one it replaced back when
// it goes out of scope. Declared after the bitmap it selects, so it is undone
// before that bitmap is deleted.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), kept_(SelectObject(dc, object)) {}
  ~Selection() {
    if (kept_ != nullptr && kept_ != HGDI_ERROR) SelectObject(dc_, kept_);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  bool ok() const { return kept_ != nullptr && kept_ != HGDI_ERROR; }

 private:
  HDC dc_;
  HGDIOBJ kept_;
};

}  // namespace

bool Win32Platform::CopyDisplayRect(int32_t left, int32_t top, int32_t width,
                                    int32_t height, uint32_t rasterOperation,
                                    PixelBuffer& out) {
  out = PixelBuffer();
  if (width <= 0 || height <= 0) return false;

  ScreenContext screen;
  if (screen.get() == nullptr) return false;
  MemoryContext memory(screen.get());
  if (memory.get() == nullptr) return false;
  CompatibleBitmap bitmap(screen.get(), width, height);
  if (bitmap.get() == nullptr) return false;
  Selection selection(memory.get(), bitmap.get());
  if (!selection.ok()) return false;

  if (!BitBlt(memory.get(), 0, 0, width, height, screen.get(), left, top,
              static_cast<DWORD>(rasterOperation))) {
    return false;
  }

  BITMAP info = {};
  if (GetObjectA(bitmap.get(), sizeof(info), &info) == 0) return false;
  if (info.bmWidth <= 0 || info.bmHeight <= 0) return false;
  const unsigned long long count =
      static_cast<unsigned long long>(info.bmWidth) *
      static_cast<unsigned long long>(info.bmHeight);
  if (count > 0x7FFFFFFFull || count * 4u > 0x7FFFFFFFull) return false;

  BITMAPINFO header = {};
  header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header.bmiHeader.biWidth = info.bmWidth;
  header.bmiHeader.biHeight = -info.bmHeight;  // top-down rows
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;

  std::unique_ptr<uint32_t[]> pixels(
      new (std::nothrow) uint32_t[static_cast<size_t>(count)]);
  if (!pixels) return false;

  // Only the whole height counts: fewer lines would leave rows unwritten.
  const int lines = GetDIBits(screen.get(), bitmap.get(), 0,
                              static_cast<UINT>(info.bmHeight), pixels.get(),
                              &header, DIB_RGB_COLORS);
  if (lines != info.bmHeight) return false;

  out.pixels = std::move(pixels);
  out.pixelCount = static_cast<int32_t>(count);
  return true;
}

}  // namespace vesk
