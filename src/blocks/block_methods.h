// CountBlockNum and GetBlockRange: the connected blocks of a color in a
// screen rectangle, on a fresh copy of the screen lines the rectangle reads.
#pragma once

#include <cstdint>
#include <string>

#include "blocks/block_label.h"
#include "capture/platform.h"

namespace vesk {

// Number of blocks; 0 when there is none, when the screen cannot be copied
// and when the label grid cannot be had.
int32_t CountBlockNum(Platform& platform, int32_t nLeft, int32_t nTop,
                      int32_t nRight, int32_t nBottom,
                      const std::string& ptszColor, float fSimilarity);

// "x,y,width,height" of every block, the block whose first pixel comes last in
// the row-by-row scan first, joined by "|"; "-1,-1,-1,-1" when there is none,
// when the screen cannot be copied and when the memory of the labelling or of
// the text cannot be had.
std::string GetBlockRange(Platform& platform, int32_t nLeft, int32_t nTop,
                          int32_t nRight, int32_t nBottom,
                          const std::string& ptszColor, float fSimilarity);

}  // namespace vesk
