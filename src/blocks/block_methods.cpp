#include "blocks/block_methods.h"

#include <new>
#include <vector>

#include "capture/screen_image.h"
#include "search/color_target.h"

namespace vesk {

namespace {

const char kNoBlock[] = "-1,-1,-1,-1";

LabelRequest RequestFor(int32_t nLeft, int32_t nTop, int32_t nRight,
                        int32_t nBottom, const std::string& ptszColor,
                        float fSimilarity) {
  LabelRequest request;
  request.left = nLeft;
  request.top = nTop;
  request.right = nRight;
  request.bottom = nBottom;
  request.target = ParseColorTarget(ptszColor.c_str());
  request.threshold = fSimilarity;
  return request;
}

}  // namespace

int32_t CountBlockNum(Platform& platform, int32_t nLeft, int32_t nTop,
                      int32_t nRight, int32_t nBottom,
                      const std::string& ptszColor, float fSimilarity) {
  ScreenImage image;
  if (!TakeScreenImage(platform, image, kSrcCopyCaptureBlt)) return 0;
  int32_t count = 0;
  const LabelRequest request =
      RequestFor(nLeft, nTop, nRight, nBottom, ptszColor, fSimilarity);
  if (CountRootPieces(image, request, count) != LabelStatus::kOk)
    return 0;
  return count;
}

std::string GetBlockRange(Platform& platform, int32_t nLeft, int32_t nTop,
                          int32_t nRight, int32_t nBottom,
                          const std::string& ptszColor, float fSimilarity) {
  try {
    ScreenImage image;
    if (!TakeScreenImage(platform, image, kSrcCopyCaptureBlt)) return kNoBlock;
    std::vector<BlockPiece> pieces;
    const LabelRequest request =
        RequestFor(nLeft, nTop, nRight, nBottom, ptszColor, fSimilarity);
    if (LabelBlocks(image, request, pieces) != LabelStatus::kOk)
      return kNoBlock;
    image.pixels.reset();  // the text may need the room
    const std::vector<BlockBounds> blocks = ResolveBlocks(pieces);
    pieces = std::vector<BlockPiece>();
    return FormatBlockRanges(blocks);
  } catch (const std::bad_alloc&) {
    return kNoBlock;
  }
}

}  // namespace vesk
