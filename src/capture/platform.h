// The platform seam: everything the plug-in needs from the machine it runs on.
// The core never includes a platform header; the DLL implements this with GDI
// and kernel32, the command-line host with an image file, the unit tests with
// fakes (tests/unit/fake_platform.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace vesk {

// Raster operations of the block copies.
constexpr uint32_t kSrcCopy = 0x00CC0020u;
constexpr uint32_t kCaptureBlt = 0x40000000u;
constexpr uint32_t kSrcCopyCaptureBlt = kSrcCopy | kCaptureBlt;  // 0x40CC0020

// How captured pixels go when their holder lets them go. By default the
// holder owns them (a new[] buffer: `pixels = std::move(buffer)` with a
// std::unique_ptr<T[]>). A platform may instead lend memory of its own that
// already holds the pixels in the layout asked for: `lender` keeps that
// memory for the platform until the holder drops the pixels, and letting it
// go hands the memory back (nothing is deleted).
template <typename T>
class PixelsRelease {
 public:
  PixelsRelease() = default;
  // Implicit, so that an owned buffer moves in as it is.
  PixelsRelease(std::default_delete<T[]>) {}
  explicit PixelsRelease(std::shared_ptr<void> lender) : lender_(std::move(lender)) {}
  void operator()(T* pixels) {
    if (lender_) {
      lender_.reset();
    } else {
      delete[] pixels;
    }
  }
  bool lent() const { return static_cast<bool>(lender_); }

 private:
  std::shared_ptr<void> lender_;
};
using DisplayPixels = std::unique_ptr<uint32_t[], PixelsRelease<uint32_t>>;
using ImagePixels = std::unique_ptr<uint8_t[], PixelsRelease<uint8_t>>;

// Pixels of a display rectangle: 32 bits each (byte 0 blue, 1 green, 2 red,
// 3 unused), rows top-down, no gap between rows; owned, or lent by the
// platform (PixelsRelease).
struct PixelBuffer {
  DisplayPixels pixels;
  int32_t pixelCount = 0;
};

// A copy of a rectangle of the primary screen: rows top-down, `stride` bytes
// apart, `bytesPerPixel` bytes a pixel, blue, green, red first. `originX` and
// `originY` are the screen position of the first pixel: 0 for a copy of the
// whole screen. The platform fills width, height, bytesPerPixel, stride and
// pixels (its own buffer or, see PixelsRelease, memory it lends for as long
// as the image holds it); the origin is the core's own record of what
// was asked for.
struct ScreenImage {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t bytesPerPixel = 0;
  uint32_t stride = 0;
  ImagePixels pixels;
  int32_t originX = 0;
  int32_t originY = 0;
};

// Hands `pixels` to `out` as CopyScreenRect gives them back: width x height
// pixels of 32 bits, rows top-down with no gap between them.
inline void SetRowImage(ScreenImage& out, int32_t width, int32_t height,
                        ImagePixels pixels) {
  out.width = width;
  out.height = height;
  out.bytesPerPixel = 4;
  out.stride = static_cast<uint32_t>(width) * 4u;
  out.pixels = std::move(pixels);
}

class Platform {
 public:
  virtual ~Platform() = default;

  // GetSystemMetrics(SM_CXSCREEN) and (SM_CYSCREEN).
  virtual int32_t ScreenWidth() = 0;
  virtual int32_t ScreenHeight() = 0;

  // Copies the display rectangle with top-left (left, top) and the given size
  // (both >= 1, width * height * 4 already known to fit in memory) into a new
  // buffer of 32-bit top-down pixels, with the given raster operation. Only
  // the part of the rectangle that lies on the display is copied from it; the
  // rest of the buffer reads black (0). Returns false, leaving `out` empty,
  // when any step of the copy fails.
  virtual bool CopyDisplayRect(int32_t left, int32_t top, int32_t width,
                               int32_t height, uint32_t rasterOperation,
                               PixelBuffer& out) = 0;

  // The display: the rectangle (in the primary screen's coordinates) outside
  // which CopyDisplayRect reads black. The primary screen unless the
  // platform knows more (Windows: the virtual screen, every monitor).
  virtual void DisplayBounds(int32_t& left, int32_t& top, int32_t& width,
                             int32_t& height) {
    left = 0;
    top = 0;
    width = ScreenWidth();
    height = ScreenHeight();
  }

  // Copies a rectangle of the primary screen into `out`. The rectangle
  // (width, height >= 1) lies wholly on the primary screen,
  // [0, ScreenWidth()) x [0, ScreenHeight()): callers clamp it. `out` receives
  // width, height, bytesPerPixel = 4, stride = width * 4 and the pixels as
  // 32-bit top-down rows (byte 0 blue, 1 green, 2 red), whatever the depth of
  // the screen. Returns false, with `out.pixels` empty, on failure.
  virtual bool CopyScreenRect(int32_t left, int32_t top, int32_t width,
                              int32_t height, uint32_t rasterOperation,
                              ScreenImage& out) = 0;

  // GetTickCount: milliseconds, wrapping at 32 bits.
  virtual uint32_t TickCount() = 0;
  // Sleep: waits at least `milliseconds`; never spins.
  virtual void Sleep(uint32_t milliseconds) = 0;
};

}  // namespace vesk
