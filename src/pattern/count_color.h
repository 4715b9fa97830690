// CountColor: the number of snapshot pixels similar to one color.
#pragma once

#include <cstdint>
#include <string>

#include "capture/display_snapshot.h"

namespace vesk {

// Takes the snapshot over and releases it before answering. -1 when the
// snapshot failed (strColor is then not read) or no pixel is similar.
int32_t CountColor(DisplaySnapshot snapshot, const std::string& strColor,
                   float similar);

}  // namespace vesk
