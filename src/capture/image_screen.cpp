#include "capture/image_screen.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

namespace vesk {

ImageScreen::ImageScreen(int32_t width, int32_t height,
                         std::vector<uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

uint32_t ImageScreen::Pixel(int64_t x, int64_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) +
                 static_cast<size_t>(x)];
}

void ImageScreen::DisplayBounds(int32_t& left, int32_t& top, int32_t& width,
                                int32_t& height) {
  left = 0;
  top = 0;
  width = width_;
  height = height_;
}

bool ImageScreen::CopyDisplayRect(int32_t left, int32_t top, int32_t width,
                                  int32_t height, uint32_t rasterOperation,
                                  PixelImage& out) {
  (void)rasterOperation;  // an image has no layered windows
  out = PixelImage();
  if (width <= 0 || height <= 0) return false;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::unique_ptr<uint32_t[]> buffer(new (std::nothrow) uint32_t[count]());
  if (!buffer) return false;
  // The columns of the rectangle on the image, copied row by row; the rest
  // stays black.
  const int64_t x0 = std::max<int64_t>(left, 0);
  const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(left) + width, width_);
  for (int32_t row = 0; row < height && x0 < x1; ++row) {
    const int64_t y = static_cast<int64_t>(top) + row;
    if (y < 0 || y >= height_) continue;
    std::memcpy(buffer.get() + static_cast<size_t>(row) * static_cast<size_t>(width) +
                    static_cast<size_t>(x0 - left),
                pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) +
                    static_cast<size_t>(x0),
                static_cast<size_t>(x1 - x0) * 4);
  }
  out.Hold(width, height, std::move(buffer));
  return true;
}

bool ImageScreen::CopyScreenRect(int32_t left, int32_t top, int32_t width,
                                 int32_t height, uint32_t rasterOperation,
                                 PixelImage& out) {
  (void)rasterOperation;
  out = PixelImage();
  // The rectangle must lie on the image: a caller that does not clamp gets a
  // failed copy, not pixels of its own invention.
  if (width < 1 || height < 1 || left < 0 || top < 0 ||
      static_cast<int64_t>(left) + width > width_ ||
      static_cast<int64_t>(top) + height > height_) {
    return false;
  }
  const size_t rowPixels = static_cast<size_t>(width);
  std::unique_ptr<uint32_t[]> buffer(
      new (std::nothrow) uint32_t[rowPixels * static_cast<size_t>(height)]);
  if (!buffer) return false;
  for (int32_t row = 0; row < height; ++row) {
    const uint32_t* from = pixels_.data() +
                           static_cast<size_t>(top + row) * static_cast<size_t>(width_) +
                           static_cast<size_t>(left);
    std::memcpy(buffer.get() + static_cast<size_t>(row) * rowPixels, from, rowPixels * 4);
  }
  out.Hold(width, height, std::move(buffer));
  return true;
}

uint32_t ImageScreen::TickCount() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ImageScreen::Sleep(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace vesk
