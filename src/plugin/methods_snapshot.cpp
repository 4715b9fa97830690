#include "plugin/methods.h"
#include "snapshot/count_color.h"
#include "snapshot/multi_color.h"
#include "snapshot/pixel_color.h"
#include "snapshot/shape.h"

namespace vesk {

// CountColor(iLeft, iTop, iRight, iBottom, strColor, Similar) -> count or -1
VESK_METHOD(CountColor) {
  result.i = CountColor(host.platform, args[0].i, args[1].i, args[2].i,
                        args[3].i, args[4].text, args[5].f);
}

// FindMultiColor(iLeft, iTop, iRight, iBottom, strColor, cmpColor, Similar)
// is FindMultiColorEx scanning forward.
VESK_METHOD(FindMultiColor) {
  result.text = FindMultiColorEx(host.platform, args[0].i, args[1].i, args[2].i,
                                 args[3].i, args[4].text, args[5].text,
                                 args[6].f, kScanForward);
}

// FindMultiColorEx(iLeft, iTop, iRight, iBottom, strColor, cmpColor, Similar,
// iType) -> "x|y" or "-1|-1"
VESK_METHOD(FindMultiColorEx) {
  result.text = FindMultiColorEx(host.platform, args[0].i, args[1].i, args[2].i,
                                 args[3].i, args[4].text, args[5].text,
                                 args[6].f, args[7].i);
}

// FindShape(iLeft, iTop, iRight, iBottom, cmpColor, Similar) -> "x|y" or "-1|-1"
VESK_METHOD(FindShape) {
  result.text = FindShape(host.platform, args[0].i, args[1].i, args[2].i,
                          args[3].i, args[4].text, args[5].f);
}

// GetPixelColor(x, y, iStyle) -> "BBGGRR", or "-1" when the point cannot be copied
VESK_METHOD(GetPixelColor) {
  result.text = GetPixelColor(host.platform, args[0].i, args[1].i, args[2].i);
}

}  // namespace vesk
