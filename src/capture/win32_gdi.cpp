#include "capture/win32_gdi.h"

#include <algorithm>
#include <memory>
#include <new>

namespace vesk {

bool CopyScreenBlock(HDC screen, int32_t left, int32_t top, int32_t width,
                     int32_t height, uint32_t rasterOperation, uint32_t* dest,
                     size_t destStride) {
  if (width < 1 || height < 1) return false;
  MemoryDC memory(screen);
  if (memory.get() == nullptr) return false;
  CompatibleBitmap bitmap(screen, width, height);
  if (bitmap.get() == nullptr) return false;
  Selection selection(memory.get(), bitmap.get());
  if (!selection.ok()) return false;
  if (!BitBlt(memory.get(), 0, 0, width, height, screen, left, top,
              static_cast<DWORD>(rasterOperation))) {
    return false;
  }
  // GetDIBits wants the bitmap out of every context.
  selection.Undo();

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
  std::unique_ptr<uint32_t[]> block(new (std::nothrow) uint32_t[
      static_cast<size_t>(width) * static_cast<size_t>(height)]);
  if (!block) return false;
  if (GetDIBits(screen, bitmap.get(), 0, static_cast<UINT>(height), block.get(),
                &header, DIB_RGB_COLORS) != height) {
    return false;
  }
  for (int32_t row = 0; row < height; ++row) {
    const uint32_t* from = block.get() + static_cast<size_t>(row) * static_cast<size_t>(width);
    std::copy(from, from + width, dest + static_cast<size_t>(row) * destStride);
  }
  return true;
}

}  // namespace vesk
