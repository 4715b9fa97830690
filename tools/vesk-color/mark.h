// --mark OUT.png (or OUT.bmp): a copy of the screen with the call drawn on
// it. What is
// drawn, and in which colors (red, green, blue):
//   the rectangle searched   a yellow (255, 255, 0) line one pixel outside it
//   the answer point         a magenta (255, 0, 255) cross, arms 2 to 7 pixels
//                            from the point, the point and its neighbours left
//                            as they are; orange (255, 128, 0) when nothing was
//                            found and the cross shows the closest candidate
//   offset points            the point's own pixel green (0, 255, 0) when its
//                            group holds, red (255, 0, 0) when it fails
//   blocks                   a cyan (0, 255, 255) line one pixel outside each
//                            block's bounds, its number (1 = first in the
//                            answer) in cyan digits above it
//   matching pixels          tinted: each channel halfway to magenta
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "capture/platform.h"
#include "explain.h"

namespace vesk::workbench {

struct Rgb8 {
  uint8_t r = 0, g = 0, b = 0;
};

constexpr Rgb8 kRectangleColor{255, 255, 0};
constexpr Rgb8 kAnswerColor{255, 0, 255};
constexpr Rgb8 kClosestColor{255, 128, 0};
constexpr Rgb8 kPassedColor{0, 255, 0};
constexpr Rgb8 kFailedColor{255, 0, 0};
constexpr Rgb8 kBlockColor{0, 255, 255};

// An RGB picture of the screen; drawing outside it is clipped.
class Canvas {
 public:
  // A copy of the whole screen; false when it cannot be taken.
  bool FromScreen(Platform& platform);
  // A copy of the pixels of a record (which must hold them).
  void FromPixels(const PixelImage& image);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  Rgb8 At(int64_t x, int64_t y) const;

  void Put(int64_t x, int64_t y, Rgb8 color);
  void Tint(int64_t x, int64_t y);
  // A line one pixel outside the inclusive rectangle.
  void Frame(int64_t left, int64_t top, int64_t right, int64_t bottom, Rgb8 color);
  void Cross(int64_t x, int64_t y, Rgb8 color);
  // A number in 3 x 5 digits with its top-left at (x, y).
  void Number(int64_t x, int64_t y, int64_t value, Rgb8 color);

  // Writes the picture in the format of the path's extension (PNG or BMP)
  // through a temporary file beside it that takes its place when whole (a
  // symbolic link is written through); false with `error` set (naming it
  // `what`) when it cannot, every write and close checked, the file as it
  // was.
  bool WritePicture(const std::string& path, std::string& error,
                    const char* what = "mark picture") const;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> rgb_;
};

// Draws the call on `canvas`. False, with `error`, for a method that reads
// no screen.
bool DrawCall(Platform& platform, const CallView& call, Canvas& canvas, std::string& error);

// Takes the screen, draws the call and writes the picture to `path`. A path
// that RefusedOutput refuses is not written.
bool MarkCall(Platform& platform, const CallView& call, const std::string& path,
              const std::string& screenPath, std::string& error);

// A file the run reads (the language file, a picture search's picture),
// which no picture that the workbench writes may replace; `what` names it
// ("the language file").
void ProtectInput(const std::string& path, const std::string& what);

// Whether the workbench refuses to write a picture to `path`: its extension
// is neither .png nor .bmp (any letter case); something is there that is no
// regular file (a FIFO, a device, a folder) or a symbolic link that leads
// nowhere; or it is the screen file `screenPath` (may be empty) or a file of
// ProtectInput. Then `error` says why, naming the picture `what`.
bool RefusedOutput(const std::string& path, const std::string& screenPath,
                   const std::string& what, std::string& error);

// Takes the screen, lets `draw` draw on it and writes the picture to `path`,
// unless RefusedOutput refuses it.
bool WriteMark(Platform& platform, const std::string& path, const std::string& screenPath,
               const std::function<void(Canvas&)>& draw, std::string& error);

}  // namespace vesk::workbench
