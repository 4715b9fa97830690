// The live Windows screen and kernel32 clock behind the platform seam.
// Built only for Windows (files named win32_*.cpp).
#pragma once

#include <memory>

#include "capture/platform.h"

namespace vesk {

class ScreenCopier;

// Keeps, for as long as it lives, the GDI objects its copies use (see
// ScreenCopier): one platform per plug-in object, released with it. Safe to
// call from several threads at once.
class Win32Platform : public Platform {
 public:
  Win32Platform();
  ~Win32Platform() override;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  int32_t ScreenWidth() override;
  int32_t ScreenHeight() override;
  void DisplayBounds(int32_t& left, int32_t& top, int32_t& width,
                     int32_t& height) override;
  bool CopyDisplayRect(int32_t left, int32_t top, int32_t width, int32_t height,
                       uint32_t rasterOperation, PixelImage& out) override;
  bool CopyScreenRect(int32_t left, int32_t top, int32_t width, int32_t height,
                      uint32_t rasterOperation, PixelImage& out) override;
  uint32_t TickCount() override;
  void Sleep(uint32_t milliseconds) override;

 private:
  std::unique_ptr<ScreenCopier> copier_;
};

}  // namespace vesk
