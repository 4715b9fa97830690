#include "pattern/feature_string.h"

#include <cmath>
#include <cstring>
#include <new>

#include "color/text_readers.h"

namespace vesk {

int32_t ReadHexColor(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p == '#' || *p == '\t' || *p == ' ') ++p;
  uint32_t value = 0;
  if (!ScanHex(p, 0, value)) return 0;
  return static_cast<int32_t>(value);
}

ColorChannels ChannelsOf(uint32_t colorValue) {
  ColorChannels c;
  c.blue = static_cast<uint8_t>((colorValue >> 16) & 0xFFu);
  c.green = static_cast<uint8_t>((colorValue >> 8) & 0xFFu);
  c.red = static_cast<uint8_t>(colorValue & 0xFFu);
  return c;
}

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

int32_t ToleranceFromSimilar(float similar) {
  const double t = (1.0 - static_cast<double>(similar)) * 100.0;
  if (std::isnan(t)) return -1;
  if (t >= 2147483648.0) return INT32_MAX;
  if (t <= -2147483649.0) return INT32_MIN;
  return static_cast<int32_t>(t);  // truncates toward zero
}

int64_t OffsetIndex(int64_t p, int32_t dx, int32_t dy, int32_t width,
                    int32_t pixelCount) {
  if (width <= 0 || p < 0) return -1;
  return OffsetIndexAt(p, p % width, p / width, dx, dy, width, pixelCount);
}

}  // namespace vesk
