#include "capture/display_snapshot.h"
#include "pattern/count_color.h"
#include "pattern/multi_color.h"
#include "pattern/pixel_color.h"
#include "pattern/shape.h"
#include "plugin/methods.h"

namespace vesk {

// CountColor(iLeft, iTop, iRight, iBottom, strColor, Similar) -> count or -1
VESK_METHOD(CountColor) {
  result.i = CountColor(
      TakeDisplaySnapshot(host.platform, args[0].i, args[1].i, args[2].i, args[3].i),
      args[4].text, args[5].f);
  return true;
}

// FindMultiColor(iLeft, iTop, iRight, iBottom, strColor, cmpColor, Similar)
// is FindMultiColorEx scanning forward.
VESK_METHOD(FindMultiColor) {
  result.text = FindMultiColorEx(
      TakeDisplaySnapshot(host.platform, args[0].i, args[1].i, args[2].i, args[3].i),
      args[4].text, args[5].text, args[6].f, kScanForward);
  return true;
}

// FindMultiColorEx(iLeft, iTop, iRight, iBottom, strColor, cmpColor, Similar,
// iType) -> "x|y" or "-1|-1"
VESK_METHOD(FindMultiColorEx) {
  result.text = FindMultiColorEx(
      TakeDisplaySnapshot(host.platform, args[0].i, args[1].i, args[2].i, args[3].i),
      args[4].text, args[5].text, args[6].f, args[7].i);
  return true;
}

// FindShape(iLeft, iTop, iRight, iBottom, cmpColor, Similar) -> "x|y" or "-1|-1"
VESK_METHOD(FindShape) {
  result.text = FindShape(
      TakeDisplaySnapshot(host.platform, args[0].i, args[1].i, args[2].i, args[3].i),
      args[4].text, args[5].f);
  return true;
}

// GetPixelColor(x, y, iStyle) -> "BBGGRR", or "-1" when the point cannot be copied
VESK_METHOD(GetPixelColor) {
  result.text = GetPixelColor(host.platform, args[0].i, args[1].i, args[2].i);
  return true;
}

}  // namespace vesk
