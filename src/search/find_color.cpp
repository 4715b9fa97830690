#include "search/find_color.h"

#include "capture/point_text.h"
#include "capture/screen_image.h"
#include "search/screen_scan.h"

namespace vesk {

int32_t ScanOrderOf(int32_t direct) {
  const int32_t order = direct % 4;
  return order < 0 ? -1 : order;
}

std::string FormatFoundPoint(const FoundPoint& point) {
  return point.found ? FormatPoint(point.x, point.y) : FormatPoint(-1, -1);
}

FoundPoint MovedOutOfImage(const PixelImage& image, FoundPoint point) {
  if (!point.found) return point;
  point.x = static_cast<int32_t>(static_cast<int64_t>(point.x) + image.originX);
  point.y = static_cast<int32_t>(static_cast<int64_t>(point.y) + image.originY);
  return point;
}

namespace {

// The walk in the image's own coordinates, the image standing for a screen
// of its size.
FoundPoint FindColorInLines(const PixelImage& image, int32_t left, int32_t top,
                            int32_t right, int32_t bottom,
                            const ColorTarget& target, int32_t order,
                            float threshold) {
  FoundPoint none;
  if (order < 0 || order > 3 || right < left || bottom < top) return none;
  const ColorMatcher matcher(target, threshold);
  if (matcher.PassesNothing()) return none;

  // Every walked row reading screen row r reads the same pixels, and so does
  // every walked column reading screen column c: the first match of the walk
  // lies in the first screen row (in the walk's direction) that holds a
  // match, at its first matching screen column, reported as the first walked
  // row and column that read them.
  const bool leftToRight = order == 0 || order == 1;
  const bool topDown = order == 0 || order == 2;
  const int32_t c0 = ScreenLineOf(left, image.width);
  const int32_t c1 = ScreenLineOf(right, image.width);
  const int32_t r0 = ScreenLineOf(top, image.height);
  const int32_t r1 = ScreenLineOf(bottom, image.height);
  const int32_t step = topDown ? 1 : -1;
  const int32_t firstRow = topDown ? r0 : r1;
  const int32_t pastRow = topDown ? r1 + 1 : r0 - 1;
  for (int32_t r = firstRow; r != pastRow; r += step) {
    const int32_t c = matcher.FirstInRow(RowAt(image, r), c0, c1, leftToRight);
    if (c < 0) continue;
    FoundPoint point;
    point.found = true;
    point.x = static_cast<int32_t>(leftToRight ? FirstWalkedAt(c, left)
                                               : LastWalkedAt(c, right, image.width));
    point.y = static_cast<int32_t>(topDown ? FirstWalkedAt(r, top)
                                           : LastWalkedAt(r, bottom, image.height));
    return point;
  }
  return none;
}

}  // namespace

FoundPoint FindColorInImage(const PixelImage& image, int32_t left, int32_t top,
                            int32_t right, int32_t bottom,
                            const ColorTarget& target, int32_t order,
                            float threshold) {
  const FoundPoint point = FindColorInLines(
      image, IntoImage(left, image.originX), IntoImage(top, image.originY),
      IntoImage(right, image.originX), IntoImage(bottom, image.originY), target,
      order, threshold);
  return MovedOutOfImage(image, point);
}

std::string FindColor(Platform& platform, int32_t nLeft, int32_t nTop,
                      int32_t nRight, int32_t nBottom, const std::string& ptszColor,
                      int32_t nDirect, float fSimilarity) {
  const int32_t order = ScanOrderOf(nDirect);
  const PixelImage image = TakeScreenRegion(platform, nLeft, nTop, nRight, nBottom);
  if (!image.holds()) return "-1|-1";
  const ColorTarget target = ParseColorTarget(ptszColor.c_str());
  return FormatFoundPoint(FindColorInImage(image, nLeft, nTop, nRight, nBottom,
                                           target, order, fSimilarity));
}

}  // namespace vesk
