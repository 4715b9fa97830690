#include "blocks/block_methods.h"

#include <new>
#include <vector>

#include "capture/screen_image.h"
#include "color/similarity.h"

namespace vesk {

namespace {

const char kNoBlock[] = "-1,-1,-1,-1";

// The rectangle in screen coordinates: the labelling reads the region image
// through its origin, and every pixel of the rectangle reads what it reads
// on the whole screen. Its grid may be as large as the screen's.
LabelRequest RequestFor(Platform& platform, int32_t nLeft, int32_t nTop, int32_t nRight,
                        int32_t nBottom, const std::string& ptszColor,
                        float fSimilarity) {
  LabelRequest request;
  request.maxGridCells = LabelGridLimit(platform.ScreenWidth(), platform.ScreenHeight());
  request.left = nLeft;
  request.top = nTop;
  request.right = nRight;
  request.bottom = nBottom;
  request.target = ParseColorTarget(ptszColor.c_str());
  request.threshold = fSimilarity;
  request.work = KeptLabelWork(platform);
  return request;
}

// Says why a rectangle got the failure answer when its grid was too large;
// only a rectangle that reaches past the screen can need such a grid.
void NoteStatus(LabelStatus status, const char* method, const LabelRequest& request,
                std::string* note) {
  if (!note || status != LabelStatus::kGridTooLarge) return;
  *note = std::string(method) + ": the rectangle " + std::to_string(request.left) + "," +
          std::to_string(request.top) + "," + std::to_string(request.right) + "," +
          std::to_string(request.bottom) +
          " reaches past the screen where pixels of the screen's edge match the color, and "
          "labelling it takes more than " + std::to_string(request.maxGridCells) +
          " grid cells: the answer is the failure answer, not the blocks";
}

}  // namespace

int32_t CountBlockNum(Platform& platform, int32_t nLeft, int32_t nTop,
                      int32_t nRight, int32_t nBottom,
                      const std::string& ptszColor, float fSimilarity,
                      std::string* note) {
  // The screen lines that the labelling of the rectangle reads, in one copy.
  const PixelImage image = TakeScreenRegion(platform, nLeft, nTop, nRight, nBottom);
  if (!image.holds()) return 0;
  int32_t count = 0;
  const LabelRequest request =
      RequestFor(platform, nLeft, nTop, nRight, nBottom, ptszColor, fSimilarity);
  const LabelStatus status = CountRootPieces(image, request, count);
  NoteStatus(status, "CountBlockNum", request, note);
  return status == LabelStatus::kOk ? count : 0;
}

std::string GetBlockRange(Platform& platform, int32_t nLeft, int32_t nTop,
                          int32_t nRight, int32_t nBottom,
                          const std::string& ptszColor, float fSimilarity,
                          std::string* note) {
  try {
    PixelImage image = TakeScreenRegion(platform, nLeft, nTop, nRight, nBottom);
    if (!image.holds()) return kNoBlock;
    std::vector<BlockBounds> blocks;
    const LabelRequest request =
        RequestFor(platform, nLeft, nTop, nRight, nBottom, ptszColor, fSimilarity);
    const LabelStatus status = LabelBlockRoots(image, request, blocks);
    NoteStatus(status, "GetBlockRange", request, note);
    if (status != LabelStatus::kOk) return kNoBlock;
    image.pixels.reset();  // the text may need the room
    return FormatBlockRangesLastFirst(blocks);
  } catch (const std::bad_alloc&) {
    return kNoBlock;
  }
}

}  // namespace vesk
