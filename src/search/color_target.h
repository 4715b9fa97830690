// The color target of the whole-screen searches and their similarity test.
#pragma once

#include <cstdint>

namespace vesk {

// Three bytes in the order of the color text's digit pairs: blue, green, red.
struct ColorTarget {
  uint8_t bytes[3] = {0, 0, 0};
};

// Reads the last six characters of `text` with "%2X%2X%2X"; shorter texts
// give black. Never fails.
ColorTarget ParseColorTarget(const char* text);

// True when the similarity of the first three bytes of `a` and `b` is at
// least `threshold` (widened to double). A NaN threshold passes nothing.
bool IsColorSimilar(const uint8_t* a, const uint8_t* b, float threshold);

}  // namespace vesk
