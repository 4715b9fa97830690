#include "blocks/block_methods.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "capture/screen_image.h"
#include "color/similarity.h"
#include "color/thresholds.h"

namespace vesk {

namespace {

const char kNoBlock[] = "-1,-1,-1,-1";

// The rectangle in screen coordinates: the labelling reads the region image
// through its origin, and every pixel of the rectangle reads what it reads
// on the whole screen. Its grid may be as large as the screen's.
LabelRequest RequestFor(Platform& platform, const BlockCall& call) {
  LabelRequest request;
  request.maxGridCells = LabelGridLimit(platform.ScreenWidth(), platform.ScreenHeight());
  request.left = call.left;
  request.top = call.top;
  request.right = call.right;
  request.bottom = call.bottom;
  request.target = ParseColorTarget(call.color.c_str());
  request.threshold = call.similarity;
  request.work = KeptLabelWork(platform);
  return request;
}

// Why a rectangle got the failure answer when its grid was too large; only
// a rectangle that reaches past the screen can need such a grid.
std::string NoteOf(LabelStatus status, const char* method, const LabelRequest& request) {
  if (status != LabelStatus::kGridTooLarge) return "";
  return std::string(method) + ": the rectangle " + std::to_string(request.left) + "," +
         std::to_string(request.top) + "," + std::to_string(request.right) + "," +
         std::to_string(request.bottom) +
         " reaches past the screen where pixels of the screen's edge match the color, and "
         "labelling it takes more than " + std::to_string(request.maxGridCells) +
         " grid cells: the answer is the failure answer, not the blocks";
}

// The matching pixels of the rectangle's part on the screen.
PixelMask MatchedOnScreen(Platform& platform, const PixelImage& image, const LabelRequest& r) {
  PixelMask mask;
  if (!mask.ResetOnScreen(r.left, r.top, r.right, r.bottom, platform.ScreenWidth(),
                          platform.ScreenHeight())) {
    return mask;
  }
  for (int64_t y = mask.top(); y < static_cast<int64_t>(mask.top()) + mask.height(); ++y) {
    for (int64_t x = mask.left(); x < static_cast<int64_t>(mask.left()) + mask.width(); ++x) {
      const uint8_t* pixel = PixelAt(image, static_cast<int32_t>(x), static_cast<int32_t>(y));
      if (IsColorSimilar(r.target.bytes, pixel, r.threshold)) mask.Set(x, y);
    }
  }
  return mask;
}

// The evidence of a labelling that gave `count` blocks: the counts at the
// nearby similarities and the matching pixels.
BlockEvidence ExplainBlocks(Platform& platform, const PixelImage& image, LabelRequest request,
                            int32_t count, const Ask& ask) {
  BlockEvidence e;
  e.captured = true;
  if (ask.explain) {
    const float asked = request.threshold;
    for (float similarity : NearbySimilarities(asked)) {
      if (similarity != asked && std::fabs(static_cast<double>(similarity) - asked) > 0.051) continue;
      int32_t n = count;
      if (similarity != asked) {
        request.threshold = similarity;
        if (CountRootPieces(image, request, n) != LabelStatus::kOk) n = 0;
      }
      e.nearby.emplace_back(similarity, n);
    }
    request.threshold = asked;
  }
  if (ask.mark) e.matched = MatchedOnScreen(platform, image, request);
  return e;
}

}  // namespace

CountBlockNumOutcome RunCountBlockNum(Platform& platform, const BlockCall& call, const Ask& ask) {
  CountBlockNumOutcome outcome;
  // The screen lines that the labelling of the rectangle reads, in one copy.
  const PixelImage image = TakeScreenRegion(platform, call.left, call.top, call.right, call.bottom);
  if (image.holds()) {
    int32_t count = 0;
    const LabelRequest request = RequestFor(platform, call);
    const LabelStatus status = CountRootPieces(image, request, count);
    outcome.note = NoteOf(status, "CountBlockNum", request);
    outcome.answer = status == LabelStatus::kOk ? count : 0;
    if (ask.any()) outcome.evidence = ExplainBlocks(platform, image, request, outcome.answer, ask);
  } else if (ask.any()) {
    outcome.evidence = BlockEvidence();
  }
  return outcome;
}

GetBlockRangeOutcome RunGetBlockRange(Platform& platform, const BlockCall& call, const Ask& ask) {
  GetBlockRangeOutcome outcome;
  outcome.answer = kNoBlock;
  if (ask.any()) outcome.evidence = BlockEvidence();
  try {
    PixelImage image = TakeScreenRegion(platform, call.left, call.top, call.right, call.bottom);
    if (!image.holds()) return outcome;
    std::vector<BlockBounds> blocks;
    const LabelRequest request = RequestFor(platform, call);
    const LabelStatus status = LabelBlockRoots(image, request, blocks);
    outcome.note = NoteOf(status, "GetBlockRange", request);
    if (status != LabelStatus::kOk) blocks.clear();
    if (ask.any()) {
      outcome.evidence = ExplainBlocks(platform, image, request,
                                       static_cast<int32_t>(blocks.size()), ask);
      // In the answer's order: the block whose first pixel comes last first.
      if (ask.mark) outcome.evidence->blocks.assign(blocks.rbegin(), blocks.rend());
    }
    if (status != LabelStatus::kOk) return outcome;
    image.pixels.reset();  // the text may need the room
    outcome.answer = FormatBlockRangesLastFirst(blocks);
  } catch (const std::bad_alloc&) {
    outcome.answer = kNoBlock;
    if (outcome.evidence) outcome.evidence->blocks.clear();  // none drawn: none answered
  }
  return outcome;
}

}  // namespace vesk
