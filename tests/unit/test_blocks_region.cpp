// CountBlockNum and GetBlockRange copy only the screen lines their labelling
// reads: their answers compared, on random screens and rectangles that reach
// past every edge and out to the 32-bit limits, with the labelling of an
// image of the whole screen.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "blocks/block_label.h"
#include "blocks/block_methods.h"
#include "color/similarity.h"
#include "fake_platform.h"
#include "region_cases.h"

namespace vesk {
namespace {

using test::FakePlatform;
using test::RandomFrame;
using test::RandomRect;
using test::Rect;

TEST(RegionBlocksTest, CountAndRangesAgreeWithTheWholeScreen) {
  const char* const colors[] = {"FF0000", "000000", "FA0000", "07C809"};
  const float thresholds[] = {1.0f, 0.9f, -1.0f};
  std::mt19937 rng(1604);
  for (int trial = 0; trial < 4000; ++trial) {
    const int32_t w = 1 + static_cast<int32_t>(rng() % 12);
    const int32_t h = 1 + static_cast<int32_t>(rng() % 12);
    FakePlatform platform(w, h);
    platform.frame() = RandomFrame(rng, w, h);
    const PixelImage whole = test::WholeOf(platform.frame());
    Rect r = RandomRect(rng, w, h);
    // Rectangles whose grid would be too large fail alike on both sides;
    // most are kept small enough to be labelled.
    if (rng() % 4 != 0) {
      // Sums in 64 bits: an edge near the 32-bit limit keeps its own side.
      const int64_t right = static_cast<int64_t>(r.left) + static_cast<int64_t>(rng() % 40) - 5;
      const int64_t bottom = static_cast<int64_t>(r.top) + static_cast<int64_t>(rng() % 40) - 5;
      r.right = (right > INT32_MAX || right < INT32_MIN) ? r.left : static_cast<int32_t>(right);
      r.bottom = (bottom > INT32_MAX || bottom < INT32_MIN) ? r.top : static_cast<int32_t>(bottom);
    }
    const std::string color = colors[rng() % 4];
    const float similarity = thresholds[rng() % 3];

    LabelRequest request;
    request.left = r.left;
    request.top = r.top;
    request.right = r.right;
    request.bottom = r.bottom;
    request.target = ParseColorTarget(color.c_str());
    request.threshold = similarity;
    std::vector<BlockPiece> pieces;
    std::string expectedRanges = "-1,-1,-1,-1";
    int32_t expectedCount = 0;
    if (LabelBlocks(whole, request, pieces) == LabelStatus::kOk) {
      const std::vector<BlockBounds> blocks = ResolveBlocks(pieces);
      expectedRanges = FormatBlockRanges(blocks);
      expectedCount = static_cast<int32_t>(blocks.size());
    }
    const std::string where = "screen " + std::to_string(w) + "x" + std::to_string(h) +
                              " rect " + std::to_string(r.left) + "," +
                              std::to_string(r.top) + "," + std::to_string(r.right) +
                              "," + std::to_string(r.bottom);
    ASSERT_EQ(RunGetBlockRange(platform, {r.left, r.top, r.right, r.bottom, color,
                                          similarity}).answer,
              expectedRanges)
        << where;
    ASSERT_EQ(RunCountBlockNum(platform, {r.left, r.top, r.right, r.bottom, color,
                                          similarity}).answer,
              expectedCount)
        << where;
    ASSERT_TRUE(test::CopiesWithinRegion(platform, w, h, r)) << where;
  }
}

}  // namespace
}  // namespace vesk
