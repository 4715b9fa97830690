// The live X11 screen behind the platform seam, through XCB. Built only into
// the native command-line host (files named x11_*.cpp); this header names no
// X type, so its users include nothing of X.
//
// The screen is the RandR primary monitor when the server names one, else the
// whole root window. Screen coordinates have their origin at the primary
// monitor's top-left corner, so the other monitors read where they lie beside
// it (a monitor on its left at negative x); whatever lies off the root window
// reads black. Images are read with MIT-SHM into shared segments (at most
// two, kept and reused while the size fits; a large copy in the server's
// blue-green-red layout borrows its segment instead of being copied out), or
// with plain GetImage where shared memory is not offered (a remote display, a
// server without the extension).
//
// The server cannot hold the caller: connecting, and each request that
// waits for the server, end after a timeout; a display that did not answer
// in time is lost from then on, as one whose connection broke.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "capture/platform.h"

namespace vesk {

class X11Platform : public Platform {
 public:
  // The timeout of a connection and of each wait for the server, unless
  // the caller gives another.
  static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

  // Connects to the display `name` (":1", "host:0.0"; empty: $DISPLAY).
  // Returns null and sets `error` when the display cannot be opened, does
  // not answer within `timeout` (`timedOut` then true, `error` NoAnswer's
  // text) or its root visual cannot be read (not TrueColor, or an unknown
  // pixel layout).
  static std::unique_ptr<X11Platform> Open(const std::string& name,
                                           std::chrono::milliseconds timeout,
                                           std::string& error, bool& timedOut);
  // "display ':1' did not answer within 5 s".
  static std::string NoAnswer(const std::string& display, std::chrono::milliseconds timeout);
  ~X11Platform() override;

  int32_t ScreenWidth() override;
  int32_t ScreenHeight() override;
  // The root window, in screen coordinates: the display copies read it
  // whole, the monitors beside the primary included.
  void DisplayBounds(int32_t& left, int32_t& top, int32_t& width,
                     int32_t& height) override;
  bool CopyDisplayRect(int32_t left, int32_t top, int32_t width, int32_t height,
                       uint32_t rasterOperation, PixelImage& out) override;
  bool CopyScreenRect(int32_t left, int32_t top, int32_t width, int32_t height,
                      uint32_t rasterOperation, PixelImage& out) override;
  uint32_t TickCount() override { return Tick(); }
  void Sleep(uint32_t milliseconds) override { Pause(milliseconds); }

  // The clock, which needs no display: milliseconds of the monotonic clock,
  // wrapping at 32 bits, and a wait of at least that long that never spins.
  static uint32_t Tick();
  static void Pause(uint32_t milliseconds);

  // True once the connection to the X server is broken; every copy fails
  // from then on.
  bool Lost() const;
  // True when it broke because the server did not answer in time.
  bool TimedOut() const;
  std::chrono::milliseconds Timeout() const;
  // The display's name as connected to (":1").
  const std::string& DisplayName() const;
  // Which part of the root is the screen, its depth and how images are read,
  // in one line.
  std::string Describe();

 private:
  struct State;
  explicit X11Platform(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

}  // namespace vesk
