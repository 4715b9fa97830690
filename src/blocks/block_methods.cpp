#include "blocks/block_methods.h"

#include <new>
#include <vector>

#include "capture/screen_image.h"
#include "search/color_target.h"

namespace vesk {

namespace {

const char kNoBlock[] = "-1,-1,-1,-1";

LabelRequest RequestFor(const BlockQuery& query) {
  LabelRequest request;
  request.left = query.left;
  request.top = query.top;
  request.right = query.right;
  request.bottom = query.bottom;
  request.target = ParseColorTarget(query.color ? query.color : "");
  request.threshold = query.similarity;
  return request;
}

}  // namespace

int32_t CountBlockNum(Platform& platform, const BlockQuery& query) {
  ScreenImage image;
  if (!TakeScreenImage(platform, image, kSrcCopyCaptureBlt)) return 0;
  int32_t count = 0;
  if (CountRootPieces(image, RequestFor(query), count) != LabelStatus::kOk)
    return 0;
  return count;
}

std::string GetBlockRange(Platform& platform, const BlockQuery& query) {
  try {
    ScreenImage image;
    if (!TakeScreenImage(platform, image, kSrcCopyCaptureBlt)) return kNoBlock;
    std::vector<BlockPiece> pieces;
    if (LabelBlocks(image, RequestFor(query), pieces) != LabelStatus::kOk)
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
