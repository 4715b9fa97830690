// The screen of vesk-color when no --screen file is given: the X11 display
// named by --display or by DISPLAY, opened at the first call that reads the
// screen. Native build only (the Windows build reads its own live screen).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "capture/platform.h"
#include "cli_host.h"

namespace vesk {
class X11Platform;
}

namespace vesk::cli {

class LiveScreen : public Platform, public ScreenGate {
 public:
  // `displayName` empty: the display of DISPLAY. The display has `timeout`
  // to answer the connection and each request.
  LiveScreen(std::string displayName, std::chrono::milliseconds timeout);

  // --display-timeout's text: seconds above 0 (at most three decimals), as
  // milliseconds. False, with the reason, for anything else.
  static bool ParseTimeout(const std::string& text, std::chrono::milliseconds& timeout,
                           std::string& error);
  ~LiveScreen() override;

  bool Ready(std::string& problem) override;
  bool Lost(std::string& problem) override;

  // Until the display is open (or when it cannot be), the screen has no
  // pixels: its size is 0 and every copy fails.
  int32_t ScreenWidth() override;
  int32_t ScreenHeight() override;
  // The display's root window, where it lies beside the screen (none until
  // the display is open).
  void DisplayBounds(int32_t& left, int32_t& top, int32_t& width,
                     int32_t& height) override;
  bool CopyDisplayRect(int32_t left, int32_t top, int32_t width, int32_t height,
                       uint32_t rasterOperation, PixelImage& out) override;
  bool CopyScreenRect(int32_t left, int32_t top, int32_t width, int32_t height,
                      uint32_t rasterOperation, PixelImage& out) override;
  uint32_t TickCount() override;
  void Sleep(uint32_t milliseconds) override;

 private:
  X11Platform* Open();

  std::string displayName_;
  std::chrono::milliseconds timeout_;
  bool tried_ = false;
  bool unanswered_ = false;  // the connection itself was not answered in time
  std::string problem_;
  std::unique_ptr<X11Platform> x11_;
};

}  // namespace vesk::cli
