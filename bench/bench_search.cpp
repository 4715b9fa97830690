// The region searches on a 1920 x 1080 screen of 32-bit pixels, beside the
// streaming read (BM_StreamingRead) of a buffer of the same size:
//   FindColor of a color that occurs nowhere at similarity 0.9 (the walk over
//   every point), and the same walk point by point with the similarity
//   formula, for comparison;
//   FindColorBlock of a 10 x 10 block on a screen that is the color almost
//   everywhere, with one other pixel every 9 columns and 9 rows, so that no
//   block fits and almost every anchor passes its corners; and the same
//   screen with no two rows alike in their bytes (the fourth bytes random);
//   one IsDisplayDead comparison of the whole screen in two equal images, and
//   the streaming read of both images for comparison.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_common.h"
#include "capture/platform.h"
#include "capture/screen_image.h"
#include "color/similarity.h"
#include "search/find_color.h"
#include "search/find_color_block.h"
#include "search/is_display_dead.h"

namespace {

using vesk::ColorTarget;
using vesk::PixelImage;
using vesk::bench::kHeight;
using vesk::bench::kWidth;

PixelImage ImageOf(const std::vector<uint32_t>& words) {
  PixelImage image;
  image.Hold(kWidth, kHeight, vesk::PixelWords(new uint32_t[words.size()]));
  std::memcpy(image.pixels.get(), words.data(), words.size() * 4);
  return image;
}

// Noise from which every pixel similar to the target at `threshold` has
// been moved away, so that the search walks every point.
std::vector<uint32_t> NoiseWithout(const ColorTarget& target, float threshold) {
  std::vector<uint32_t> px = vesk::bench::NoiseBuffer(7);
  for (uint32_t& p : px) {
    uint8_t b[4];
    std::memcpy(b, &p, 4);
    while (vesk::IsColorSimilar(target.bytes, b, threshold)) b[0] ^= 0x80;
    std::memcpy(&p, b, 4);
  }
  return px;
}

const char kTargetText[] = "3C7A1E";

void BM_FindColor_Absent_090(benchmark::State& state) {
  const ColorTarget target = vesk::ParseColorTarget(kTargetText);
  const PixelImage image = ImageOf(NoiseWithout(target, 0.9f));
  for (auto _ : state) {
    const vesk::FoundPoint p = vesk::FindColorInImage(image, 0, 0, kWidth - 1, kHeight - 1,
                                                      target, 0, 0.9f);
    benchmark::DoNotOptimize(p);
    if (p.found) state.SkipWithError("the color was found");
  }
  vesk::bench::SetFramesProcessed(state);
}
BENCHMARK(BM_FindColor_Absent_090)->Unit(benchmark::kMicrosecond);

// The plain walk: every point read through PixelAt and tested with the
// similarity formula.
void BM_FindColor_Absent_090_PointByPoint(benchmark::State& state) {
  const ColorTarget target = vesk::ParseColorTarget(kTargetText);
  const PixelImage image = ImageOf(NoiseWithout(target, 0.9f));
  for (auto _ : state) {
    bool found = false;
    for (int32_t y = 0; y < kHeight && !found; ++y)
      for (int32_t x = 0; x < kWidth && !found; ++x)
        found = vesk::IsColorSimilar(target.bytes, vesk::PixelAt(image, x, y), 0.9f);
    benchmark::DoNotOptimize(found);
  }
  vesk::bench::SetFramesProcessed(state);
}
BENCHMARK(BM_FindColor_Absent_090_PointByPoint)->Unit(benchmark::kMicrosecond);

// The screen of the color with one other pixel every 9 columns and 9 rows;
// `rowsRepeat` false gives every pixel a random fourth byte, so that no two
// rows are the same bytes while their colors stay those of the screen.
void FindColorBlockNoFullBlock(benchmark::State& state, bool rowsRepeat) {
  const uint32_t ink = 0x001E7A3C;  // color text 3C7A1E
  std::vector<uint32_t> px(vesk::bench::kPixels, ink);
  for (int32_t y = 8; y < kHeight; y += 9)
    for (int32_t x = 8; x < kWidth; x += 9) px[static_cast<size_t>(y) * kWidth + x] = 0x00FFFFFF;
  if (!rowsRepeat) {
    vesk::bench::Lcg rng(11);
    for (uint32_t& p : px) p = (p & 0x00FFFFFFu) | (rng.Next() & 0xFF000000u);
  }
  const PixelImage image = ImageOf(px);
  const ColorTarget target = vesk::ParseColorTarget(kTargetText);
  for (auto _ : state) {
    const vesk::FoundPoint p = vesk::FindColorBlockInImage(
        image, 0, 0, kWidth - 1, kHeight - 1, target, 10, 10, 0, 0.9f);
    benchmark::DoNotOptimize(p);
    if (p.found) state.SkipWithError("a block was found");
  }
  vesk::bench::SetFramesProcessed(state);
}
void BM_FindColorBlock_10x10_NoFullBlock(benchmark::State& state) {
  FindColorBlockNoFullBlock(state, true);
}
void BM_FindColorBlock_10x10_NoFullBlock_NoRowRepeats(benchmark::State& state) {
  FindColorBlockNoFullBlock(state, false);
}
BENCHMARK(BM_FindColorBlock_10x10_NoFullBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindColorBlock_10x10_NoFullBlock_NoRowRepeats)->Unit(benchmark::kMicrosecond);

void BM_IsDisplayDead_CompareEqualScreens(benchmark::State& state) {
  const std::vector<uint32_t> px = vesk::bench::NoiseBuffer(3);
  const PixelImage first = ImageOf(px);
  const PixelImage next = ImageOf(px);
  for (auto _ : state) {
    const bool same = vesk::RectUnchanged(first, next, 0, 0, kWidth - 1, kHeight - 1);
    benchmark::DoNotOptimize(same);
    if (!same) state.SkipWithError("the images differ");
  }
  vesk::bench::SetFramesProcessed(state);
}
BENCHMARK(BM_IsDisplayDead_CompareEqualScreens)->Unit(benchmark::kMicrosecond);

// The streaming read of both images of the comparison, one after the other:
// the memory-bound pace of anything that looks at two screens.
void BM_IsDisplayDead_StreamingReadOfBothImages(benchmark::State& state) {
  const std::vector<uint32_t> a = vesk::bench::NoiseBuffer(3);
  const std::vector<uint32_t> b = vesk::bench::NoiseBuffer(3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(vesk::bench::SumWords(a.data(), a.size()) +
                             vesk::bench::SumWords(b.data(), b.size()));
  }
  vesk::bench::SetFramesProcessed(state);
}
BENCHMARK(BM_IsDisplayDead_StreamingReadOfBothImages)->Unit(benchmark::kMicrosecond);

}  // namespace
