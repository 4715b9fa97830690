// Fakes of the platform seam for the unit tests: a screen made of frames, a
// clock that moves only when slept on (or by a set cost per capture), and
// switches that make a capture fail.
#pragma once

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

  bool CopyDisplayRect(int32_t left, int32_t top, int32_t width, int32_t height,
                       uint32_t rasterOperation, PixelBuffer& out) override {
    ++displayCopies;
    displayRects.push_back({left, top, width, height});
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
  std::vector<Rect> screenRects;   // every screen copy asked for, in order
  std::vector<Rect> displayRects;  // every display copy asked for, in order
  std::vector<uint32_t> sleeps;

 private:
  ImageScreen& current() { return frames_[frameIndex_]; }
  std::vector<ImageScreen> frames_;
  size_t frameIndex_ = 0;
};

}  // namespace vesk::test
