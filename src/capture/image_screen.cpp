#include "capture/image_screen.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

namespace vesk {

// The buffers of the copies that are not lent in place: one for a record
// and one more for a second record held at the same time (the two images
// of IsDisplayDead, a call and the workbench's second look at it). A buffer
// is free when no record holds it; it grows to the largest copy made in it.
class ImageScreen::KeptBuffers {
 public:
  // A free buffer of at least `count` words, or null when every kept one is
  // lent (or the memory cannot be had).
  std::shared_ptr<void> Take(size_t count, uint32_t*& words) {
    for (std::shared_ptr<Words>& slot : slots_) {
      if (Free(slot) && slot->capacity >= count) {
        words = slot->data.get();
        return slot;
      }
    }
    for (std::shared_ptr<Words>& slot : slots_) {
      if (slot && !Free(slot)) continue;
      slot.reset();  // the smaller one goes before the larger one is made
      auto grown = std::make_shared<Words>();
      grown->data.reset(new (std::nothrow) uint32_t[count]);
      if (!grown->data) return nullptr;
      grown->capacity = count;
      slot = std::move(grown);
      words = slot->data.get();
      return slot;
    }
    return nullptr;
  }

 private:
  struct Words {
    std::unique_ptr<uint32_t[]> data;
    size_t capacity = 0;
  };
  static bool Free(const std::shared_ptr<Words>& slot) { return slot && slot.use_count() == 1; }

  std::shared_ptr<Words> slots_[2];
};

ImageScreen::ImageScreen(int32_t width, int32_t height,
                         std::vector<uint32_t> pixels)
    : width_(width),
      height_(height),
      pixels_(std::make_shared<std::vector<uint32_t>>(std::move(pixels))),
      kept_(std::make_unique<KeptBuffers>()) {}

ImageScreen::ImageScreen(const ImageScreen& other)
    : Platform(other),
      width_(other.width_),
      height_(other.height_),
      pixels_(other.pixels_),
      kept_(std::make_unique<KeptBuffers>()) {}

ImageScreen& ImageScreen::operator=(const ImageScreen& other) {
  if (this != &other) {
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = other.pixels_;
    kept_ = std::make_unique<KeptBuffers>();
  }
  return *this;
}

ImageScreen::ImageScreen(ImageScreen&& other) noexcept = default;
ImageScreen& ImageScreen::operator=(ImageScreen&& other) noexcept = default;
ImageScreen::~ImageScreen() = default;

std::vector<uint32_t>& ImageScreen::pixels() {
  // Records (or copies of the screen) that share the pixels keep them as
  // they are.
  if (pixels_.use_count() > 1) pixels_ = std::make_shared<std::vector<uint32_t>>(*pixels_);
  return *pixels_;
}

uint32_t ImageScreen::Pixel(int64_t x, int64_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return (*pixels_)[static_cast<size_t>(y) * static_cast<size_t>(width_) +
                    static_cast<size_t>(x)];
}

void ImageScreen::DisplayBounds(int32_t& left, int32_t& top, int32_t& width,
                                int32_t& height) {
  left = 0;
  top = 0;
  width = width_;
  height = height_;
}

bool ImageScreen::Lend(int32_t left, int32_t top, int32_t width, int32_t height,
                       PixelImage& out) const {
  if (width != width_ && height != 1) return false;
  uint32_t* at = pixels_->data() + static_cast<size_t>(top) * static_cast<size_t>(width_) +
                 static_cast<size_t>(left);
  out.Hold(width, height, PixelWords(at, PixelsRelease(std::shared_ptr<void>(pixels_))));
  return true;
}

bool ImageScreen::Buffer(int32_t width, int32_t height, PixelImage& out) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  uint32_t* words = nullptr;
  if (std::shared_ptr<void> kept = kept_ ? kept_->Take(count, words) : nullptr) {
    out.Hold(width, height, PixelWords(words, PixelsRelease(std::move(kept))));
    return true;
  }
  std::unique_ptr<uint32_t[]> fresh(new (std::nothrow) uint32_t[count]);
  if (!fresh) return false;
  out.Hold(width, height, std::move(fresh));
  return true;
}

bool ImageScreen::CopyDisplayRect(int32_t left, int32_t top, int32_t width,
                                  int32_t height, uint32_t rasterOperation,
                                  PixelImage& out) {
  (void)rasterOperation;  // an image has no layered windows
  out = PixelImage();
  if (width <= 0 || height <= 0) return false;
  const int64_t right = static_cast<int64_t>(left) + width;
  const int64_t bottom = static_cast<int64_t>(top) + height;
  if (left >= 0 && top >= 0 && right <= width_ && bottom <= height_ &&
      Lend(left, top, width, height, out)) {
    return true;
  }
  if (!Buffer(width, height, out)) return false;
  // The columns of the rectangle on the image, copied row by row; the rest
  // is black.
  const int64_t x0 = std::clamp<int64_t>(left, 0, width_);
  const int64_t x1 = std::clamp<int64_t>(right, x0, width_);
  const size_t before = static_cast<size_t>(x0 - left);
  const size_t on = static_cast<size_t>(x1 - x0);
  for (int32_t row = 0; row < height; ++row) {
    uint32_t* dst = out.Row(row);
    const int64_t y = static_cast<int64_t>(top) + row;
    if (y < 0 || y >= height_ || on == 0) {
      std::fill(dst, dst + width, 0u);
      continue;
    }
    std::fill(dst, dst + before, 0u);
    std::memcpy(dst + before,
                pixels_->data() + static_cast<size_t>(y) * static_cast<size_t>(width_) +
                    static_cast<size_t>(x0),
                on * 4);
    std::fill(dst + before + on, dst + width, 0u);
  }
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
  if (Lend(left, top, width, height, out)) return true;
  if (!Buffer(width, height, out)) return false;
  for (int32_t row = 0; row < height; ++row) {
    std::memcpy(out.Row(row),
                pixels_->data() + static_cast<size_t>(top + row) * static_cast<size_t>(width_) +
                    static_cast<size_t>(left),
                static_cast<size_t>(width) * 4);
  }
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
