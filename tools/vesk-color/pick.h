// `pick X Y`: the color of a screen point in every notation, so that a color
// read here or in another tool can be written as color text.
#pragma once

#include <cstdint>
#include <string>

#include "capture/platform.h"

namespace vesk::workbench {

// "BBGGRR #RRGGBB RGB r g b HSL h s l" for the pixel at (x, y) as
// GetPixelColor reads it; false with `error` for a point off the screen.
bool Pick(Platform& platform, int32_t x, int32_t y, std::string& line, std::string& error);

// The same line for a color text.
std::string ColorNotations(const std::string& colorText);

}  // namespace vesk::workbench
