#include "snapshot/feature_string.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "color/text_readers.h"

namespace vesk {

FeatureValues ParseFeatureString(const char* text) {
  FeatureValues out;
  if (text == nullptr) return out;
  const size_t length = std::strlen(text);
  if (length == 0) return out;
  // Each value needs at least its terminator, so `length` values always do.
  out.values.reset(new (std::nothrow) int32_t[length]);
  if (!out.values) {
    out.ok = false;
    return out;
  }
  // The readers stop at the first byte that is not white space, a sign, an
  // 0x prefix or a digit; "|", "," and the final NUL are none of these, so
  // reading a token in place never reads past its terminator.
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == '|') {
      out.values[out.count++] = AtoL32(text + start);
      start = i + 1;
    } else if (c == ',' || i + 1 == length) {
      out.values[out.count++] = ReadHexColor(text + start);
      start = i + 1;
    }
  }
  return out;
}

DisplaySnapshot SnapshotForGroups(Platform& platform, int32_t left, int32_t top,
                                  int32_t right, int32_t bottom,
                                  const FeatureValues& features) {
  int64_t mx = 0, my = 0;
  for (size_t g = 0; g < features.groupCount(); ++g) {
    mx = std::max<int64_t>(mx, std::llabs(features.values[3 * g]));
    my = std::max<int64_t>(my, std::llabs(features.values[3 * g + 1]));
  }
  return TakeDisplaySnapshot(platform, left, top, right, bottom,
                             static_cast<int32_t>(std::min<int64_t>(mx, INT32_MAX)),
                             static_cast<int32_t>(std::min<int64_t>(my, INT32_MAX)));
}

int64_t OffsetIndex(int64_t p, int32_t dx, int32_t dy, int32_t width,
                    int32_t pixelCount) {
  if (width <= 0 || p < 0) return -1;
  return OffsetIndexAt(p, p % width, p / width, dx, dy, width, pixelCount);
}

}  // namespace vesk
