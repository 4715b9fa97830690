// CountBlockNum and GetBlockRange: the connected blocks of a color in a
// screen rectangle, on a fresh copy of the whole screen.
#pragma once

#include <cstdint>
#include <string>

#include "blocks/block_label.h"
#include "capture/platform.h"

namespace vesk {

struct BlockQuery {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  const char* color = "";
  float similarity = 1.0f;
};

// Number of blocks; 0 when there is none, when the screen cannot be copied
// and when the label grid cannot be had.
int32_t CountBlockNum(Platform& platform, const BlockQuery& query);

// "x,y,width,height" of every block, the block whose first pixel comes last in
// the row-by-row scan first, joined by "|"; "-1,-1,-1,-1" when there is none,
// when the screen cannot be copied and when the memory of the labelling or of
// the text cannot be had.
std::string GetBlockRange(Platform& platform, const BlockQuery& query);

}  // namespace vesk
