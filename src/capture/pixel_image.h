// The one pixel record of the captures: a rectangle of the screen as 32-bit
// words (byte 0 blue, 1 green, 2 red, 3 unused), rows top-down with nothing
// between them, and the screen position of its first pixel. Every copy the
// platform makes is in this layout; the searches read nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace vesk {

// How captured pixels go when their record lets them go. By default the
// record owns them (a new[] buffer: `pixels = std::move(buffer)` with a
// std::unique_ptr<uint32_t[]>). A platform may instead lend memory of its
// own that already holds the pixels in this layout: `lender` keeps that
// memory for the platform until the record drops the pixels, and letting it
// go hands the memory back (nothing is deleted).
class PixelsRelease {
 public:
  PixelsRelease() = default;
  // Implicit, so that an owned buffer moves in as it is.
  PixelsRelease(std::default_delete<uint32_t[]>) {}
  explicit PixelsRelease(std::shared_ptr<void> lender) : lender_(std::move(lender)) {}
  void operator()(uint32_t* pixels) {
    if (lender_) {
      lender_.reset();
    } else {
      delete[] pixels;
    }
  }
  bool lent() const { return static_cast<bool>(lender_); }

 private:
  std::shared_ptr<void> lender_;
};
using PixelWords = std::unique_ptr<uint32_t[], PixelsRelease>;

struct PixelImage {
  int32_t originX = 0;  // screen position of the first pixel
  int32_t originY = 0;
  int32_t width = 0;
  int32_t height = 0;
  PixelWords pixels;  // width * height words; null when nothing was copied

  // The record as a copy hands it back: width x height words, owned or lent.
  void Hold(int32_t w, int32_t h, PixelWords words) {
    width = w;
    height = h;
    pixels = std::move(words);
  }
  // Pixels (width * height of them) are held.
  bool holds() const { return pixels != nullptr; }
  // width * height, in 64 bits in every build.
  uint64_t count() const {
    return width > 0 && height > 0 ? static_cast<uint64_t>(width) * static_cast<uint64_t>(height)
                                   : 0;
  }
  // Row r (0 .. height - 1) of the record.
  const uint32_t* Row(int64_t r) const {
    return pixels.get() + static_cast<size_t>(r) * static_cast<size_t>(width);
  }
  uint32_t* Row(int64_t r) { return pixels.get() + static_cast<size_t>(r) * static_cast<size_t>(width); }
};

}  // namespace vesk
