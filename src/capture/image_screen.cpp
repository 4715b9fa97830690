#include "capture/image_screen.h"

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

bool ImageScreen::CopyDisplayRect(int32_t left, int32_t top, int32_t width,
                                  int32_t height, uint32_t rasterOperation,
                                  PixelBuffer& out) {
  (void)rasterOperation;  // an image has no layered windows
  out = PixelBuffer();
  if (width <= 0 || height <= 0) return false;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::unique_ptr<uint32_t[]> buffer(new (std::nothrow) uint32_t[count]);
  if (!buffer) return false;
  for (int32_t row = 0; row < height; ++row) {
    uint32_t* dst = buffer.get() + static_cast<size_t>(row) * static_cast<size_t>(width);
    const int64_t y = static_cast<int64_t>(top) + row;
    for (int32_t col = 0; col < width; ++col) {
      dst[col] = Pixel(static_cast<int64_t>(left) + col, y);
    }
  }
  out.pixels = std::move(buffer);
  out.pixelCount = static_cast<int32_t>(count);
  return true;
}

bool ImageScreen::CopyScreenRect(int32_t left, int32_t top, int32_t width,
                                 int32_t height, uint32_t rasterOperation,
                                 ScreenImage& out) {
  (void)rasterOperation;
  out = ScreenImage();
  // The rectangle must lie on the image: a caller that does not clamp gets a
  // failed copy, not pixels of its own invention.
  if (width < 1 || height < 1 || left < 0 || top < 0 ||
      static_cast<int64_t>(left) + width > width_ ||
      static_cast<int64_t>(top) + height > height_) {
    return false;
  }
  const size_t rowPixels = static_cast<size_t>(width);
  const size_t bytes = rowPixels * static_cast<size_t>(height) * 4;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bytes]);
  if (!buffer) return false;
  for (int32_t row = 0; row < height; ++row) {
    const uint32_t* from = pixels_.data() +
                           static_cast<size_t>(top + row) * static_cast<size_t>(width_) +
                           static_cast<size_t>(left);
    std::memcpy(buffer.get() + static_cast<size_t>(row) * rowPixels * 4, from,
                rowPixels * 4);
  }
  SetRowImage(out, width, height, std::move(buffer));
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
