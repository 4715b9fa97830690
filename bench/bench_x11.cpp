// bench_x11: the live X11 screen beside the same image as a file.
// Run by bench/x11_live.sh, which starts a 1920 x 1080 Xvfb, shows
// $VESK_BENCH_IMAGE on it and points DISPLAY there. Each call goes through
// the method table as one line of `vesk-color --batch` does; the /file and
// /live forms of a benchmark make the same call on the two screens.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_common.h"
#include "capture/image_screen.h"
#include "capture/x11_platform.h"
#include "plugin/host.h"
#include "plugin/method_table.h"

namespace {

// Text arguments, converted as the command line converts them.
class TextArguments : public vesk::ArgumentSource {
 public:
  // The values are only the arguments, without the method name; Call strips that first.
  explicit TextArguments(std::vector<std::string> values) : values_(std::move(values)) {}
  size_t Count() const override { return values_.size(); }
  // Text that is not a number becomes 0 and still counts as success. The index is not checked
  // here, so i must be below Count().
  bool GetInt(size_t i, int32_t& v) override {
    v = static_cast<int32_t>(std::strtol(values_[i].c_str(), nullptr, 10));
    return true;
  }
  bool GetFloat(size_t i, float& v) override {
    v = std::strtof(values_[i].c_str(), nullptr);
    return true;
  }
  bool GetText(size_t i, std::string& v) override {
    v = values_[i];
    return true;
  }
  bool CheckOut(size_t) override { return true; }
  // Out values are dropped; Call takes its answer from the result's text alone.
  void SetOut(size_t, const vesk::OutValue&) override {}

 private:
  std::vector<std::string> values_;
};

struct Screens {
  std::unique_ptr<vesk::Platform> file;
  std::unique_ptr<vesk::X11Platform> live;
};

// Both screens are opened together on the first call and then shared by all benchmarks, so even a
// run of only the file forms needs a working display. Any failure ends the process with status 2.
Screens& TheScreens() {
  static Screens screens = [] {
    Screens s;
    const char* image = std::getenv("VESK_BENCH_IMAGE");
    std::string error;
    vesk::ImageScreen* file = nullptr;
    // With the variable unset, Load is skipped and the parentheses in the message stay empty.
    if (image == nullptr || !vesk::ImageScreen::Load(image, file, error)) {
      std::fprintf(stderr, "bench_x11: set VESK_BENCH_IMAGE to the image on the screen (%s)\n",
                   error.c_str());
      std::exit(2);
    }
    // Takes ownership of the raw pointer that Load filled in.
    s.file.reset(file);
    bool timedOut = false;
    s.live = vesk::X11Platform::Open("", vesk::X11Platform::kDefaultTimeout, error, timedOut);
    if (!s.live) {
      std::fprintf(stderr, "bench_x11: %s\n", error.c_str());
      std::exit(2);
    }
    std::fprintf(stderr, "bench_x11: %s\n", s.live->Describe().c_str());
    return s;
  }();
  return screens;
}

// The benchmark's argument picks the screen: 0 is the file, any other value the live one.
vesk::Platform& Screen(const benchmark::State& state) {
  Screens& s = TheScreens();
  return state.range(0) == 0 ? *s.file : static_cast<vesk::Platform&>(*s.live);
}

void Label(benchmark::State& state) { state.SetLabel(state.range(0) == 0 ? "file" : "live"); }

// The host and the method id are made once, before timing starts. Building the arguments, the
// dispatch and copying the answer are all timed, equally for both screens.
void Call(benchmark::State& state, const std::vector<std::string>& call) {
  vesk::Host host{Screen(state), nullptr, std::string()};
  const int id = vesk::ResolveMethodName(call[0]);
  std::string answer;
  for (auto _ : state) {
    TextArguments args(std::vector<std::string>(call.begin() + 1, call.end()));
    vesk::CallResult result;
    vesk::Dispatch(host, id, args, result);
    benchmark::DoNotOptimize(result);
    answer = result.text;
  }
  // Shows the last iteration's answer beside the screen's name, so that differing answers from the
  // two screens can be seen in the report.
  state.SetLabel((state.range(0) == 0 ? "file " : "live ") + answer);
}

void BM_CopyWholeScreen(benchmark::State& state) {
  vesk::Platform& screen = Screen(state);
  const int32_t w = screen.ScreenWidth(), h = screen.ScreenHeight();
  for (auto _ : state) {
    // Declared inside the loop so that each copy starts from an empty image and its release is
    // timed too.
    vesk::PixelImage image;
    if (!screen.CopyScreenRect(0, 0, w, h, vesk::kSrcCopyCaptureBlt, image)) state.SkipWithError("copy failed");
    benchmark::DoNotOptimize(image.pixels.get());
  }
  Label(state);
  vesk::bench::SetFramesProcessed(state);
}

void BM_Copy50x50(benchmark::State& state) {
  vesk::Platform& screen = Screen(state);
  for (auto _ : state) {
    vesk::PixelImage buffer;
    // Covers columns and rows 100 to 149, the same rectangle as the 50x50 searches below.
    if (!screen.CopyDisplayRect(100, 100, 50, 50, vesk::kSrcCopy, buffer)) state.SkipWithError("copy failed");
    benchmark::DoNotOptimize(buffer.pixels.get());
  }
  Label(state);
}

// Four pixels only, so the time is nearly all the fixed cost of one copy.
void BM_Copy2x2(benchmark::State& state) {
  vesk::Platform& screen = Screen(state);
  for (auto _ : state) {
    vesk::PixelImage buffer;
    if (!screen.CopyDisplayRect(500, 500, 2, 2, vesk::kSrcCopy, buffer)) state.SkipWithError("copy failed");
    benchmark::DoNotOptimize(buffer.pixels.get());
  }
  Label(state);
}

void BM_GetPixelColor(benchmark::State& state) { Call(state, {"GetPixelColor", "500", "500", "0"}); }

// A color that the benchmark image does not hold: the whole rectangle is read.
void BM_FindColor50x50(benchmark::State& state) {
  Call(state, {"FindColor", "100", "100", "149", "149", "ABCDEF", "0", "1.0"});
}

void BM_FindColorWholeScreen(benchmark::State& state) {
  // The corners are inclusive and written out for 1920 x 1080; another screen size needs other
  // numbers here.
  Call(state, {"FindColor", "0", "0", "1919", "1079", "ABCDEF", "0", "1.0"});
}

void BM_CountColor50x50(benchmark::State& state) {
  Call(state, {"CountColor", "100", "100", "149", "149", "ABCDEF", "1.0"});
}

void BM_CountColorWholeScreen(benchmark::State& state) {
  Call(state, {"CountColor", "0", "0", "1919", "1079", "ABCDEF", "1.0"});
}

// Registers f twice, as f/0 for the file and f/1 for the live screen; state.range(0) reads that
// number back.
#define VESK_BOTH(f) BENCHMARK(f)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
VESK_BOTH(BM_CopyWholeScreen);
VESK_BOTH(BM_Copy50x50);
VESK_BOTH(BM_Copy2x2);
VESK_BOTH(BM_GetPixelColor);
VESK_BOTH(BM_FindColor50x50);
VESK_BOTH(BM_CountColor50x50);
VESK_BOTH(BM_FindColorWholeScreen);
VESK_BOTH(BM_CountColorWholeScreen);

}  // namespace
