// Fakes of the platform seam for the unit tests: a screen made of frames, a
// display that may be larger than the screen (monitors beside it), a clock
// that moves only when slept on (or by a set cost per capture), and switches
// that make a capture fail.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/image_screen.h"
#include "capture/platform.h"
#include "test_image.h"

namespace vesk::test {

class FakePlatform : public Platform {
 public:
  // A width x height screen of one pixel word (Bgr(b, g, r)), or the image.
  FakePlatform(int32_t width, int32_t height, uint32_t fill = 0)
      : FakePlatform(TestImage(width, height, fill)) {}
  explicit FakePlatform(const TestImage& image) : frames_{image.Screen()} {}

  // A display larger than the screen, as with monitors beside the primary
  // one: the screen is the screenWidth x screenHeight part of `display` at
  // (screenX, screenY), and the display copies read all of `display` (black
  // beyond it), placed in the screen's coordinates.
  static FakePlatform WithDisplay(const TestImage& display, int32_t screenX, int32_t screenY,
                                  int32_t screenWidth, int32_t screenHeight) {
    TestImage screen(screenWidth, screenHeight);
    for (int32_t y = 0; y < screenHeight; ++y)
      for (int32_t x = 0; x < screenWidth; ++x) screen.Set(x, y, display.At(screenX + x, screenY + y));
    FakePlatform platform(screen);
    platform.display_.push_back(display.Screen());
    platform.displayX_ = screenX;
    platform.displayY_ = screenY;
    return platform;
  }

  // The frame that the next captures read; CopyScreenRect moves to the next
  // frame after each capture when more than one is queued.
  ImageScreen& frame(size_t i = 0) { return frames_[i]; }
  void AddFrame(const ImageScreen& f) { frames_.push_back(f); }
  void SetPixel(int32_t x, int32_t y, uint32_t bgr, size_t f = 0) {
    FillRect(x, y, 1, 1, bgr, f);
  }
  void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t bgr,
                size_t f = 0) {
    FillWords(frames_[f].pixels(), frames_[f].ScreenWidth(), frames_[f].ScreenHeight(),
              x, y, w, h, bgr);
  }

  int32_t ScreenWidth() override { return current().ScreenWidth(); }
  int32_t ScreenHeight() override { return current().ScreenHeight(); }

  void DisplayBounds(int32_t& left, int32_t& top, int32_t& width,
                     int32_t& height) override {
    ++displayBoundsReads;
    if (display_.empty()) {
      current().DisplayBounds(left, top, width, height);
      return;
    }
    left = -displayX_;
    top = -displayY_;
    width = display_[0].ScreenWidth();
    height = display_[0].ScreenHeight();
  }

  bool CopyDisplayRect(int32_t left, int32_t top, int32_t width, int32_t height,
                       uint32_t rasterOperation, PixelImage& out) override {
    ++displayCopies;
    displayRects.push_back({left, top, width, height});
    lastRasterOperation = rasterOperation;
    if (failDisplayCopy) return false;
    if (display_.empty()) {
      return current().CopyDisplayRect(left, top, width, height, rasterOperation, out);
    }
    // The screen lies at (displayX_, displayY_) >= 0 of the display: a shift
    // past 32 bits lands far beyond the display either way.
    const auto shifted = [](int32_t v, int32_t by) {
      return static_cast<int32_t>(std::min<int64_t>(int64_t{v} + by, INT32_MAX));
    };
    return display_[0].CopyDisplayRect(shifted(left, displayX_), shifted(top, displayY_), width,
                                       height, rasterOperation, out);
  }

  bool CopyScreenRect(int32_t left, int32_t top, int32_t width, int32_t height,
                      uint32_t rasterOperation, PixelImage& out) override {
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
  int displayBoundsReads = 0;
  int screenCopies = 0;
  int tickReads = 0;
  uint32_t lastRasterOperation = 0;
  bool failDisplayCopy = false;
  int failScreenCopyFrom = -1;  // the index of the first CopyScreenRect that fails
  struct Rect {
    int32_t left, top, width, height;
  };
  std::vector<Rect> screenRects;   // every screen copy asked for, in order
  std::vector<Rect> displayRects;  // every display copy asked for, in order
  std::vector<uint32_t> sleeps;

 private:
  ImageScreen& current() { return frames_[frameIndex_]; }
  std::vector<ImageScreen> frames_;
  size_t frameIndex_ = 0;
  std::vector<ImageScreen> display_;  // none: the display is the screen
  int32_t displayX_ = 0, displayY_ = 0;
};

}  // namespace vesk::test
