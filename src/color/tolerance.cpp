/*
 * Reads color text as a number and a similarity as an integer tolerance.
 */
#include "color/tolerance.h"

#include <cmath>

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

int32_t ToleranceFromSimilar(float similar) {
  const double t = (1.0 - static_cast<double>(similar)) * 100.0;
  // NaN would pass both bounds below into an undefined cast.
  if (std::isnan(t)) return -1;
  if (t >= 2147483648.0) return INT32_MAX;
  if (t <= -2147483649.0) return INT32_MIN;
  // 0.8f is slightly above 0.8, so it gives 19, not 20.
  return static_cast<int32_t>(t);  // truncates toward zero
}

}  // namespace vesk
