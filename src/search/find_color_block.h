// FindColorBlock: the first solid block of a color of a given size in a
// screen rectangle, its anchors walked in one of four scan orders.
#pragma once

#include <cstdint>
#include <string>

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

// The method: one image of the screen lines of the rectangle
// (TakeScreenRegion), then the walk of the anchors.
std::string FindColorBlock(Platform& platform, int32_t nLeft, int32_t nTop,
                           int32_t nRight, int32_t nBottom,
                           const std::string& ptszColor, int32_t nWidth,
                           int32_t nHeight, int32_t nDirect, float fSimilarity);

}  // namespace vesk
