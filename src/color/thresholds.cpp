#include "color/thresholds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "color/tolerance.h"

namespace vesk {
namespace {

// Floats in their numeric order as integers (-0 and +0 next to each other),
// so that a binary search can run over every finite float.
int64_t KeyOf(float f) {
  int32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits < 0 ? -static_cast<int64_t>(bits & 0x7FFFFFFF) - 1 : bits;
}

float FloatOf(int64_t key) {
  const int32_t bits = key < 0 ? static_cast<int32_t>((-(key + 1)) | 0x80000000LL)
                               : static_cast<int32_t>(key);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// The largest finite float s for which pred(s) holds, pred being true for
// small s and false for large (monotonic); lowest when it never holds.
template <typename Pred>
float LargestWhere(Pred pred) {
  int64_t lo = KeyOf(-std::numeric_limits<float>::max());
  int64_t hi = KeyOf(std::numeric_limits<float>::max());
  if (!pred(FloatOf(lo))) return FloatOf(lo);
  if (pred(FloatOf(hi))) return FloatOf(hi);
  while (hi - lo > 1) {  // pred(lo) holds, pred(hi) does not
    const int64_t mid = lo + (hi - lo) / 2;
    if (pred(FloatOf(mid))) lo = mid; else hi = mid;
  }
  return FloatOf(lo);
}

}  // namespace

float LargestSimilarityForDistance(int32_t distance) {
  return LargestWhere([&](float s) { return ToleranceFromSimilar(s) >= distance; });
}

float SmallestSimilarityForTolerance(int32_t tolerance) {
  // The smallest s with tolerance(s) <= t is the float after the largest s
  // with tolerance(s) > t.
  const float below = LargestWhere([&](float s) { return ToleranceFromSimilar(s) > tolerance; });
  return std::nextafter(below, std::numeric_limits<float>::infinity());
}

float LargestThresholdFor(double similarity) {
  float f = static_cast<float>(similarity);
  if (static_cast<double>(f) > similarity) {
    f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  }
  return f;
}

std::vector<float> NearbySimilarities(float similarity) {
  std::vector<float> out;
  for (int step : {-10, -5, 0, 5, 10}) {
    float s = similarity;
    if (step != 0) {
      const double v = std::round((static_cast<double>(similarity) + step / 100.0) * 100.0) / 100.0;
      if (v < 0.0 || v > 1.0) continue;
      s = static_cast<float>(v);
    }
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  }
  return out;
}

}  // namespace vesk
