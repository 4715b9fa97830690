// GetPixelColor: the color text of one screen point, read through the
// display device context without clamping.
#pragma once

#include <cstdint>
#include <string>

#include "capture/platform.h"

namespace vesk {

// What GetPixelColor answers when the point cannot be copied: never a color
// text, which is always six hexadecimal digits.
inline constexpr const char* kPixelColorFailed = "-1";

// GetPixelColor(x, y, iStyle).
struct GetPixelColorCall {
  int32_t x = 0, y = 0;
  int32_t style = 0;
};

struct GetPixelColorOutcome {
  std::string answer;  // BBGGRR, or kPixelColorFailed
};

// Copies the 2 x 2 rectangle from (x, y) with SRCCOPY (iStyle 0) or SRCCOPY
// with CAPTUREBLT (any other iStyle) and formats its first pixel as BBGGRR.
// A point whose x + 1 or y + 1 leaves the 32-bit range cannot be copied. It
// has no evidence to give.
GetPixelColorOutcome RunGetPixelColor(Platform& platform, const GetPixelColorCall& call);

}  // namespace vesk
