// A screenshot-like 1920 x 1080 desktop: a photographic wallpaper, windows
// with title bars, lines of anti-aliased text, icons, a picture and a
// taskbar. What a PNG decoder meets in a real screenshot (long runs of a
// flat color, text that repeats its glyphs, and areas of photographic noise
// that barely compress), for the benchmarks of screen files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench_common.h"

namespace vesk::bench {

inline uint32_t Bgr(uint32_t r, uint32_t g, uint32_t b) {
  return (std::min(b, 255u)) | (std::min(g, 255u) << 8) | (std::min(r, 255u) << 16);
}

class DesktopPainter {
 public:
  DesktopPainter() : px_(kPixels), rng_(11) {}

  std::vector<uint32_t> Paint() {
    Wallpaper();
    Window(140, 90, 1100, 680, true);
    Window(820, 240, 960, 620, false);
    Window(300, 520, 700, 440, true);
    Taskbar();
    return std::move(px_);
  }

 private:
  void Put(int32_t x, int32_t y, uint32_t w) {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) px_[static_cast<size_t>(y) * kWidth + x] = w;
  }
  void Fill(int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t c) {
    for (int32_t y = y0; y < y0 + h; ++y)
      for (int32_t x = x0; x < x0 + w; ++x) Put(x, y, c);
  }
  // A smooth picture with a little grain: sums of slow waves of each channel.
  uint32_t Photo(int32_t x, int32_t y, uint32_t seed) {
    const uint32_t grain = rng_.Next() % 9;
    const int32_t a = (x * 3 + y * 2 + static_cast<int32_t>(seed) * 37) % 512;
    const int32_t b = (x - y * 3 + 4096 + static_cast<int32_t>(seed) * 91) % 384;
    const uint32_t r = static_cast<uint32_t>(60 + (a < 256 ? a : 511 - a) / 2) + grain;
    const uint32_t g = static_cast<uint32_t>(50 + (b < 192 ? b : 383 - b) / 2) + grain;
    const uint32_t bl = static_cast<uint32_t>(90 + ((x ^ y) & 63)) + grain;
    return Bgr(r, g, bl);
  }
  void Wallpaper() {
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) Put(x, y, Photo(x, y, 0));
  }
  // One of 64 glyphs, 7 x 12, each pixel ink, edge or paper.
  void Glyph(int32_t x0, int32_t y0, uint32_t code, uint32_t ink, uint32_t paper) {
    Lcg g(1000 + code);
    const uint32_t edge = ((ink & 0xFEFEFEu) >> 1) + ((paper & 0xFEFEFEu) >> 1);
    for (int32_t y = 2; y < 11; ++y) {
      for (int32_t x = 1; x < 6; ++x) {
        const uint32_t v = g.Next() % 8;
        if (v < 2) Put(x0 + x, y0 + y, ink);
        else if (v == 2) Put(x0 + x, y0 + y, edge);
      }
    }
  }
  void Text(int32_t x0, int32_t y0, int32_t width, uint32_t ink, uint32_t paper) {
    for (int32_t x = x0; x + 7 <= x0 + width;) {
      const uint32_t word = 2 + rng_.Next() % 8;
      for (uint32_t i = 0; i < word && x + 7 <= x0 + width; ++i, x += 7) {
        Glyph(x, y0, rng_.Next() % 64, ink, paper);
      }
      x += 7;
    }
  }
  void Icon(int32_t x0, int32_t y0) {
    const uint32_t base = Bgr(rng_.Next() % 200 + 40, rng_.Next() % 200 + 40, rng_.Next() % 200 + 40);
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x) {
        const uint32_t shade = static_cast<uint32_t>((x + y) * 3);
        Put(x0 + x, y0 + y, (x == 0 || y == 0 || x == 15 || y == 15) ? 0x404040u : base + shade * 0x010101u);
      }
  }
  void Window(int32_t x0, int32_t y0, int32_t w, int32_t h, bool picture) {
    Fill(x0, y0, w, h, 0x808080u);
    for (int32_t y = y0 + 1; y < y0 + 31; ++y)
      for (int32_t x = x0 + 1; x < x0 + w - 1; ++x)
        Put(x, y, Bgr(40 + static_cast<uint32_t>((x - x0) * 60 / w), 80, 160 + static_cast<uint32_t>(y - y0)));
    Text(x0 + 12, y0 + 9, 300, 0xFFFFFFu, Bgr(60, 80, 175));
    Fill(x0 + 1, y0 + 31, w - 2, h - 32, 0xF6F6F6u);
    Fill(x0 + 1, y0 + 31, w - 2, 28, 0xE8E8E8u);  // a toolbar of icons
    for (int32_t i = 0; i < 12; ++i) Icon(x0 + 8 + i * 24, y0 + 37);
    Fill(x0 + 1, y0 + 59, 200, h - 60, 0xEEEEEEu);  // a list beside the page
    for (int32_t y = y0 + 66; y + 18 < y0 + h; y += 22) {
      Icon(x0 + 8, y);
      Text(x0 + 30, y + 2, 150, 0x202020u, 0xEEEEEEu);
    }
    int32_t y = y0 + 70;
    if (picture) {
      const int32_t pw = std::min(480, w - 260), ph = std::min(300, h - 120);
      for (int32_t j = 0; j < ph; ++j)
        for (int32_t i = 0; i < pw; ++i) Put(x0 + 230 + i, y + j, Photo(i * 2, j * 2, 5));
      y += ph + 12;
    }
    for (; y + 14 < y0 + h - 20; y += 18) Text(x0 + 230, y, w - 270, 0x202020u, 0xF6F6F6u);
    Fill(x0 + w - 16, y0 + 59, 14, h - 60, 0xDDDDDDu);  // a scroll bar
    Fill(x0 + w - 14, y0 + 90, 10, 120, 0xAAAAAAu);
  }
  void Taskbar() {
    Fill(0, kHeight - 40, kWidth, 40, 0x202830u);
    for (int32_t i = 0; i < 14; ++i) Icon(16 + i * 40, kHeight - 28);
    Text(kWidth - 120, kHeight - 27, 100, 0xFFFFFFu, 0x202830u);
  }

  std::vector<uint32_t> px_;
  Lcg rng_;
};

// The desktop's pixels, 1920 x 1080 words (byte 0 blue, 1 green, 2 red).
inline std::vector<uint32_t> DesktopShot() { return DesktopPainter().Paint(); }

}  // namespace vesk::bench
