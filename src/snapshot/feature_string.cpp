/*
 * Turns feature text into a flat array of integers, three to a group, which sizes the snapshot
 * margins; offset points are then placed by pixel index.
 */
#include "snapshot/feature_string.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>


namespace vesk {

FeatureValues ParseFeatureString(const char* text) {
  FeatureValues out;
  // Null or empty text leaves ok true with count 0; only a failed allocation clears ok.
  if (text == nullptr) return out;
  const size_t length = std::strlen(text);
  if (length == 0) return out;
  // Each value needs at least its terminator, so `length` values always do.
  out.values.reset(new (std::nothrow) int32_t[length]);
  if (!out.values) {
    out.ok = false;
    return out;
  }
  ForEachFeatureToken(text, length, [&](const FeatureToken& token) {
    out.values[out.count++] = token.value;
  });
  return out;
}

DisplaySnapshot SnapshotForGroups(Platform& platform, int32_t left, int32_t top,
                                  int32_t right, int32_t bottom,
                                  const FeatureValues& features) {
  int64_t mx = 0, my = 0;
  for (size_t g = 0; g < features.groupCount(); ++g) {
    // Widened to 64 bits, so INT32_MIN has a magnitude, capped below; offsets (5,-12) and (-8,3)
    // give margins 8 and 12.
    mx = std::max<int64_t>(mx, std::llabs(features.values[3 * g]));
    my = std::max<int64_t>(my, std::llabs(features.values[3 * g + 1]));
  }
  return TakeDisplaySnapshot(platform, left, top, right, bottom,
                             static_cast<int32_t>(std::min<int64_t>(mx, INT32_MAX)),
                             static_cast<int32_t>(std::min<int64_t>(my, INT32_MAX)));
}

int64_t OffsetIndex(int64_t p, int32_t dx, int32_t dy, int32_t width,
                    int32_t pixelCount) {
  // Must precede the division, which a zero width would break; p 23 at width 10 is column 3, row
  // 2.
  if (width <= 0 || p < 0) return -1;
  return OffsetIndexAt(p, p % width, p / width, dx, dy, width, pixelCount);
}

}  // namespace vesk
