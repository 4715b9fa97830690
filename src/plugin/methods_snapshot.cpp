#include "plugin/methods.h"
#include "snapshot/count_color.h"
#include "snapshot/multi_color.h"
#include "snapshot/pixel_color.h"
#include "snapshot/shape.h"

namespace vesk {
namespace {

// The call records, from the arguments in the order of the table's rows.

CountColorCall CountColorCallOf(const std::vector<Argument>& args) {
  // iLeft, iTop, iRight, iBottom, strColor, Similar
  return CountColorCall{args[0].i, args[1].i, args[2].i, args[3].i, args[4].text, args[5].f};
}

// FindMultiColor has no iType: it scans forward.
FindMultiColorCall FindMultiColorCallOf(const std::vector<Argument>& args, bool withIType) {
  // iLeft, iTop, iRight, iBottom, strColor, cmpColor, Similar[, iType]
  return FindMultiColorCall{args[0].i, args[1].i,    args[2].i,
                            args[3].i, args[4].text, args[5].text,
                            args[6].f, withIType ? args[7].i : kScanForward};
}

FindShapeCall FindShapeCallOf(const std::vector<Argument>& args) {
  // iLeft, iTop, iRight, iBottom, cmpColor, Similar
  return FindShapeCall{args[0].i, args[1].i, args[2].i, args[3].i, args[4].text, args[5].f};
}

GetPixelColorCall GetPixelColorCallOf(const std::vector<Argument>& args) {
  // x, y, iStyle
  return GetPixelColorCall{args[0].i, args[1].i, args[2].i};
}

}  // namespace

// -> count or -1
VESK_METHOD(CountColor) { RunMethod(host, RunCountColor, CountColorCallOf(args), result.i); }

// FindMultiColor is FindMultiColorEx scanning forward.
VESK_METHOD(FindMultiColor) {
  RunMethod(host, RunFindMultiColor, FindMultiColorCallOf(args, false), result.text);
}

// -> "x|y" or "-1|-1"
VESK_METHOD(FindMultiColorEx) {
  RunMethod(host, RunFindMultiColor, FindMultiColorCallOf(args, true), result.text);
}

// -> "x|y" or "-1|-1"
VESK_METHOD(FindShape) { RunMethod(host, RunFindShape, FindShapeCallOf(args), result.text); }

// -> "BBGGRR", or "-1" when the point cannot be copied
VESK_METHOD(GetPixelColor) {
  RunMethod(host, RunGetPixelColor, GetPixelColorCallOf(args), result.text);
}

}  // namespace vesk
