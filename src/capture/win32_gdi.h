// Scoped holders of the GDI objects that the screen copies use, and the one
// block copy they share. Every holder releases what it took when it goes, so
// each exit of a copy leaves nothing behind; a Selection declared after the
// bitmap it selects is undone before that bitmap is deleted.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace vesk {

// The screen's device context. kDisplayDriver asks CreateDCA("DISPLAY") and
// falls back to GetDC(NULL) when the driver gives none; kWholeScreen takes
// GetDC(NULL). A context from GetDC is released with ReleaseDC, one from
// CreateDCA deleted with DeleteDC.
class ScreenDC {
 public:
  enum Source { kDisplayDriver, kWholeScreen };
  explicit ScreenDC(Source source) {
    if (source == kDisplayDriver) dc_ = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (dc_ == nullptr) {
      dc_ = GetDC(nullptr);
      fromGetDC_ = (dc_ != nullptr);
    }
  }
  ~ScreenDC() {
    if (dc_ == nullptr) return;
    if (fromGetDC_) {
      ReleaseDC(nullptr, dc_);
    } else {
      DeleteDC(dc_);
    }
  }
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  bool fromGetDC_ = false;
};

// A memory device context, deleted with DeleteDC.
class MemoryDC {
 public:
  explicit MemoryDC(HDC compatibleWith) : dc_(CreateCompatibleDC(compatibleWith)) {}
  ~MemoryDC() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// A bitmap compatible with a context, deleted with DeleteObject.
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

// Selects an object into a context and selects the one it replaced back
// when it goes (or at Undo).
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), kept_(SelectObject(dc, object)) {}
  ~Selection() { Undo(); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  bool ok() const { return kept_ != nullptr && kept_ != HGDI_ERROR; }
  void Undo() {
    if (ok()) SelectObject(dc_, kept_);
    kept_ = nullptr;
  }

 private:
  HDC dc_;
  HGDIOBJ kept_;
};

// One block copy of the screen rectangle at (left, top), width x height
// (both >= 1), read back as 32-bit top-down rows (byte 0 blue, 1 green,
// 2 red) into `dest`, whose rows are `destStride` pixels apart; GDI converts
// any screen depth to that layout. The rectangle must lie on the display:
// some display drivers (wine's among them) answer a copy that reaches past
// it with black for every pixel. Fails when any step fails or the bitmap is
// not the size asked.
bool CopyScreenBlock(HDC screen, int32_t left, int32_t top, int32_t width,
                     int32_t height, uint32_t rasterOperation, uint32_t* dest,
                     size_t destStride);

}  // namespace vesk
