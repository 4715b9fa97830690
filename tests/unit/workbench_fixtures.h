// Screens built for the workbench tests and benchmarks: a row of buttons that
// differ only in their labels (two of them in one pixel, one a copy of
// another), and the same screen after a trip through JPEG.
#pragma once

#include <cstdint>
#include <vector>

#include "capture/image_screen.h"

namespace vesk::test {

inline uint32_t Word(uint8_t blue, uint8_t green, uint8_t red) {
  return static_cast<uint32_t>(blue) | (static_cast<uint32_t>(green) << 8) |
         (static_cast<uint32_t>(red) << 16);
}

constexpr uint32_t kBackground = 0x00F0F0F0u;
constexpr uint32_t kButton = 0x00DC8C3Cu;  // pixel word: blue 3C, green 8C, red DC
constexpr uint32_t kLabel = 0x00202020u;
constexpr int32_t kButtonW = 48, kButtonH = 18;

// The top-left corner of button i.
inline int32_t ButtonX(int i) { return 20 + 60 * i; }
inline int32_t ButtonY() { return 40; }

struct Screen {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  void Put(int32_t x, int32_t y, uint32_t word) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = word;
  }
  void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t word) {
    for (int32_t j = y; j < y + h; ++j)
      for (int32_t i = x; i < x + w; ++i) Put(i, j, word);
  }
  ImageScreen Image() const { return ImageScreen(width, height, pixels); }
};

// Buttons 0 to 3 in one row: 0 and 3 alike ("L"), 1 the "L" with one more
// pixel, 2 a "T". A title bar and a status line above and below.
inline Screen ButtonsScreen(int32_t width = 320, int32_t height = 120) {
  Screen s;
  s.width = width;
  s.height = height;
  s.pixels.assign(static_cast<size_t>(width) * height, kBackground);
  s.Fill(0, 0, width, 12, Word(0x80, 0x40, 0x20));
  s.Fill(0, height - 10, width, 10, Word(0xC0, 0xC0, 0xC0));
  for (int i = 0; i < 4; ++i) {
    const int32_t x = ButtonX(i), y = ButtonY();
    s.Fill(x, y, kButtonW, kButtonH, kButton);
    s.Fill(x, y + kButtonH, kButtonW, 1, Word(0x60, 0x60, 0x60));  // shadow
    if (i == 2) {
      s.Fill(x + 20, y + 5, 7, 1, kLabel);
      s.Fill(x + 23, y + 5, 1, 8, kLabel);
    } else {
      s.Fill(x + 20, y + 5, 1, 8, kLabel);
      s.Fill(x + 20, y + 12, 6, 1, kLabel);
      if (i == 1) s.Put(x + 25, y + 11, kLabel);
    }
  }
  return s;
}

}  // namespace vesk::test
