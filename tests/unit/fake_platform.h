// Fakes of the platform seam for the unit tests: a screen made of frames, a
// clock that moves only when slept on (or by a set cost per capture), and
// switches that make a capture fail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture/image_screen.h"
#include "capture/platform.h"

namespace vesk::test {

// A width x height screen filled with one color (0x00RRGGBB as a word whose
// byte 0 is blue: pass colors as Bgr(b, g, r)).
inline uint32_t Bgr(uint8_t blue, uint8_t green, uint8_t red) {
  return static_cast<uint32_t>(blue) | (static_cast<uint32_t>(green) << 8) |
         (static_cast<uint32_t>(red) << 16);
}

class FakePlatform : public Platform {
 public:
  FakePlatform(int32_t width, int32_t height, uint32_t fill = 0)
      : frames_{ImageScreen(width, height,
                            std::vector<uint32_t>(static_cast<size_t>(width) *
                                                      static_cast<size_t>(height),
                                                  fill))} {}

  // The frame that the next captures read; CopyScreenRect moves to the next
  // frame after each capture when more than one is queued.
  ImageScreen& frame(size_t i = 0) { return frames_[i]; }
  void AddFrame(const ImageScreen& f) { frames_.push_back(f); }
  void SetPixel(int32_t x, int32_t y, uint32_t bgr, size_t f = 0) {
    frames_[f].pixels()[static_cast<size_t>(y) *
                            static_cast<size_t>(frames_[f].ScreenWidth()) +
                        static_cast<size_t>(x)] = bgr;
  }
  void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t bgr,
                size_t f = 0) {
    for (int32_t j = y; j < y + h; ++j)
      for (int32_t i = x; i < x + w; ++i) SetPixel(i, j, bgr, f);
  }

  int32_t ScreenWidth() override { return current().ScreenWidth(); }
  int32_t ScreenHeight() override { return current().ScreenHeight(); }

  bool CopyDisplayRect(int32_t left, int32_t top, int32_t width, int32_t height,
                       uint32_t rasterOperation, PixelBuffer& out) override {
    ++displayCopies;
    lastRasterOperation = rasterOperation;
    if (failDisplayCopy) return false;
    return current().CopyDisplayRect(left, top, width, height, rasterOperation, out);
  }

  bool CopyScreenRect(int32_t left, int32_t top, int32_t width, int32_t height,
                      uint32_t rasterOperation, ScreenImage& out) override {
    lastRasterOperation = rasterOperation;
    screenRects.push_back({left, top, width, height});
    const int n = screenCopies++;
    now += captureCostMs;
    if (failScreenCopyFrom >= 0 && n >= failScreenCopyFrom) return false;
    // The image screen refuses a rectangle that does not lie on it.
    const bool ok = current().CopyScreenRect(left, top, width, height,
                                             rasterOperation, out);
    if (frameIndex_ + 1 < frames_.size()) ++frameIndex_;
    return ok;
  }

  uint32_t TickCount() override {
    ++tickReads;
    return now;
  }
  void Sleep(uint32_t milliseconds) override {
    sleeps.push_back(milliseconds);
    now += milliseconds;
  }

  // Observations and switches.
  uint32_t now = 0;
  uint32_t captureCostMs = 0;
  int displayCopies = 0;
  int screenCopies = 0;
  int tickReads = 0;
  uint32_t lastRasterOperation = 0;
  bool failDisplayCopy = false;
  int failScreenCopyFrom = -1;  // the index of the first CopyScreenRect that fails
  struct Rect {
    int32_t left, top, width, height;
  };
  std::vector<Rect> screenRects;  // every screen copy asked for, in order
  std::vector<uint32_t> sleeps;

 private:
  ImageScreen& current() { return frames_[frameIndex_]; }
  std::vector<ImageScreen> frames_;
  size_t frameIndex_ = 0;
};

}  // namespace vesk::test
