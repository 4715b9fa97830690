#include "pattern/pattern_methods.h"

#include "capture/display_snapshot.h"
#include "pattern/count_color.h"
#include "pattern/multi_color.h"
#include "pattern/shape.h"

namespace vesk {

int32_t CountColor(Platform& platform, int32_t iLeft, int32_t iTop,
                   int32_t iRight, int32_t iBottom, const std::string& strColor,
                   float similar) {
  return CountColor(TakeDisplaySnapshot(platform, iLeft, iTop, iRight, iBottom),
                    strColor, similar);
}

std::string FindMultiColorEx(Platform& platform, int32_t iLeft, int32_t iTop,
                             int32_t iRight, int32_t iBottom,
                             const std::string& strColor,
                             const std::string& cmpColor, float similar,
                             int32_t iType) {
  return FindMultiColorEx(
      TakeDisplaySnapshot(platform, iLeft, iTop, iRight, iBottom), strColor,
      cmpColor, similar, iType);
}

std::string FindShape(Platform& platform, int32_t iLeft, int32_t iTop,
                      int32_t iRight, int32_t iBottom,
                      const std::string& cmpColor, float similar) {
  return FindShape(TakeDisplaySnapshot(platform, iLeft, iTop, iRight, iBottom),
                   cmpColor, similar);
}

}  // namespace vesk
