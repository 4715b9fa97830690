// The color target of the whole-screen searches and their similarity test.
#pragma once

#include <cstdint>

namespace vesk {

// Three bytes in the order of the color text's digit pairs: blue, green, red.
struct ColorTarget {
  uint8_t bytes[3] = {0, 0, 0};
};

// Reads the last six characters of `text` with "%2X%2X%2X"; shorter texts
// give black. Never fails.
ColorTarget ParseColorTarget(const char* text);

// The similarity of two colors given by their channel sums: S1 the sum of
// the absolute channel differences, S2 the sum of their squares:
// 1 - sqrt((S2 * k) / (S1 + 1e-6)), k being 1/255 as the nearest float.
double SimilarityOfSums(int32_t sum, int32_t sumOfSquares);

// The similarity of the first three bytes of `a` and `b`.
double ColorSimilarity(const uint8_t* a, const uint8_t* b);

// True when the similarity of the first three bytes of `a` and `b` is at
// least `threshold` (widened to double). A NaN threshold passes nothing.
bool IsColorSimilar(const uint8_t* a, const uint8_t* b, float threshold);

// The same test as IsColorSimilar for one threshold, without a square root or
// a division per pixel. For a fixed S1 the similarity falls as S2 grows, so
// the test is S2 <= maxSumOfSquares[S1], each bound found once with the
// exact formula. `maxChannelDifference` bounds what can pass at all: a pair
// whose largest channel difference exceeds it fails (S1 >= m and S2 >= m^2
// for the largest difference m, and none of those sums passes); -1 when
// nothing passes. `maxSureDifference` bounds what passes for certain: a pair
// whose every channel difference is at most it passes (S1 <= 3m and
// S2 <= m * S1, and all of those sums pass); -1 when no pair is sure.
class SimilarityTest {
 public:
  static constexpr int32_t kMaxSum = 765;  // 3 * 255

  explicit SimilarityTest(float threshold);

  bool PassesSums(int32_t sum, int32_t sumOfSquares) const {
    return sumOfSquares <= maxSumOfSquares_[sum];
  }
  bool PassesDifferences(int32_t d0, int32_t d1, int32_t d2) const {
    return PassesSums(d0 + d1 + d2, d0 * d0 + d1 * d1 + d2 * d2);
  }
  bool Passes(const uint8_t* a, const uint8_t* b) const {
    const int32_t d0 = a[0] > b[0] ? a[0] - b[0] : b[0] - a[0];
    const int32_t d1 = a[1] > b[1] ? a[1] - b[1] : b[1] - a[1];
    const int32_t d2 = a[2] > b[2] ? a[2] - b[2] : b[2] - a[2];
    return PassesDifferences(d0, d1, d2);
  }

  // The largest S2 that passes with S1 = sum (0..kMaxSum), or -1.
  int32_t maxSumOfSquares(int32_t sum) const { return maxSumOfSquares_[sum]; }
  int32_t maxChannelDifference() const { return maxChannelDifference_; }
  int32_t maxSureDifference() const { return maxSureDifference_; }
  bool PassesNothing() const { return maxChannelDifference_ < 0; }

 private:
  int32_t maxSumOfSquares_[kMaxSum + 1];  // -1: no S2 passes with this S1
  int32_t maxChannelDifference_ = -1;
  int32_t maxSureDifference_ = -1;
};

}  // namespace vesk
