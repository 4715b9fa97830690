// CountColor, FindMultiColorEx and FindShape as the method table calls them:
// the call's arguments in order, the display snapshot of the rectangle taken
// here (TakeDisplaySnapshot) and searched, with the answer the search gives
// on a copy of the whole rectangle.
#pragma once

#include <cstdint>
#include <string>

#include "capture/platform.h"

namespace vesk {

// The number of pixels of the color in the rectangle, or -1.
int32_t CountColor(Platform& platform, int32_t iLeft, int32_t iTop,
                   int32_t iRight, int32_t iBottom, const std::string& strColor,
                   float similar);

// "x|y" of the first point of the color whose offset points match, walked in
// the direction of iType (kScanForward, kScanBackward), or "-1|-1".
std::string FindMultiColorEx(Platform& platform, int32_t iLeft, int32_t iTop,
                             int32_t iRight, int32_t iBottom,
                             const std::string& strColor,
                             const std::string& cmpColor, float similar,
                             int32_t iType);

// "x|y" of the first point whose offset points agree or differ with its
// color as asked, or "-1|-1".
std::string FindShape(Platform& platform, int32_t iLeft, int32_t iTop,
                      int32_t iRight, int32_t iBottom,
                      const std::string& cmpColor, float similar);

}  // namespace vesk
