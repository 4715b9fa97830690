// A screen made of an image file (BMP, PNG or JPEG), for the command-line host and
// the tests: its size is the screen size, its pixels the screen's, and what a
// display copy reads outside the image is black.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture/platform.h"

namespace vesk {

// Pixels held as 32-bit words, byte 0 blue, 1 green, 2 red, 3 zero.
class ImageScreen : public Platform {
 public:
  ImageScreen(int32_t width, int32_t height, std::vector<uint32_t> pixels);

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
  std::vector<uint32_t>& pixels() { return pixels_; }

 private:
  int32_t width_;
  int32_t height_;
  std::vector<uint32_t> pixels_;
};

}  // namespace vesk
