#include "blocks/block_methods.h"

#include <new>
#include <vector>

#include "capture/screen_image.h"
#include "search/color_target.h"

namespace vesk {

namespace {

const char kNoBlock[] = "-1,-1,-1,-1";

// The screen lines that the labelling of the rectangle reads, in one copy.
bool TakeImageFor(Platform& platform, int32_t nLeft, int32_t nTop,
                  int32_t nRight, int32_t nBottom, ScreenImage& image) {
  return TakeScreenRegion(platform, image, kSrcCopyCaptureBlt, nLeft, nTop,
                          nRight, nBottom);
}

// The rectangle in the coordinates of its image (IntoImage): the labelling
// reads the image as a screen of its size, and every pixel of the rectangle
// reads what it reads on the whole screen.
LabelRequest RequestFor(const ScreenImage& image, int32_t nLeft, int32_t nTop,
                        int32_t nRight, int32_t nBottom,
                        const std::string& ptszColor, float fSimilarity) {
  LabelRequest request;
  request.left = IntoImage(nLeft, image.originX);
  request.top = IntoImage(nTop, image.originY);
  request.right = IntoImage(nRight, image.originX);
  request.bottom = IntoImage(nBottom, image.originY);
  request.target = ParseColorTarget(ptszColor.c_str());
  request.threshold = fSimilarity;
  return request;
}

}  // namespace

int32_t CountBlockNum(Platform& platform, int32_t nLeft, int32_t nTop,
                      int32_t nRight, int32_t nBottom,
                      const std::string& ptszColor, float fSimilarity) {
  ScreenImage image;
  if (!TakeImageFor(platform, nLeft, nTop, nRight, nBottom, image)) return 0;
  int32_t count = 0;
  const LabelRequest request =
      RequestFor(image, nLeft, nTop, nRight, nBottom, ptszColor, fSimilarity);
  if (CountRootPieces(image, request, count) != LabelStatus::kOk)
    return 0;
  return count;
}

std::string GetBlockRange(Platform& platform, int32_t nLeft, int32_t nTop,
                          int32_t nRight, int32_t nBottom,
                          const std::string& ptszColor, float fSimilarity) {
  try {
    ScreenImage image;
    if (!TakeImageFor(platform, nLeft, nTop, nRight, nBottom, image))
      return kNoBlock;
    std::vector<BlockPiece> pieces;
    const LabelRequest request =
        RequestFor(image, nLeft, nTop, nRight, nBottom, ptszColor, fSimilarity);
    if (LabelBlocks(image, request, pieces) != LabelStatus::kOk)
      return kNoBlock;
    image.pixels.reset();  // the text may need the room
    std::vector<BlockBounds> blocks = ResolveBlocks(pieces);
    pieces = std::vector<BlockPiece>();
    // Back in screen coordinates: every bound lies inside the rectangle.
    for (BlockBounds& b : blocks) {
      b.left += image.originX;
      b.right += image.originX;
      b.top += image.originY;
      b.bottom += image.originY;
    }
    return FormatBlockRanges(blocks);
  } catch (const std::bad_alloc&) {
    return kNoBlock;
  }
}

}  // namespace vesk
