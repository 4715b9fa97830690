/*
 * Converts colors between channel values, six-digit hexadecimal text and a 0..240 hue, saturation
 * and lightness scale. Text has blue first and red last, so red is the low byte of the parsed
 * number. Both other text writers pass their bytes through FormatColorText, and no function here
 * keeps state.
 */
#include "color/color_text.h"

#include <cstdio>

#include "color/text_readers.h"

namespace vesk {

Rgb ReadColorText(const char* text) {
  // Text beyond 32 signed bits clamps to 0x7FFFFFFF, so "80000000" reads as 255 in all three
  // channels.
  const uint32_t n = static_cast<uint32_t>(StrToL32(text, 16));
  Rgb rgb;
  rgb.red = static_cast<int32_t>(n & 0xFFu);
  rgb.green = static_cast<int32_t>((n >> 8) & 0xFFu);
  rgb.blue = static_cast<int32_t>((n >> 16) & 0xFFu);
  return rgb;
}

std::string JoinRgb(int32_t red, int32_t green, int32_t blue) {
  // Added, not masked: out-of-range channels carry into their neighbours.
  const uint32_t n = static_cast<uint32_t>(red) * 65536u +
                     static_cast<uint32_t>(green) * 256u +
                     static_cast<uint32_t>(blue);
  // The low byte prints first, so blue 256 alone carries into green and gives "000100".
  return FormatColorText(static_cast<uint8_t>(n & 0xFFu),
                         static_cast<uint8_t>((n >> 8) & 0xFFu),
                         static_cast<uint8_t>((n >> 16) & 0xFFu));
}

Hsl RgbToHsl(const Rgb& rgb) {
  const double k = 0.00392156862745098;
  const double r = rgb.red * k;
  const double g = rgb.green * k;
  const double b = rgb.blue * k;
  double maxc = r;
  if (g > maxc) maxc = g;
  if (b > maxc) maxc = b;
  double minc = r;
  if (g < minc) minc = g;
  if (b < minc) minc = b;
  const double d = maxc - minc;
  const double l = (maxc + minc) * 0.5;

  Hsl hsl;
  double s = 0.0;
  if (d == 0.0) {
    // A grey has no hue; this branch also keeps d = 0 out of the divisions below.
    hsl.hue = 160.0;
  } else {
    s = (l < 0.5) ? d / (maxc + minc) : d / ((2.0 - maxc) - minc);
    const double sixth = 0.16666666666666666;
    const double dr = ((maxc - r) * sixth + d * 0.5) / d;
    const double dg = ((maxc - g) * sixth + d * 0.5) / d;
    const double db = ((maxc - b) * sixth + d * 0.5) / d;
    double h;
    // On ties red wins, then green. Pure blue gives 0 + 2/3 + 2/3 - 2/3, hue 160.
    if (r == maxc) {
      h = db - dg;
    } else if (g == maxc) {
      h = (dr + 0.3333333333333333) - db;
    } else {
      h = (dg + 0.6666666666666666) - dr;
    }
    // Magenta gives -1/6 here, wrapped to 5/6, hue 200.
    if (h < 0.0) h = h + 1.0;
    if (h > 1.0) h = h - 1.0;
    // Rounds to nearest; red 255 with blue 1 gives 240, not 0.
    hsl.hue = static_cast<double>(static_cast<int32_t>(h * 240.0 + 0.5));
  }
  hsl.saturation = static_cast<double>(static_cast<int32_t>(s * 240.0 + 0.5));
  hsl.lightness = static_cast<double>(static_cast<int32_t>(l * 240.0 + 0.5));
  return hsl;
}

std::string FormatColorText(uint8_t blue, uint8_t green, uint8_t red) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", blue, green, red);
  return buffer;
}

std::string FormatColorWord(uint32_t word) {
  return FormatColorText(static_cast<uint8_t>(word & 0xFFu),
                         static_cast<uint8_t>((word >> 8) & 0xFFu),
                         static_cast<uint8_t>((word >> 16) & 0xFFu));
}

}  // namespace vesk
