// A screen made of an image file (BMP, PNG or JPEG), for the command-line host and
// the tests: its size is the screen size, its pixels the screen's, and what a
// display copy reads outside the image is black.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capture/platform.h"

namespace vesk {

// Pixels held as 32-bit words, byte 0 blue, 1 green, 2 red, 3 zero.
//
// The copies lend what they can: a rectangle of whole rows of the image (or
// a part of one row) lies in the image's memory as the searches read it, and
// is handed out in place, kept alive by the record that holds it. Any other
// rectangle (a part of the rows, or one that reaches past the image and so
// has a black border) is copied into one of a few buffers the screen keeps
// from call to call, each lent to one record at a time; only when every kept
// buffer is lent is a copy a fresh allocation.
//
// Copies of a screen share its pixels until one of them is changed through
// pixels(), which then makes its own; a record that holds lent pixels keeps
// the pixels of the moment of its copy.
class ImageScreen : public Platform {
 public:
  ImageScreen(int32_t width, int32_t height, std::vector<uint32_t> pixels);
  ImageScreen(const ImageScreen& other);
  ImageScreen& operator=(const ImageScreen& other);
  ImageScreen(ImageScreen&& other) noexcept;
  ImageScreen& operator=(ImageScreen&& other) noexcept;
  ~ImageScreen() override;

  // Loads an image file (ReadImageFile, capture/image_file.h); returns false
  // and sets `error` when it cannot.
  static bool Load(const std::string& path, ImageScreen*& screen,
                   std::string& error);

  int32_t ScreenWidth() override { return width_; }
  int32_t ScreenHeight() override { return height_; }
  // The image is the whole display.
  void DisplayBounds(int32_t& left, int32_t& top, int32_t& width,
                     int32_t& height) override;
  bool CopyDisplayRect(int32_t left, int32_t top, int32_t width, int32_t height,
                       uint32_t rasterOperation, PixelImage& out) override;
  bool CopyScreenRect(int32_t left, int32_t top, int32_t width, int32_t height,
                      uint32_t rasterOperation, PixelImage& out) override;
  uint32_t TickCount() override;
  void Sleep(uint32_t milliseconds) override;

  // The pixel at (x, y), black outside the image.
  uint32_t Pixel(int64_t x, int64_t y) const;
  // The pixels, to change them: change them only while no record holds a
  // copy made after this call.
  std::vector<uint32_t>& pixels();
  const std::vector<uint32_t>& pixels() const { return *pixels_; }

 private:
  class KeptBuffers;

  // The rectangle, which lies on the image, in place; false when its rows
  // are not one run of the image's memory.
  bool Lend(int32_t left, int32_t top, int32_t width, int32_t height, PixelImage& out) const;
  // Room for width x height words: a kept buffer, or a fresh one.
  bool Buffer(int32_t width, int32_t height, PixelImage& out);

  int32_t width_;
  int32_t height_;
  std::shared_ptr<std::vector<uint32_t>> pixels_;
  std::unique_ptr<KeptBuffers> kept_;
};

}  // namespace vesk
