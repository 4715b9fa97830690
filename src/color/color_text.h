// Color text (BBGGRR, the hexadecimal COLORREF layout) and the three
// conversion methods' workers.
#pragma once

#include <cstdint>
#include <string>

namespace vesk {

struct Rgb {
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
};

struct Hsl {
  double hue = 0.0;
  double saturation = 0.0;
  double lightness = 0.0;
};

// Reads color text as strtol in base 16 on 32 bits: red is the low byte.
Rgb ReadColorText(const char* text);

// GetRGB: R * 65536 + G * 256 + B with 32-bit wrap, its three low bytes
// printed lowest first, upper case.
std::string JoinRgb(int32_t red, int32_t green, int32_t blue);

// ColorToHSL on 0..240 scales, whole numbers held as doubles.
Hsl RgbToHsl(const Rgb& rgb);

// Six upper-case digits from the three channel bytes: blue, green, red.
std::string FormatColorText(uint8_t blue, uint8_t green, uint8_t red);

// The same of a pixel word (byte 0 blue, 1 green, 2 red; byte 3 ignored).
std::string FormatColorWord(uint32_t word);

}  // namespace vesk
