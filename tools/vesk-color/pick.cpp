/*
 * Reads one screen pixel and spells its color as color text, hex, decimal channels and HSL. Pick
 * checks the bounds before it reads, so a point off the screen gets a message of its own, and
 * hands a good answer to ColorNotations.
 */
#include "pick.h"

#include <cstdio>

#include "color/color_text.h"
#include "snapshot/pixel_color.h"

namespace vesk::workbench {

std::string ColorNotations(const std::string& colorText) {
  const Rgb rgb = ReadColorText(colorText.c_str());
  const Hsl hsl = RgbToHsl(rgb);
  char text[128];
  // The mask holds each hex channel to two digits; the decimal values are printed unmasked.
  std::snprintf(text, sizeof text, "%s #%02X%02X%02X RGB %d %d %d HSL %.0f %.0f %.0f",
                colorText.c_str(), static_cast<unsigned>(rgb.red & 0xFF),
                static_cast<unsigned>(rgb.green & 0xFF), static_cast<unsigned>(rgb.blue & 0xFF),
                static_cast<int>(rgb.red), static_cast<int>(rgb.green), static_cast<int>(rgb.blue),
                hsl.hue, hsl.saturation, hsl.lightness);
  return text;
}

bool Pick(Platform& platform, int32_t x, int32_t y, std::string& line, std::string& error) {
  const int32_t w = platform.ScreenWidth(), h = platform.ScreenHeight();
  if (x < 0 || y < 0 || x >= w || y >= h) {
    error = "the point " + std::to_string(x) + "|" + std::to_string(y) +
            " lies off the screen (" + std::to_string(w) + "x" + std::to_string(h) + ")";
    return false;
  }
  const std::string color = RunGetPixelColor(platform, {x, y, 0}).answer;
  // The failure answer is text too, so it is caught here before ColorNotations would parse it as a
  // color.
  if (color == kPixelColorFailed) {
    error = "the point " + std::to_string(x) + "|" + std::to_string(y) + " could not be read";
    return false;
  }
  line = ColorNotations(color);
  return true;
}

}  // namespace vesk::workbench
