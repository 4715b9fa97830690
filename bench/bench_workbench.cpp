// The workbench of vesk-color on a 1920 x 1080 screenshot-like screen: a
// grid of near-duplicate buttons on a shaded background. `pattern` for a
// typical point (a button's label) and a hard one (a plain button corner),
// and each call with --explain beside the call alone, both from the capture
// on.
#include <string>
#include <vector>

#include "bench_common.h"
#include "capture/image_screen.h"
#include "cli_host.h"
#include "explain.h"
#include "pattern_builder.h"

namespace vesk::bench {
namespace {

constexpr uint32_t kButton = 0x00DC8C3Cu;
constexpr uint32_t kLabel = 0x00202020u;

// Buttons of 48 x 18 every 60 x 30 pixels; each label is one of a few
// shapes, so that most buttons have a twin somewhere.
ImageScreen Desktop() {
  std::vector<uint32_t> px(kPixels);
  for (int32_t y = 0; y < kHeight; ++y) {
    const uint32_t shade = 0xE0u + static_cast<uint32_t>(y * 16 / kHeight);
    for (int32_t x = 0; x < kWidth; ++x) px[static_cast<size_t>(y) * kWidth + x] = shade * 0x010101u;
  }
  auto put = [&](int32_t x, int32_t y, uint32_t w) {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) px[static_cast<size_t>(y) * kWidth + x] = w;
  };
  Lcg rng(7);
  for (int32_t by = 20; by + 18 < kHeight; by += 30) {
    for (int32_t bx = 20; bx + 48 < kWidth; bx += 60) {
      for (int32_t j = 0; j < 18; ++j)
        for (int32_t i = 0; i < 48; ++i) put(bx + i, by + j, kButton);
      const uint32_t shape = rng.Next() % 6;
      for (int32_t j = 0; j < 8; ++j) put(bx + 20, by + 5 + j, kLabel);
      for (int32_t i = 0; i < static_cast<int32_t>(shape) + 1; ++i) put(bx + 20 + i, by + 12, kLabel);
      if (shape & 1) put(bx + 25, by + 6, kLabel);
    }
  }
  return ImageScreen(kWidth, kHeight, std::move(px));
}

ImageScreen& Screen() {
  static ImageScreen screen = Desktop();
  return screen;
}

void BM_Pattern(benchmark::State& state, int32_t x, int32_t y, bool widen) {
  ImageScreen& screen = Screen();
  workbench::PatternRequest request;
  request.x = x;
  request.y = y;
  request.widen = widen;
  workbench::BuiltPattern built;
  for (auto _ : state) {
    built = workbench::BuildPattern(screen, request);
    benchmark::DoNotOptimize(built.points);
  }
  state.counters["points"] = static_cast<double>(built.points);
  state.counters["candidates"] = static_cast<double>(built.candidates);
  state.counters["others"] = static_cast<double>(built.otherCount);
  state.counters["radius"] = static_cast<double>(built.radius);
  SetFramesProcessed(state);
}
// Within the radius 8 alone (as with --radius 8), then widened as without
// --radius while no pattern is unique (to 64 where the bits fit).
// A pixel of the label of the button in the middle of the screen.
BENCHMARK_CAPTURE(BM_Pattern, typical_label_point, 20 + 60 * 15 + 20, 20 + 30 * 17 + 12, false)
    ->Unit(benchmark::kMillisecond);
// A pixel of the button's own color beside its label: the most common color
// but the background's, about 925,000 look-alikes.
BENCHMARK_CAPTURE(BM_Pattern, button_color_point, 20 + 60 * 15 + 21, 20 + 30 * 17 + 11, false)
    ->Unit(benchmark::kMillisecond);
// A plain corner of a button: every button's corner looks alike nearby.
BENCHMARK_CAPTURE(BM_Pattern, button_corner, 20 + 60 * 15, 20 + 30 * 17, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pattern, typical_label_point_widened, 20 + 60 * 15 + 20, 20 + 30 * 17 + 12, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pattern, button_color_point_widened, 20 + 60 * 15 + 21, 20 + 30 * 17 + 11, true)
    ->Unit(benchmark::kMillisecond);

// The calls that find nothing: the explanation's worst case, since it then
// looks at every candidate.
const std::vector<std::vector<std::string>> kCalls = {
    {"FindColor", "0", "0", "1919", "1079", "3D8DDD", "0", "1.0"},
    {"FindColorBlock", "0", "0", "1919", "1079", "3C8CDC", "50", "20", "0", "0.9"},
    {"FindMultiColorEx", "0", "0", "1919", "1079", "3C8CDC", "1|0|3C8CDC,25|6|303030", "0.95", "1"},
    {"FindShape", "0", "0", "1919", "1079", "1|0|1,0|1|1,30|3|1,1|0|0", "1.0"},
    {"CountColor", "0", "0", "1919", "1079", "3C8CDC", "0.9"},
    {"CountBlockNum", "0", "0", "1919", "1079", "202020", "0.9"},
};

void BM_Call(benchmark::State& state, size_t which) {
  ImageScreen& screen = Screen();
  Host host{screen, nullptr, std::string()};
  for (auto _ : state) {
    const cli::CallOutput out = cli::RunCall(host, kCalls[which]);
    benchmark::DoNotOptimize(out.line);
  }
  SetFramesProcessed(state);
}

// The call with --explain: its run with the evidence asked for, and the
// lines worded from it.
void BM_Explain(benchmark::State& state, size_t which) {
  ImageScreen& screen = Screen();
  Host host{screen, nullptr, std::string()};
  host.ask.explain = true;
  for (auto _ : state) {
    const cli::CallOutput out = cli::RunCall(host, kCalls[which]);
    workbench::CallView view;
    view.method = out.method;
    view.kept = &out.kept;
    view.answer = out.line;
    benchmark::DoNotOptimize(workbench::Explain(screen, view));
  }
  SetFramesProcessed(state);
}

#define VESK_CALL_AND_EXPLAIN(name, index)                                           \
  BENCHMARK_CAPTURE(BM_Call, name, index)->Unit(benchmark::kMillisecond);             \
  BENCHMARK_CAPTURE(BM_Explain, name, index)->Unit(benchmark::kMillisecond)

VESK_CALL_AND_EXPLAIN(FindColor, 0);
VESK_CALL_AND_EXPLAIN(FindColorBlock, 1);
VESK_CALL_AND_EXPLAIN(FindMultiColorEx, 2);
VESK_CALL_AND_EXPLAIN(FindShape, 3);
VESK_CALL_AND_EXPLAIN(CountColor, 4);
VESK_CALL_AND_EXPLAIN(CountBlockNum, 5);

}  // namespace
}  // namespace vesk::bench
