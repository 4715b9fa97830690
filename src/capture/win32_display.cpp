// The display copy of the live screen: the "DISPLAY" device context (or the
// screen's GetDC), a compatible memory context and bitmap, one BitBlt and one
// GetDIBits into 32-bit top-down rows (in tiles for a rectangle with a side
// longer than a display server's bitmaps may be). Every handle sits in a scoped holder,
// so each exit releases what was acquired, and the memory context gets its
// own bitmap back before the copied one is deleted.
#include <windows.h>

#include <algorithm>
#include <memory>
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

// One block copy of the display rectangle at (left, top), width x height,
// read back as 32-bit top-down rows into `dest`, whose rows are `destStride`
// pixels apart. Fails when any step fails or the bitmap is not the size asked.
bool CopyTile(HDC screen, int32_t left, int32_t top, int32_t width,
              int32_t height, uint32_t rasterOperation, uint32_t* dest,
              size_t destStride) {
  MemoryContext memory(screen);
  if (memory.get() == nullptr) return false;
  CompatibleBitmap bitmap(screen, width, height);
  if (bitmap.get() == nullptr) return false;
  Selection selection(memory.get(), bitmap.get());
  if (!selection.ok()) return false;

  if (!BitBlt(memory.get(), 0, 0, width, height, screen, left, top,
              static_cast<DWORD>(rasterOperation))) {
    return false;
  }

  BITMAP info = {};
  if (GetObjectA(bitmap.get(), sizeof(info), &info) == 0) return false;
  if (info.bmWidth != width || info.bmHeight != height) return false;

  BITMAPINFO header = {};
  header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header.bmiHeader.biWidth = info.bmWidth;
  header.bmiHeader.biHeight = -info.bmHeight;  // top-down rows
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;

  if (destStride == static_cast<size_t>(width)) {
    // Only the whole height counts: fewer lines would leave rows unwritten.
    return GetDIBits(screen, bitmap.get(), 0, static_cast<UINT>(height), dest,
                     &header, DIB_RGB_COLORS) == height;
  }
  std::unique_ptr<uint32_t[]> tile(new (std::nothrow) uint32_t[
      static_cast<size_t>(width) * static_cast<size_t>(height)]);
  if (!tile) return false;
  if (GetDIBits(screen, bitmap.get(), 0, static_cast<UINT>(height), tile.get(),
                &header, DIB_RGB_COLORS) != height) {
    return false;
  }
  for (int32_t row = 0; row < height; ++row) {
    const uint32_t* from = tile.get() + static_cast<size_t>(row) * static_cast<size_t>(width);
    std::copy(from, from + width, dest + static_cast<size_t>(row) * destStride);
  }
  return true;
}

// Bitmaps up to this side are copied in one piece. A rectangle with a longer
// side (possible when a rectangle reaches far off the screen) is copied in
// tiles of this size: a display server may refuse one bitmap that large, as
// X11 does past 32767 pixels a side under wine.
constexpr int32_t kTileSide = 4096;

}  // namespace

bool Win32Platform::CopyDisplayRect(int32_t left, int32_t top, int32_t width,
                                    int32_t height, uint32_t rasterOperation,
                                    PixelBuffer& out) {
  out = PixelBuffer();
  if (width <= 0 || height <= 0) return false;
  const unsigned long long count = static_cast<unsigned long long>(width) *
                                   static_cast<unsigned long long>(height);
  if (count > 0x7FFFFFFFull || count * 4u > 0x7FFFFFFFull) return false;

  ScreenContext screen;
  if (screen.get() == nullptr) return false;

  std::unique_ptr<uint32_t[]> pixels(
      new (std::nothrow) uint32_t[static_cast<size_t>(count)]);
  if (!pixels) return false;

  if (width <= kTileSide && height <= kTileSide) {
    if (!CopyTile(screen.get(), left, top, width, height, rasterOperation,
                  pixels.get(), static_cast<size_t>(width))) {
      return false;
    }
  } else {
    // Tile origins are offsets inside the rectangle; the display coordinate
    // of a tile is computed in 64 bits and always fits, being inside the
    // rectangle that the caller's 32-bit edges describe.
    for (int32_t ty = 0; ty < height; ty += kTileSide) {
      const int32_t th = (height - ty < kTileSide) ? height - ty : kTileSide;
      for (int32_t tx = 0; tx < width; tx += kTileSide) {
        const int32_t tw = (width - tx < kTileSide) ? width - tx : kTileSide;
        uint32_t* dest = pixels.get() +
                         static_cast<size_t>(ty) * static_cast<size_t>(width) +
                         static_cast<size_t>(tx);
        if (!CopyTile(screen.get(),
                      static_cast<int32_t>(static_cast<int64_t>(left) + tx),
                      static_cast<int32_t>(static_cast<int64_t>(top) + ty), tw,
                      th, rasterOperation, dest, static_cast<size_t>(width))) {
          return false;
        }
        if (width - tx <= kTileSide) break;
      }
      if (height - ty <= kTileSide) break;
    }
  }

  out.pixels = std::move(pixels);
  out.pixelCount = static_cast<int32_t>(count);
  return true;
}

}  // namespace vesk
