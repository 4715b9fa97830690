#include "thresholds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "snapshot/feature_string.h"

namespace vesk::workbench {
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

std::string FloatText(float value) {
  if (value == 0) return "0";
  // The fewest significant digits that read back as the value ...
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  // ... written out without the exponent: [-]D.DDDe[+-]X.
  const std::string e = text;
  const bool negative = e[0] == '-';
  const size_t mark = e.find('e');
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < mark; ++i) {
    if (e[i] != '.') digits += e[i];
  }
  const int exponent = std::atoi(e.c_str() + mark + 1);
  std::string plain;
  if (exponent < 0) {
    plain = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
    plain = digits + std::string(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
  } else {
    plain = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." +
            digits.substr(static_cast<size_t>(exponent) + 1);
  }
  return (negative ? "-" : "") + plain;
}

std::string SimilarityText(double similarity) {
  char text[400];
  std::snprintf(text, sizeof text, "%.10f", similarity);
  std::string out = text;
  if (out.find('.') != std::string::npos) {
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
  }
  return out == "-0" ? "0" : out;
}

namespace {
const char kNoSimilarity[] = "at no similarity from 0 to 1";
}  // namespace

std::string UpToSimilarity(float limit) {
  if (limit < 0) return kNoSimilarity;
  return "up to similarity " + FloatText(std::min(limit, 1.0f));
}

std::string FromSimilarity(float limit) {
  if (limit > 1) return kNoSimilarity;
  return "from similarity " + FloatText(std::max(limit, 0.0f));
}

}  // namespace vesk::workbench
