// The color target reader of the whole-screen searches and its similarity
// test.
//
// Oracles: ParseColorTarget must agree with the C library's sscanf "%2X%2X%2X"
// on the last six characters (texts whose last six hold an x, where C
// libraries part ways on a bare 0x prefix, are left to the unit tests);
// IsColorSimilar must agree bit for bit with the formula written out here,
// in either order of the colors; the table-driven SimilarityTest must give
// the same verdict as IsColorSimilar for every pair and threshold.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "color/similarity.h"
#include "fuzz_check.h"

namespace {

double FormulaSimilarity(const uint8_t* a, const uint8_t* b) {
  int32_t s1 = 0, s2 = 0;
  for (int i = 0; i < 3; ++i) {
    const int32_t d = a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
    s1 += d;
    s2 += d * d;
  }
  const uint32_t kBits = 0x3B808081u;  // 1/255 as the nearest float
  float k;
  std::memcpy(&k, &kBits, sizeof k);
  const uint64_t epsBits = 0x3EB0C6F7A0B5ED8Dull;  // 1e-6
  double eps;
  std::memcpy(&eps, &epsBits, sizeof eps);
  const double q = (static_cast<double>(s2) * static_cast<double>(k)) /
                   (static_cast<double>(s1) + eps);
  return 1.0 - std::sqrt(q);
}

float FuzzThreshold(FuzzedDataProvider& in) {
  static const float kEdges[] = {
      0.0f, -0.0f, 1.0f, 0.8f, 0.9f, 0.95f, 0.9373776f, 0.93737763f,
      0.8019705f, 0.29150808f, 0.0019626829f, -2.76e-8f, -2.9e-8f, -1e-7f,
      1.0000001f, 0.99999994f, -1.0f, 2.0f,
      std::numeric_limits<float>::quiet_NaN(),
      std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min()};
  if (in.ConsumeBool()) {
    return kEdges[in.ConsumeIntegralInRange<size_t>(0, std::size(kEdges) - 1)];
  }
  const uint32_t bits = in.ConsumeIntegral<uint32_t>();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void CheckTarget(const std::string& text) {
  const vesk::ColorTarget target = vesk::ParseColorTarget(text.c_str());
  const size_t n = std::strlen(text.c_str());
  unsigned v[3] = {0, 0, 0};
  if (n >= 6) {
    const char* last6 = text.c_str() + (n - 6);
    if (std::strpbrk(last6, "xX") == nullptr) {
      std::sscanf(last6, "%2X%2X%2X", &v[0], &v[1], &v[2]);
    } else {
      return;
    }
  }
  for (int i = 0; i < 3; ++i) FUZZ_CHECK(target.bytes[i] == (v[i] & 0xFFu));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const float threshold = FuzzThreshold(in);
  const std::string text = in.ConsumeRandomLengthString(64);
  CheckTarget(text);

  const vesk::SimilarityTest fast(threshold);
  const std::string colors = in.ConsumeRemainingBytesAsString();
  for (size_t off = 0; off + 6 <= colors.size() && off < 6 * 64; off += 6) {
    const uint8_t* a = reinterpret_cast<const uint8_t*>(colors.data() + off);
    const uint8_t* b = a + 3;
    const double s = FormulaSimilarity(a, b);
    FUZZ_CHECK(vesk::ColorSimilarity(a, b) == s);
    FUZZ_CHECK(vesk::ColorSimilarity(b, a) == s);
    const bool similar = s >= static_cast<double>(threshold);
    FUZZ_CHECK(vesk::IsColorSimilar(a, b, threshold) == similar);
    FUZZ_CHECK(vesk::IsColorSimilar(b, a, threshold) == similar);
    FUZZ_CHECK(fast.Passes(a, b) == similar);
    if (std::isnan(threshold)) FUZZ_CHECK(!similar);
    // The bound on the largest channel difference never refuses a pair that
    // passes.
    int32_t m = 0;
    for (int i = 0; i < 3; ++i) {
      const int32_t d = a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
      if (d > m) m = d;
    }
    if (similar) FUZZ_CHECK(m <= fast.maxChannelDifference());
  }
  return 0;
}
