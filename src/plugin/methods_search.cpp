#include "plugin/methods.h"
#include "search/find_color.h"
#include "search/find_color_block.h"
#include "search/is_display_dead.h"

namespace vesk {
namespace {

// The call records, from the arguments in the order of the table's rows.

FindColorCall FindColorCallOf(const std::vector<Argument>& args) {
  // nLeft, nTop, nRight, nBottom, ptszColor, nDirect, fSimilarity
  return FindColorCall{args[0].i, args[1].i, args[2].i, args[3].i,
                       args[4].text, args[5].i, args[6].f};
}

FindColorBlockCall FindColorBlockCallOf(const std::vector<Argument>& args) {
  // nLeft, nTop, nRight, nBottom, ptszColor, nWidth, nHeight, nDirect, fSimilarity
  return FindColorBlockCall{args[0].i, args[1].i, args[2].i, args[3].i, args[4].text,
                            args[5].i, args[6].i, args[7].i, args[8].f};
}

IsDisplayDeadCall IsDisplayDeadCallOf(const std::vector<Argument>& args) {
  // nLeft, nTop, nRight, nBottom, nWaitTime
  return IsDisplayDeadCall{args[0].i, args[1].i, args[2].i, args[3].i, args[4].i};
}

}  // namespace

VESK_METHOD(FindColor) { RunMethod(host, RunFindColor, FindColorCallOf(args), result.text); }

VESK_METHOD(FindColorBlock) {
  RunMethod(host, RunFindColorBlock, FindColorBlockCallOf(args), result.text);
}

VESK_METHOD(IsDisplayDead) {
  RunMethod(host, RunIsDisplayDead, IsDisplayDeadCallOf(args), result.b);
}

}  // namespace vesk
