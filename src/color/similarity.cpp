#include "color/similarity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
  // For each S1 the largest S2 in 0..kMaxSumOfSquares whose similarity
  // reaches t. The similarity does not rise with S2 (every step of the
  // formula is monotonic), so the S2 that pass are 0 up to that bound, and
  // any search that brackets the bound finds the same one. The bound grows
  // about evenly with S1: the search starts from the last one carried on
  // by the last step, widens its bracket by doubling, then halves it.
  int32_t last = -1, step = 1;
  for (int32_t s1 = 0; s1 <= kMaxSum; ++s1) {
    if (!passes(s1, 0)) {
      maxSumOfSquares_[s1] = -1;
      continue;
    }
    int32_t lo = 0, hi = kMaxSumOfSquares;  // lo passes; the bound is at most hi
    if (last >= 0) {
      const int32_t guess = std::min(kMaxSumOfSquares, last + step);
      if (passes(s1, guess)) {
        lo = guess;
        for (int32_t width = 1; lo < kMaxSumOfSquares; width *= 2) {
          const int32_t next = std::min(kMaxSumOfSquares, lo + width);
          if (!passes(s1, next)) {
            hi = next - 1;
            break;
          }
          lo = next;
        }
      } else {
        hi = guess - 1;
        for (int32_t width = 1;; width *= 2) {
          const int32_t next = std::max(0, hi - width + 1);
          if (passes(s1, next)) {
            lo = next;
            break;
          }
          hi = next - 1;
        }
      }
    }
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo + 1) / 2;
      if (passes(s1, mid)) {
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    maxSumOfSquares_[s1] = lo;
    if (last >= 0) step = std::max(1, lo - last);
    last = lo;
  }
  // A pair whose largest channel difference is m has m <= S1 <= 3m and
  // S2 >= m^2; if no such S1 admits m^2, no pair with that m passes.
  for (int32_t m = 255; m >= 0; --m) {
    bool possible = false;
    for (int32_t s1 = m; s1 <= 3 * m && !possible; ++s1) {
      possible = maxSumOfSquares_[s1] >= m * m;
    }
    if (possible) {
      maxChannelDifference_ = m;
      break;
    }
  }
  // Every difference at most m: S1 <= 3m and S2 <= m * S1 (each d^2 <= m d).
  for (int32_t m = 0; m <= 255; ++m) {
    bool sure = true;
    for (int32_t s1 = 0; s1 <= 3 * m && sure; ++s1) {
      sure = maxSumOfSquares_[s1] >= m * s1;
    }
    if (!sure) break;
    maxSureDifference_ = m;
  }
}

}  // namespace vesk
