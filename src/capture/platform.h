// The platform seam: everything the plug-in needs from the machine it runs on.
// The core never includes a platform header; the DLL implements this with GDI
// and kernel32, the command-line host with an image file, the unit tests with
// fakes (tests/unit/fake_platform.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "capture/pixel_image.h"

namespace vesk {

// Raster operations of the block copies.
constexpr uint32_t kSrcCopy = 0x00CC0020u;
constexpr uint32_t kCaptureBlt = 0x40000000u;
constexpr uint32_t kSrcCopyCaptureBlt = kSrcCopy | kCaptureBlt;  // 0x40CC0020

// What a search keeps with a platform object from one call to the next.
enum class KeptSlot {
  kBlockLabelling,  // the block labelling's working memory (blocks/block_label.h)
  kCount
};

class Platform {
 public:
  Platform() = default;
  // A copy keeps nothing of what the original keeps (see Kept).
  Platform(const Platform&) noexcept {}
  Platform& operator=(const Platform&) noexcept { return *this; }
  virtual ~Platform() = default;

  // What the search of `slot` keeps with this object between calls (large
  // working arrays, whose fresh pages would cost their first touch in every
  // call): made by `make` (null when it cannot be had) at the first call
  // that asks, released with the object. Safe to call from several threads;
  // what is kept says itself how calls share it.
  std::shared_ptr<void> Kept(KeptSlot slot, std::shared_ptr<void> (*make)()) {
    std::lock_guard<std::mutex> lock(keptLock_);
    std::shared_ptr<void>& kept = kept_[static_cast<size_t>(slot)];
    if (!kept) kept = make();
    return kept;
  }

  // GetSystemMetrics(SM_CXSCREEN) and (SM_CYSCREEN).
  virtual int32_t ScreenWidth() = 0;
  virtual int32_t ScreenHeight() = 0;

  // The display: the rectangle (in the primary screen's coordinates) outside
  // which CopyDisplayRect reads black. Every platform says where its own is
  // (Windows: the virtual screen, every monitor; X11: the root window; a
  // screen file: the file).
  virtual void DisplayBounds(int32_t& left, int32_t& top, int32_t& width,
                             int32_t& height) = 0;

  // Copies the display rectangle with top-left (left, top) and the given size
  // (both >= 1, width * height * 4 already known to fit in memory) into `out`
  // as width x height pixels (PixelImage::Hold), with the given raster
  // operation. Only the part of the rectangle that lies on the display is
  // copied from it; the rest reads black (0). Returns false, leaving
  // `out.pixels` empty, when any step of the copy fails.
  virtual bool CopyDisplayRect(int32_t left, int32_t top, int32_t width,
                               int32_t height, uint32_t rasterOperation,
                               PixelImage& out) = 0;

  // Copies a rectangle of the primary screen into `out`. The rectangle
  // (width, height >= 1) lies wholly on the primary screen,
  // [0, ScreenWidth()) x [0, ScreenHeight()): callers clamp it. `out`
  // receives width x height pixels (PixelImage::Hold) whatever the depth of
  // the screen. Returns false, with `out.pixels` empty, on failure.
  virtual bool CopyScreenRect(int32_t left, int32_t top, int32_t width,
                              int32_t height, uint32_t rasterOperation,
                              PixelImage& out) = 0;

  // GetTickCount: milliseconds, wrapping at 32 bits.
  virtual uint32_t TickCount() = 0;
  // Sleep: waits at least `milliseconds`; never spins.
  virtual void Sleep(uint32_t milliseconds) = 0;

 private:
  std::mutex keptLock_;
  std::shared_ptr<void> kept_[static_cast<size_t>(KeptSlot::kCount)];
};

}  // namespace vesk
