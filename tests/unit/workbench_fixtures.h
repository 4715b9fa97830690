// Screens built for the workbench tests and benchmarks: a row of buttons that
// differ only in their labels (two of them in one pixel, one a copy of
// another), and the same screen after a trip through JPEG.
#pragma once

#include <cstdint>

#include "test_image.h"

namespace vesk::test {

constexpr uint32_t kBackground = 0x00F0F0F0u;
constexpr uint32_t kButton = 0x00DC8C3Cu;  // pixel word: blue 3C, green 8C, red DC
constexpr uint32_t kLabel = 0x00202020u;
constexpr int32_t kButtonW = 48, kButtonH = 18;

// The top-left corner of button i.
inline int32_t ButtonX(int i) { return 20 + 60 * i; }
inline int32_t ButtonY() { return 40; }

// Buttons 0 to 3 in one row: 0 and 3 alike ("L"), 1 the "L" with one more
// pixel, 2 a "T". A title bar and a status line above and below.
inline TestImage ButtonsScreen(int32_t width = 320, int32_t height = 120) {
  TestImage s(width, height, kBackground);
  s.Fill(0, 0, width, 12, Bgr(0x80, 0x40, 0x20));
  s.Fill(0, height - 10, width, 10, Bgr(0xC0, 0xC0, 0xC0));
  for (int i = 0; i < 4; ++i) {
    const int32_t x = ButtonX(i), y = ButtonY();
    s.Fill(x, y, kButtonW, kButtonH, kButton);
    s.Fill(x, y + kButtonH, kButtonW, 1, Bgr(0x60, 0x60, 0x60));  // shadow
    if (i == 2) {
      s.Fill(x + 20, y + 5, 7, 1, kLabel);
      s.Fill(x + 23, y + 5, 1, 8, kLabel);
    } else {
      s.Fill(x + 20, y + 5, 1, 8, kLabel);
      s.Fill(x + 20, y + 12, 6, 1, kLabel);
      if (i == 1) s.Set(x + 25, y + 11, kLabel);
    }
  }
  return s;
}

}  // namespace vesk::test
