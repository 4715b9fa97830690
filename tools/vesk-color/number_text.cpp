#include "number_text.h"

#include <cstdio>
#include <cstdlib>

namespace vesk::workbench {

std::string FloatText(float value) {
  char text[48];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return text;
}

std::string SimilarityText(double similarity) {
  char text[48];
  std::snprintf(text, sizeof text, "%.10g", similarity);
  return text;
}

}  // namespace vesk::workbench
