#include "plugin/methods.h"
#include "search/find_color.h"
#include "search/find_color_block.h"
#include "search/is_display_dead.h"

namespace vesk {

// FindColor(nLeft, nTop, nRight, nBottom, ptszColor, nDirect, fSimilarity)
VESK_METHOD(FindColor) {
  result.text = FindColor(host.platform, args[0].i, args[1].i, args[2].i,
                          args[3].i, args[4].text, args[5].i, args[6].f);
}

// FindColorBlock(nLeft, nTop, nRight, nBottom, ptszColor, nWidth, nHeight,
//                nDirect, fSimilarity)
VESK_METHOD(FindColorBlock) {
  result.text = FindColorBlock(host.platform, args[0].i, args[1].i, args[2].i,
                               args[3].i, args[4].text, args[5].i,
                               args[6].i, args[7].i, args[8].f);
}

// IsDisplayDead(nLeft, nTop, nRight, nBottom, nWaitTime)
VESK_METHOD(IsDisplayDead) {
  result.b = IsDisplayDead(host.platform, args[0].i, args[1].i, args[2].i,
                           args[3].i, args[4].i);
}

}  // namespace vesk
