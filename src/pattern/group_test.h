// The tests of one group of a feature string at one candidate, shared by the
// searches and by the tools that explain them (how far a group's point is
// from passing, at which tolerance it would pass).
#pragma once

#include <cstdint>

#include "pattern/feature_string.h"

namespace vesk {

// A group's color value as a pixel word of its magnitude (the sign only says
// whether the point must or must not have the color).
inline uint32_t GroupColorWord(int32_t value) {
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value)
                                       : static_cast<uint32_t>(value);
  return ((magnitude >> 16) & 0xFFu) | (magnitude & 0xFF00u) |
         ((magnitude & 0xFFu) << 16);
}

// FindMultiColorEx's group test on the offset point's pixel: a color value
// of 0 or more holds when the point is within the tolerance of its color, a
// negative one when it is farther. The AtDistance form takes the distance
// already measured.
inline bool GroupHoldsAtDistance(int32_t distance, int32_t value, int32_t tolerance) {
  return value >= 0 ? distance <= tolerance : distance > tolerance;
}
inline bool GroupHolds(uint32_t pixel, int32_t value, int32_t tolerance) {
  return GroupHoldsAtDistance(ColorDistance(pixel, GroupColorWord(value)), value, tolerance);
}

// The largest of the three channel differences of two pixels (0..255).
inline int32_t MaxChannelDifference(uint32_t a, uint32_t b) {
  int32_t largest = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t d = static_cast<int32_t>((a >> shift) & 0xFFu) -
                      static_cast<int32_t>((b >> shift) & 0xFFu);
    const int32_t m = d < 0 ? -d : d;
    if (m > largest) largest = m;
  }
  return largest;
}

// FindShape's color agreement: every channel of a and b differs by at most
// `tolerance`.
inline bool ChannelsWithin(uint32_t a, uint32_t b, int32_t tolerance) {
  return MaxChannelDifference(a, b) <= tolerance;
}

// FindShape's group test: condition 1 asks for the same color as the first
// point, any other condition for a different one (the AtDifference form
// with the largest channel difference already measured).
inline bool ShapeGroupHoldsAtDifference(int32_t largestDifference, int32_t condition,
                                        int32_t tolerance) {
  return (largestDifference <= tolerance) == (condition == 1);
}
inline bool ShapeGroupHolds(uint32_t offsetPixel, uint32_t firstPixel,
                            int32_t condition, int32_t tolerance) {
  return ShapeGroupHoldsAtDifference(MaxChannelDifference(offsetPixel, firstPixel), condition,
                                     tolerance);
}

}  // namespace vesk
