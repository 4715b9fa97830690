// The readers of the multi-point methods: feature strings, color values, the
// tolerance and the placing of offset points.
//
// Oracles: ParseFeatureString must give the values of a plain tokenizer
// written here (a token ended by "|" read with AtoL32, one ended by "," or by
// the end of the text with ReadHexColor, a "," or "|" in the last position
// adding nothing after it); ReadHexColor must agree with one ScanHex "%X"
// conversion after the leading "#", tabs and blanks; ToleranceFromSimilar,
// ColorDistance and OffsetIndex must agree with their rules computed in
// 64-bit arithmetic here.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "color/text_readers.h"
#include "fuzz_check.h"
#include "snapshot/feature_string.h"

namespace {

int32_t ReferenceHexColor(const std::string& text) {
  const char* p = text.c_str();
  while (*p == '#' || *p == '\t' || *p == ' ') ++p;
  uint32_t v = 0;
  if (!vesk::ScanHex(p, 0, v)) return 0;
  return static_cast<int32_t>(v);
}

std::vector<int32_t> ReferenceFeatures(const char* s) {
  std::vector<int32_t> out;
  const size_t n = std::strlen(s);
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = s[i];
    if (c == '|') {
      out.push_back(vesk::AtoL32(std::string(s + start, i - start).c_str()));
      start = i + 1;
    } else if (c == ',' && i + 1 < n) {
      out.push_back(ReferenceHexColor(std::string(s + start, i - start)));
      start = i + 1;
    } else if (i + 1 == n) {
      out.push_back(ReferenceHexColor(std::string(s + start, n - start)));
    }
  }
  return out;
}

int32_t ReferenceTolerance(float similar) {
  if (std::isnan(similar)) return -1;
  const double t = std::trunc((1.0 - static_cast<double>(similar)) * 100.0);
  if (t > 2147483647.0) return INT32_MAX;
  if (t < -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(t);
}

int64_t ReferenceOffset(int64_t p, int32_t dx, int32_t dy, int32_t width, int32_t count) {
  const int64_t column = p % width + dx, row = p / width + dy;
  const int64_t q = p + static_cast<int64_t>(dy) * width + dx;
  if (column < 0 || column >= width || row < 0 || q < 0 || q >= count) return -1;
  return q;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  uint32_t floatBits = in.ConsumeIntegral<uint32_t>();
  float similar;
  std::memcpy(&similar, &floatBits, sizeof similar);
  const int32_t dx = in.ConsumeIntegral<int32_t>();
  const int32_t dy = in.ConsumeIntegral<int32_t>();
  const int32_t width = in.ConsumeIntegralInRange<int32_t>(1, 1 << 16);
  const int32_t rows = in.ConsumeIntegralInRange<int32_t>(1, 1 << 15);
  const int64_t count64 = static_cast<int64_t>(width) * rows;
  const int32_t count = count64 > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count64);
  const int64_t p = in.ConsumeIntegralInRange<int64_t>(0, count - 1);
  const uint32_t pixel = in.ConsumeIntegral<uint32_t>();
  const uint32_t color = in.ConsumeIntegral<uint32_t>();
  const std::string text = in.ConsumeRemainingBytesAsString();
  const char* s = text.c_str();

  // Feature string.
  const vesk::FeatureValues values = vesk::ParseFeatureString(s);
  const std::vector<int32_t> expected = ReferenceFeatures(s);
  FUZZ_CHECK(values.ok);
  FUZZ_CHECK(values.count == expected.size());
  FUZZ_CHECK(values.count <= std::strlen(s));
  FUZZ_CHECK(values.groupCount() * 3 <= values.count);
  for (size_t i = 0; i < values.count; ++i) FUZZ_CHECK(values.values[i] == expected[i]);
  FUZZ_CHECK(vesk::ParseFeatureString(nullptr).count == 0);

  // The whole text as one color value.
  FUZZ_CHECK(vesk::ReadHexColor(s) == ReferenceHexColor(std::string(s)));
  const vesk::ColorChannels ch = vesk::ChannelsOf(color);
  FUZZ_CHECK(ch.blue == ((color >> 16) & 0xFF) && ch.green == ((color >> 8) & 0xFF) &&
             ch.red == (color & 0xFF));

  FUZZ_CHECK(vesk::ToleranceFromSimilar(similar) == ReferenceTolerance(similar));

  int32_t distance = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    distance += std::abs(static_cast<int32_t>((pixel >> shift) & 0xFF) -
                         static_cast<int32_t>((color >> shift) & 0xFF));
  }
  FUZZ_CHECK(vesk::ColorDistance(pixel, color) == distance);
  FUZZ_CHECK(distance >= 0 && distance <= 765);

  const int64_t q = vesk::OffsetIndex(p, dx, dy, width, count);
  FUZZ_CHECK(q == ReferenceOffset(p, dx, dy, width, count));
  FUZZ_CHECK(q == -1 || (q >= 0 && q < count));
  FUZZ_CHECK(vesk::OffsetIndexAt(p, p % width, p / width, dx, dy, width, count) == q);
  return 0;
}
