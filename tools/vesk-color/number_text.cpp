/*
 * Turns similarities into text: snprintf gives candidate digits, and string work puts them into
 * plain decimals. UpToSimilarity and FromSimilarity first clamp a test's limit to 0 to 1, then let
 * FloatText write it.
 */
#include "number_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vesk::workbench {

std::string FloatText(float value) {
  if (value == 0) return "0";
  // The fewest significant digits that read back as the value ...
  char text[32];
  // Nine significant digits identify any finite float, so the loop needs no more; 0.95f already
  // stops at two, as "9.5e-01".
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
  // X places the point among the digits: 9.5e-01 gives "0." and "95", 9e+01 pads "9" to "90",
  // 1.25e+01 splits "125" into "12.5".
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
  // The largest double has 309 digits before the point, so sign, point and ten decimals still fit.
  char text[400];
  std::snprintf(text, sizeof text, "%.10f", similarity);
  std::string out = text;
  if (out.find('.') != std::string::npos) {
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
  }
  // A tiny negative such as -1e-12 rounds to "-0.0000000000" and is trimmed to "-0".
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
