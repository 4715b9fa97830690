// The scan directions of FindMultiColorEx's iType, which the pattern
// searches and their evidence walk in.
#pragma once

#include <cstdint>

namespace vesk {

constexpr int32_t kScanForward = 1;   // indexes 0 .. pixelCount - 1
constexpr int32_t kScanBackward = 0;  // indexes pixelCount - 1 .. 0

}  // namespace vesk
