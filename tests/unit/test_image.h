// The one image builder of the unit tests: a width x height grid of pixel
// words, painted point by point or rectangle by rectangle, then handed over
// as what a test needs: the screen of a platform (ImageScreen), or a pixel
// record (PixelImage) whose fourth bytes hold a filler or noise, so that a
// search that read them would go wrong.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "capture/image_screen.h"
#include "capture/pixel_image.h"

namespace vesk::test {

// The pixel word of a color: byte 0 blue, 1 green, 2 red.
constexpr uint32_t Bgr(uint8_t blue, uint8_t green, uint8_t red) {
  return static_cast<uint32_t>(blue) | (static_cast<uint32_t>(green) << 8) |
         (static_cast<uint32_t>(red) << 16);
}

// Paints the w x h rectangle at (x, y) of a width x height grid of pixel
// words, rows top-down; the part off the grid is left out.
inline void FillWords(std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                      int32_t x, int32_t y, int32_t w, int32_t h, uint32_t word) {
  for (int32_t j = y < 0 ? 0 : y; j < y + h && j < height; ++j)
    for (int32_t i = x < 0 ? 0 : x; i < x + w && i < width; ++i)
      pixels[static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i)] = word;
}

struct TestImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // pixel words, rows top-down

  TestImage(int32_t w, int32_t h, uint32_t fill = 0)
      : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}

  uint32_t At(int32_t x, int32_t y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  void Set(int32_t x, int32_t y, uint32_t word) { Fill(x, y, 1, 1, word); }
  void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t word) {
    FillWords(pixels, width, height, x, y, w, h, word);
  }

  // The image as the screen of an image-file platform.
  ImageScreen Screen() const { return ImageScreen(width, height, pixels); }

  // The image as a pixel record with origin (0, 0). The fourth byte of
  // every pixel holds 0xEE, or noise drawn from `noise` (one draw a byte of
  // the image, in memory order, before the colors go in).
  PixelImage Image(std::mt19937* noise = nullptr) const {
    PixelImage image;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    image.Hold(width, height, PixelWords(new uint32_t[count > 0 ? count : 1]));
    uint8_t* bytes = reinterpret_cast<uint8_t*>(image.pixels.get());
    if (noise != nullptr) {
      for (size_t i = 0; i < count * 4; ++i) bytes[i] = static_cast<uint8_t>((*noise)());
    } else {
      std::memset(bytes, 0xEE, count * 4);
    }
    for (size_t i = 0; i < count; ++i) {
      image.pixels[i] = (image.pixels[i] & 0xFF000000u) | (pixels[i] & 0x00FFFFFFu);
    }
    return image;
  }
};

}  // namespace vesk::test
