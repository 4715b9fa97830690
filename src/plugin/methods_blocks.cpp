#include "blocks/block_methods.h"
#include "plugin/methods.h"

namespace vesk {

// CountBlockNum(nLeft, nTop, nRight, nBottom, ptszColor, fSimilarity)
VESK_METHOD(CountBlockNum) {
  result.i = CountBlockNum(host.platform, args[0].i, args[1].i, args[2].i,
                           args[3].i, args[4].text, args[5].f, host.notes);
}

// GetBlockRange(nLeft, nTop, nRight, nBottom, ptszColor, fSimilarity)
VESK_METHOD(GetBlockRange) {
  result.text = GetBlockRange(host.platform, args[0].i, args[1].i, args[2].i,
                              args[3].i, args[4].text, args[5].f, host.notes);
}

}  // namespace vesk
