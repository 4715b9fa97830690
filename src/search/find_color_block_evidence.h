// What came closest when FindColorBlock finds no block, or finds one only
// at a lower similarity: the largest solid block of the color at the call's
// similarity, and the largest similarity at which a block of the asked size
// is found, with FindColorBlock's answer there. Each figure comes from the
// call's own image, through FindColorBlock's own test and walk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "capture/pixel_image.h"
#include "capture/point_text.h"
#include "color/similarity.h"
#include "search/find_color_block.h"
#include "search/screen_scan.h"

namespace vesk {

// The evidence of the call on its image (the screen lines of its rectangle,
// TakeScreenRegion).
FindColorBlockEvidence ExplainFindColorBlock(const PixelImage& image,
                                             const FindColorBlockCall& call);

// The largest rectangle (by area, the first found of that area) whose every
// pixel matches, on the screen part (x0, y0, cw x ch, screen coordinates
// the image holds) of the rectangle: column by column (the reference), and
// with each run of equal heights as one bar (NextHeights, closest_kernels.h).
SolidBlock LargestSolidBlockPlain(const PixelImage& image, const ColorMatcher& matcher,
                                  int64_t x0, int64_t y0, size_t cw, size_t ch);
SolidBlock LargestSolidBlock(const PixelImage& image, const ColorMatcher& matcher, int64_t x0,
                             int64_t y0, size_t cw, size_t ch);

// The two ways of finding the best, over all anchors whose block lies in the
// screen part (x0, y0, cw x ch) of the rectangle, of the least similarity
// in the block: a running minimum over rows and columns, and a search over
// the similarities the pixels have, with FindColorBlock's own walk as the
// test (false when there are too many of them for a short search), and
// into `at`, when given, FindColorBlock's answer at that threshold. The
// search may answer a similarity that shares its float threshold with the
// exact figure; the threshold, which is all a call sees, is the same. The
// explanation uses the search when it can.
double BestBlockByFilter(const PixelImage& image, const ColorTarget& target, int32_t bw,
                         int32_t bh, int64_t x0, int64_t y0, size_t cw, size_t ch);
bool BestBlockBySearch(const PixelImage& image, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, const ColorTarget& target, int32_t bw, int32_t bh,
                       int32_t order, int64_t x0, int64_t y0, size_t cw, size_t ch,
                       double& best, FoundPoint* at = nullptr);

}  // namespace vesk
