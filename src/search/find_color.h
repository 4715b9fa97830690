// FindColor: the first pixel of a color in a screen rectangle, walked in one
// of four scan orders.
#pragma once

#include <cstdint>
#include <string>

#include "capture/platform.h"
#include "color/similarity.h"

namespace vesk {

// The scan order that nDirect names: nDirect % 4, truncated toward zero; a
// negative remainder names none (-1).
int32_t ScanOrderOf(int32_t direct);

// A position a search reports: the walked coordinates, not the clamped ones.
struct FoundPoint {
  bool found = false;
  int32_t x = -1;
  int32_t y = -1;
};

// "x|y", or "-1|-1" when nothing was found.
std::string FormatFoundPoint(const FoundPoint& point);

// The walk of FindColor over one image: the first point of the rectangle
// (left, top) .. (right, bottom), in scan order `order`, whose pixel (read
// with PixelAt) is similar to the target at the threshold. It gives exactly
// the answer of the point-by-point walk, in time bounded by the screen's size
// rather than the rectangle's. The image is the whole screen, or the region
// of the rectangle's walk (TakeScreenRegion). A reversed rectangle (right < left or
// bottom < top) and an order outside 0..3 find nothing.
FoundPoint FindColorInImage(const PixelImage& image, int32_t left, int32_t top,
                            int32_t right, int32_t bottom,
                            const ColorTarget& target, int32_t order,
                            float threshold);

// A point found in image coordinates (IntoImage), back in screen
// coordinates.
FoundPoint MovedOutOfImage(const PixelImage& image, FoundPoint point);

// The method: one image of the screen lines the walk reads (TakeScreenRegion),
// then the walk. "-1|-1" when the image cannot be taken or nothing is found.
std::string FindColor(Platform& platform, int32_t nLeft, int32_t nTop,
                      int32_t nRight, int32_t nBottom, const std::string& ptszColor,
                      int32_t nDirect, float fSimilarity);

}  // namespace vesk
