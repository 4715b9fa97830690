// The tests of one group of a feature string at one candidate, shared by the
// searches and by the tools that explain them (how far a group's point is
// from passing, at which tolerance it would pass).
#pragma once

#include <cstdint>

#include "color/tolerance.h"

namespace vesk {

// A group's color value as a pixel word of its magnitude (the sign only says
// whether the point must or must not have the color).
inline uint32_t GroupColorWord(int32_t value) {
  return PixelWordOfValue(value < 0 ? 0u - static_cast<uint32_t>(value)
                                    : static_cast<uint32_t>(value));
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
