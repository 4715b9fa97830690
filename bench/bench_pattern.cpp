// The multi-point workers on a 1920 x 1080 buffer laid out as a display
// snapshot, beside BM_StreamingRead. Each reads its strings and tolerance
// per iteration, as a call does, and scans the buffer in place.
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"
#include "snapshot/feature_string.h"
#include "snapshot/multi_color.h"
#include "snapshot/pixel_kernels.h"
#include "snapshot/shape.h"

namespace vesk::bench {
namespace {

// CountColor of 123456 at 0.8 over a whole buffer: every pixel tested.
template <bool kPlain>
void CountOn(benchmark::State& state, const std::vector<uint32_t>& px) {
  int64_t count = 0;
  for (auto _ : state) {
    const uint32_t color = ReadColorWord("123456");
    const int32_t t = ToleranceFromSimilar(0.8f);
    count = kPlain ? CountSimilarPlain(px.data(), px.size(), color, t)
                   : CountSimilar(px.data(), px.size(), color, t);
    benchmark::DoNotOptimize(count);
  }
  state.counters["found"] = static_cast<double>(count);
  SetFramesProcessed(state);
}

// On noise.
template <bool kPlain>
void BM_CountColor(benchmark::State& state) {
  CountOn<kPlain>(state, NoiseBuffer(2));
}
BENCHMARK_TEMPLATE(BM_CountColor, false)->Name("BM_CountColor");
BENCHMARK_TEMPLATE(BM_CountColor, true)->Name("BM_CountColor_plain");

// On a screen of flat areas, a third of them the color itself and a tenth
// of a percent of pixels noise: most steps hold pixels of the color.
template <bool kPlain>
void BM_CountColorAreas(benchmark::State& state) {
  std::vector<uint32_t> px(kPixels);
  const uint32_t flat[] = {0x00563412u, 0x00F0F0F0u, 0x00202020u};
  Lcg rng(6);
  for (size_t i = 0; i < kPixels; ++i) {
    const size_t x = i % kWidth, y = i / kWidth;
    px[i] = rng.Next() % 1000 == 0 ? rng.Next() : flat[(x / 120 + y / 60) % 3];
  }
  CountOn<kPlain>(state, px);
}
BENCHMARK_TEMPLATE(BM_CountColorAreas, false)->Name("BM_CountColor_FlatAreas");
BENCHMARK_TEMPLATE(BM_CountColorAreas, true)->Name("BM_CountColor_FlatAreas_plain");

// Noise whose channels stay at or below 0x7F, so that white is more than 10
// away from every pixel: the first color occurs nowhere.
std::vector<uint32_t> DarkNoise() {
  std::vector<uint32_t> px = NoiseBuffer(3);
  for (uint32_t& p : px) p &= 0xFF7F7F7Fu;
  return px;
}

// FindMultiColorEx whose first color occurs nowhere: a full scan.
template <bool kPlain>
void BM_FindMultiColorExNowhere(benchmark::State& state) {
  const std::vector<uint32_t> px = DarkNoise();
  const int32_t iType = static_cast<int32_t>(state.range(0));
  int64_t found = 0;
  for (auto _ : state) {
    const uint32_t first = ReadColorWord("FFFFFF");
    const FeatureValues f = ParseFeatureString("1|0|0000FF,0|1|-00FF00,2|2|FF0000");
    const int32_t t = ToleranceFromSimilar(0.9f);
    const auto search = kPlain ? FindMultiColorIndexPlain : FindMultiColorIndex;
    found = search(px.data(), kWidth * kHeight, kWidth, first, f.values.get(), f.count,
                   t, iType);
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
  SetFramesProcessed(state);
}
BENCHMARK_TEMPLATE(BM_FindMultiColorExNowhere, false)
    ->Name("BM_FindMultiColorEx_FirstColorNowhere")->Arg(1)->Arg(0);
BENCHMARK_TEMPLATE(BM_FindMultiColorExNowhere, true)
    ->Name("BM_FindMultiColorEx_FirstColorNowhere_plain")->Arg(1)->Arg(0);

// FindMultiColorEx whose first color is on a tenth of the pixels, with three
// groups of which the first two hold for every candidate and the last fails:
// every candidate costs three group tests, and the scan runs to the end.
template <bool kPlain>
void BM_FindMultiColorExTenth(benchmark::State& state) {
  std::vector<uint32_t> px = DarkNoise();
  Lcg rng(4);
  for (uint32_t& p : px) {
    if (rng.Next() % 10 == 0) p = 0x00FFFFFFu;  // the first color, white
  }
  int64_t found = 0;
  for (auto _ : state) {
    const uint32_t first = ReadColorWord("FFFFFF");
    // Not red and not green hold everywhere (no pixel is within 10 of
    // either); the last group asks for FFFF00 (cyan), which is nowhere.
    const FeatureValues f = ParseFeatureString("1|0|-0000FF,0|1|-00FF00,2|1|FFFF00");
    const int32_t t = ToleranceFromSimilar(0.9f);
    const auto search = kPlain ? FindMultiColorIndexPlain : FindMultiColorIndex;
    found = search(px.data(), kWidth * kHeight, kWidth, first, f.values.get(), f.count,
                   t, kScanForward);
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
  SetFramesProcessed(state);
}
BENCHMARK_TEMPLATE(BM_FindMultiColorExTenth, false)->Name("BM_FindMultiColorEx_TenthCandidates");
BENCHMARK_TEMPLATE(BM_FindMultiColorExTenth, true)->Name("BM_FindMultiColorEx_TenthCandidates_plain");

// FindShape with three groups on noise: every pixel is a candidate, and the
// first group almost always fails.
template <bool kPlain>
void BM_FindShapeNoisy(benchmark::State& state) {
  const std::vector<uint32_t> px = NoiseBuffer(5);
  int64_t found = 0;
  for (auto _ : state) {
    const FeatureValues f = ParseFeatureString("1|0|1,0|1|1,1|1|0");
    const int32_t t = ToleranceFromSimilar(0.95f);
    const auto search = kPlain ? FindShapeIndexPlain : FindShapeIndex;
    found = search(px.data(), kWidth * kHeight, kWidth, f.values.get(), f.count, t);
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
  SetFramesProcessed(state);
}
BENCHMARK_TEMPLATE(BM_FindShapeNoisy, false)->Name("BM_FindShape_Noisy");
BENCHMARK_TEMPLATE(BM_FindShapeNoisy, true)->Name("BM_FindShape_Noisy_plain");


// A long pattern on a uniform screen, every group holding but the last: the
// case whose cost grows with the pattern's length times the area unless a
// candidate's groups are tested rarest first. 10,000 groups of distinct
// offsets within 100 x 100, then one that fails everywhere.
std::string ManyGroups(const char* holds, const char* fails) {
  std::string text;
  for (int i = 0; i < 10000; ++i) {
    text += std::to_string(i % 100) + "|" + std::to_string(i / 100) + "|" + holds + ",";
  }
  return text + "1|1|" + fails;
}

// FindMultiColor of 102030 at similarity 1 with a pattern, forward.
template <bool kPlain>
void SearchWith(benchmark::State& state, const std::vector<uint32_t>& px,
                const std::string& pattern) {
  int64_t found = 0;
  for (auto _ : state) {
    const uint32_t first = ReadColorWord("102030");
    const FeatureValues f = ParseFeatureString(pattern.c_str());
    const int32_t t = ToleranceFromSimilar(1.0f);
    const auto search = kPlain ? FindMultiColorIndexPlain : FindMultiColorIndex;
    found = search(px.data(), kWidth * kHeight, kWidth, first, f.values.get(), f.count,
                   t, kScanForward);
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
  SetFramesProcessed(state);
}

template <bool kPlain>
void BM_FindMultiColorExManyGroups(benchmark::State& state) {
  SearchWith<kPlain>(state, std::vector<uint32_t>(kPixels, 0x00302010u),
                     ManyGroups("102030", "-102030"));
}
BENCHMARK_TEMPLATE(BM_FindMultiColorExManyGroups, false)
    ->Name("BM_FindMultiColorEx_10000Groups")->Unit(benchmark::kMillisecond);

template <bool kPlain>
void BM_FindShapeManyGroups(benchmark::State& state) {
  const std::vector<uint32_t> px(kPixels, 0x00302010u);
  const std::string pattern = ManyGroups("1", "0");
  int64_t found = 0;
  for (auto _ : state) {
    const FeatureValues f = ParseFeatureString(pattern.c_str());
    const int32_t t = ToleranceFromSimilar(1.0f);
    const auto search = kPlain ? FindShapeIndexPlain : FindShapeIndex;
    found = search(px.data(), kWidth * kHeight, kWidth, f.values.get(), f.count, t);
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
  SetFramesProcessed(state);
}
BENCHMARK_TEMPLATE(BM_FindShapeManyGroups, false)
    ->Name("BM_FindShape_10000Groups")->Unit(benchmark::kMillisecond);

// A lattice: one color everywhere but for dots of another every 64 pixels
// both ways, and a pattern of the 4,096 offsets of a 64 x 64 window asking
// for the background. Every pixel but the dots passes the first color, and
// each passes on average half the groups before the one whose point is a
// dot: the case that costs the candidates times the groups unless the
// groups are tested on rows of bits.
template <bool kPlain>
void BM_FindMultiColorLattice(benchmark::State& state) {
  std::vector<uint32_t> px(kPixels, 0x00302010u);
  for (size_t i = 0; i < kPixels; ++i) {
    if ((i % kWidth) % 64 == 0 && (i / kWidth) % 64 == 0) px[i] = 0x00605040u;
  }
  std::string pattern;
  for (int i = 0; i < 4096; ++i) {
    pattern += (i ? "," : "") + std::to_string(i % 64) + "|" + std::to_string(i / 64) + "|102030";
  }
  SearchWith<kPlain>(state, px, pattern);
}
BENCHMARK_TEMPLATE(BM_FindMultiColorLattice, false)
    ->Name("BM_FindMultiColor_Lattice4096Groups")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vesk::bench
