// The GDI side of the screen copies. A ScreenCopier belongs to one platform
// object and keeps what every copy needs between calls: the display as last
// read (its bounds and the primary screen's size), the "DISPLAY" device
// context, and canvases, 32-bit top-down DIB sections in memory contexts that
// the screen is copied onto in one block copy each and that the searches then
// read in place. Nothing is made per copy but when the kept objects cannot
// serve it.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vesk {

// The display as read at one moment: the virtual screen (every monitor), in
// the primary screen's coordinates, right and bottom exclusive; and the
// primary screen's size, as GetSystemMetrics gives it.
struct DisplayView {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t screenWidth = 0, screenHeight = 0;
};

// A 32-bit top-down DIB section selected into a memory context, at least as
// large as the copies made onto it: rows `width()` pixels apart at `bits()`.
// Used by one copy at a time (see ScreenCopier::Hold).
class Canvas {
 public:
  Canvas() = default;
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Makes the canvas hold at least width x height pixels; a smaller one gets
  // a new DIB section as large as the two sizes together. False, the canvas
  // unusable, when GDI gives none.
  bool Fit(int32_t width, int32_t height);

  HDC dc() const { return memory_; }
  uint32_t* bits() const { return bits_; }
  int32_t width() const { return width_; }

  // Blackens the top-left width x height block.
  void Clear(int32_t width, int32_t height);
  // Moves the top-left width x height block's rows together, so that they
  // follow each other with no gap, and answers their first pixel.
  uint32_t* Rows(int32_t width, int32_t height);

  // Set by the copy that holds the canvas, for as long as it holds it.
  std::atomic<bool> held{false};

 private:
  void Drop();

  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ replaced_ = nullptr;
  uint32_t* bits_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

class ScreenCopier {
 public:
  ScreenCopier();
  ~ScreenCopier();
  ScreenCopier(const ScreenCopier&) = delete;
  ScreenCopier& operator=(const ScreenCopier&) = delete;

  // The display as it is: checked at most every kCheckMs, and read afresh
  // when it has changed (see Check).
  DisplayView View();

  // A canvas of at least width x height for the caller alone: a kept one when
  // one is free (grown when it is smaller), else one made for this copy. The
  // canvas is the caller's until the answered holder is released; null when
  // no canvas can be had.
  std::shared_ptr<void> Hold(int32_t width, int32_t height, Canvas*& canvas);

  // Copies the screen rectangle at (left, top), width x height (both >= 1,
  // wholly on the display), onto `canvas` at (x, y), with the raster
  // operation; GDI converts any screen depth to the canvas's 32-bit pixels.
  // A refused copy is tried once more on the display read afresh (a kept
  // context may belong to a display that has changed since). Done (GdiFlush)
  // before it returns, so the canvas's pixels can be read.
  bool Copy(Canvas& canvas, int32_t x, int32_t y, int64_t left, int64_t top,
            int32_t width, int32_t height, uint32_t rasterOperation);

  // Under wine the primary screen's size costs about 0.25 ms a metric and
  // the display's bounds a new "DISPLAY" context, 0.8 ms, together more than
  // ten small copies; the screen's GetDC clip box, which follows the display,
  // costs about 0.06 ms. So the clip box is checked at most every kCheckMs
  // (a call after a pause checks it), everything is read afresh when it has
  // changed (or cannot be had), and the screen's size is read again at most
  // every kScreenSizeMs besides, for a change of the primary monitor that
  // leaves the display's outline as it was.
  static constexpr DWORD kCheckMs = 50;
  static constexpr DWORD kScreenSizeMs = 2000;

 private:
  void Check();                                // with lock_ held
  void ReadAll(const RECT* box, DWORD now);    // with lock_ held
  void ReadScreenSize(DWORD now);              // with lock_ held
  bool CopyLocked(Canvas& canvas, int32_t x, int32_t y, int64_t left,
                  int64_t top, int32_t width, int32_t height,
                  uint32_t rasterOperation);

  // Guards the reading of the display and the screen context: GDI lets one
  // thread at a time use a device context.
  SRWLOCK lock_ = SRWLOCK_INIT;
  HDC screen_ = nullptr;  // CreateDCA("DISPLAY"); null: GetDC at each copy
  DisplayView view_;
  RECT box_ = {};         // the GetDC clip box when the display was read
  bool boxed_ = false;
  DWORD checkedAt_ = 0;
  DWORD sizeReadAt_ = 0;
  bool read_ = false;

  // Kept canvases: two, for IsDisplayDead holds its first image while it
  // copies each poll's.
  std::shared_ptr<Canvas> kept_[2];
};

}  // namespace vesk
