#include "color/similarity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "color/text_readers.h"

namespace vesk {

namespace {

// 1/255 as the nearest 32-bit float (bit pattern 0x3B808081), widened.
double InverseOf255() {
  const uint32_t bits = 0x3B808081u;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return static_cast<double>(f);
}

const double kInverse255 = InverseOf255();
constexpr double kEpsilon = 1e-6;
constexpr int32_t kMaxSumOfSquares = 3 * 255 * 255;

int32_t AbsDiff(uint8_t a, uint8_t b) { return a > b ? a - b : b - a; }

}  // namespace

ColorTarget ParseColorTarget(const char* text) {
  ColorTarget target;
  const size_t n = std::strlen(text);
  if (n < 6) return target;
  const char* cursor = text + (n - 6);
  for (int i = 0; i < 3; ++i) {
    uint32_t value = 0;
    if (!ScanHex(cursor, 2, value)) break;
    target.bytes[i] = static_cast<uint8_t>(value & 0xFFu);
  }
  return target;
}

double SimilarityOfSums(int32_t sum, int32_t sumOfSquares) {
  const double q = (static_cast<double>(sumOfSquares) * kInverse255) /
                   (static_cast<double>(sum) + kEpsilon);
  return 1.0 - std::sqrt(q);
}

double ColorSimilarity(const uint8_t* a, const uint8_t* b) {
  const int32_t d0 = AbsDiff(a[0], b[0]);
  const int32_t d1 = AbsDiff(a[1], b[1]);
  const int32_t d2 = AbsDiff(a[2], b[2]);
  return SimilarityOfSums(d0 + d1 + d2, d0 * d0 + d1 * d1 + d2 * d2);
}

bool IsColorSimilar(const uint8_t* a, const uint8_t* b, float threshold) {
  return ColorSimilarity(a, b) >= static_cast<double>(threshold);
}

SimilarityTest::SimilarityTest(float threshold) {
  const double t = static_cast<double>(threshold);
  const auto passes = [t](int32_t s1, int32_t s2) { return SimilarityOfSums(s1, s2) >= t; };
  // With S2 = 0 the similarity is 1 whatever S1: nothing passes if that
  // fails (a threshold above 1, or not a number).
  if (!passes(0, 0)) {
    std::fill(std::begin(maxSumOfSquares_), std::end(maxSumOfSquares_), -1);
    return;
  }
  // For each S1 the largest S2 in 0..kMaxSumOfSquares whose similarity
  // reaches t. Every step of the formula is monotonic in S2, so the S2 that
  // pass are 0 up to that bound. Solving 1 - sqrt(S2 k / (S1 + e)) >= t for
  // S2 gives a guess within a step or two of it; the exact test then moves
  // the guess to the bound, which is what any search of the formula finds.
  const double u = 1.0 - t;
  for (int32_t s1 = 0; s1 <= kMaxSum; ++s1) {
    const double guess = u * u * (static_cast<double>(s1) + kEpsilon) / kInverse255;
    int32_t s2 = guess >= kMaxSumOfSquares ? kMaxSumOfSquares : static_cast<int32_t>(guess);
    while (s2 < kMaxSumOfSquares && passes(s1, s2 + 1)) ++s2;
    while (s2 > 0 && !passes(s1, s2)) --s2;
    maxSumOfSquares_[s1] = s2;
  }
  // A pair whose largest channel difference is m has m <= S1 <= 3m and
  // S2 >= m^2; if no such S1 admits m^2, no pair with that m passes. The
  // formula is monotonic in S1 too (a larger S1 divides by more), so the
  // bounds do not fall as S1 grows and the S1 that admits most is 3m.
  for (int32_t m = 255; m >= 0; --m) {
    if (maxSumOfSquares_[3 * m] >= m * m) {
      maxChannelDifference_ = m;
      break;
    }
  }
  // Every difference at most m: S1 <= 3m and S2 <= m * S1 (each d^2 <= m d);
  // sure when every S1 from 1 to 3m admits m * S1, that is when the least
  // of bound / S1 over them is at least m (S1 = 0 admits 0).
  int32_t least = INT32_MAX;
  for (int32_t m = 0, s1 = 1; m <= 255; ++m) {
    for (; s1 <= 3 * m; ++s1) least = std::min(least, maxSumOfSquares_[s1] / s1);
    if (least < m) break;
    maxSureDifference_ = m;
  }
}

}  // namespace vesk
