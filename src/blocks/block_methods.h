// CountBlockNum and GetBlockRange: the connected blocks of a color in a
// screen rectangle, on a fresh copy of the screen lines the rectangle reads.
#pragma once

#include <cstdint>
#include <string>

#include "blocks/block_label.h"
#include "capture/platform.h"

namespace vesk {

// Number of blocks; 0 when there is none, when the screen cannot be copied
// and when the label grid cannot be had. A rectangle of any size is answered
// exactly when it lies on the screen or no pixel of the screen's edges that
// it replicates matches; otherwise its grid must fit LabelGridLimit
// (block_label.h). When the
// answer is the failure answer for that reason and `note` is given, it
// receives a line that says so.
int32_t CountBlockNum(Platform& platform, int32_t nLeft, int32_t nTop,
                      int32_t nRight, int32_t nBottom,
                      const std::string& ptszColor, float fSimilarity,
                      std::string* note = nullptr);

// "x,y,width,height" of every block, the block whose first pixel comes last in
// the row-by-row scan first, joined by "|"; "-1,-1,-1,-1" when there is none,
// when the screen cannot be copied and when the memory of the labelling or of
// the text cannot be had.
// The limits and `note` are those of CountBlockNum.
std::string GetBlockRange(Platform& platform, int32_t nLeft, int32_t nTop,
                          int32_t nRight, int32_t nBottom,
                          const std::string& ptszColor, float fSimilarity,
                          std::string* note = nullptr);

}  // namespace vesk
