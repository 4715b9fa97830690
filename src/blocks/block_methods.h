// CountBlockNum and GetBlockRange: the connected blocks of a color in a
// screen rectangle, on a fresh copy of the screen lines the rectangle reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "blocks/block_label.h"
#include "capture/evidence.h"
#include "capture/platform.h"

namespace vesk {

// CountBlockNum and GetBlockRange(nLeft, nTop, nRight, nBottom, ptszColor,
// fSimilarity).
struct BlockCall {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::string color;
  float similarity = 1.0f;
};

// The number of blocks at the call's similarity and one step of
// NearbySimilarities to each side (the labelling costs as much as the
// call), the call's own being its answer's; the matching pixels; with
// ask.mark, for GetBlockRange, the blocks in the answer's order.
struct BlockEvidence : CountEvidence {
  std::vector<BlockBounds> blocks;
};

// The answer of CountBlockNum: the number of blocks; 0 when there is none,
// when the screen cannot be copied and when the label grid cannot be had.
// A rectangle of any size is answered exactly when it lies on the screen or
// no pixel of the screen's edges that it replicates matches; otherwise its
// grid must fit LabelGridLimit (block_label.h), and `note` says when the
// answer is the failure answer for that reason.
struct CountBlockNumOutcome {
  int32_t answer = 0;
  std::string note;
  std::optional<BlockEvidence> evidence;  // with ask.explain or ask.mark
};

// The answer of GetBlockRange: "x,y,width,height" of every block, the
// block whose first pixel comes last in the row-by-row scan first, joined
// by "|"; "-1,-1,-1,-1" when there is none, when the screen cannot be
// copied and when the memory of the labelling or of the text cannot be
// had. The limits and `note` are those of CountBlockNum.
struct GetBlockRangeOutcome {
  std::string answer;
  std::string note;
  std::optional<BlockEvidence> evidence;  // with ask.explain or ask.mark
};

CountBlockNumOutcome RunCountBlockNum(Platform& platform, const BlockCall& call,
                                      const Ask& ask = Ask());
GetBlockRangeOutcome RunGetBlockRange(Platform& platform, const BlockCall& call,
                                      const Ask& ask = Ask());

}  // namespace vesk
