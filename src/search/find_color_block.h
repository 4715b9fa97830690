// FindColorBlock: the first solid block of a color of a given size in a
// screen rectangle, its anchors walked in one of four scan orders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "capture/evidence.h"
#include "capture/platform.h"
#include "color/similarity.h"
#include "search/find_color.h"

namespace vesk {

// The walk of FindColorBlock over one image. The anchors (top-left pixels of
// the blocks) are the points of (left, top) .. (right - width + 1,
// bottom - height + 1), so that every block lying inside the rectangle can
// be found; an anchor passes when every pixel of its width x height block,
// read with PixelAt, is similar to the target. Gives exactly the answer of
// the anchor-by-anchor walk, in time bounded by the screen's size. The image
// is the whole screen, or the region of the rectangle's walk. Finds
// nothing for a width or height below 1, a block larger than the rectangle,
// a reversed rectangle or an order outside 0..3; nothing either when the
// working memory cannot be had.
FoundPoint FindColorBlockInImage(const PixelImage& image, int32_t left,
                                 int32_t top, int32_t right, int32_t bottom,
                                 const ColorTarget& target, int32_t width,
                                 int32_t height, int32_t order, float threshold);

// FindColorBlock(nLeft, nTop, nRight, nBottom, ptszColor, nWidth, nHeight,
// nDirect, fSimilarity).
struct FindColorBlockCall {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::string color;
  int32_t width = 0, height = 0;
  int32_t direct = 0;
  float similarity = 1.0f;
};

// A rectangle of the screen whose every pixel matches; w == 0: none.
struct SolidBlock {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

// What came closest (find_color_block_evidence.h).
struct FindColorBlockEvidence {
  bool captured = false;
  EmptyWalk empty = EmptyWalk::kNone;
  // The largest solid block of the color at the call's similarity, on the
  // screen part of the rectangle.
  SolidBlock largest;
  bool reachable = false;  // some block of the asked size lies in the rectangle
  float threshold = 0.0f;  // the largest threshold at which such a block is found
  FoundPoint at;           // FindColorBlock's answer at `threshold`
};

struct FindColorBlockOutcome {
  std::string answer;  // "x|y" of the block's top-left pixel, or "-1|-1"
  FoundPoint found;
  std::optional<FindColorBlockEvidence> evidence;  // with ask.explain
};

// The method: one image of the screen lines of the rectangle
// (TakeScreenRegion), then the walk of the anchors.
FindColorBlockOutcome RunFindColorBlock(Platform& platform, const FindColorBlockCall& call,
                                        const Ask& ask = Ask());

}  // namespace vesk
