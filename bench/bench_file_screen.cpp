// bench_file_screen: a screen file, $VESK_BENCH_IMAGE (bench/file_screen.sh
// writes the desktop of desktop_shot.h as a PNG and points it there): its
// decode, beside OpenCV's imread of the same file when OpenCV is there, and
// the whole-screen calls on it through the method table as a line of
// `vesk-color --batch` makes them, beside the streaming read.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_common.h"
#include "capture/image_file.h"
#include "capture/image_screen.h"
#include "cli_host.h"
#include "plugin/host.h"

#ifdef VESK_HAVE_OPENCV
#include <opencv2/imgcodecs.hpp>
#endif

namespace vesk::bench {
namespace {

const char* ImagePath() {
  const char* path = std::getenv("VESK_BENCH_IMAGE");
  if (path == nullptr || *path == '\0') {
    std::fprintf(stderr, "bench_file_screen: set VESK_BENCH_IMAGE to an image file\n");
    std::exit(2);
  }
  return path;
}

void BM_DecodeFile(benchmark::State& state) {
  const char* path = ImagePath();
  for (auto _ : state) {
    ImageFile image;
    std::string error;
    if (!ReadImageFile(path, image, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(image.pixels.data());
  }
}
BENCHMARK(BM_DecodeFile)->Unit(benchmark::kMillisecond);

#ifdef VESK_HAVE_OPENCV
void BM_DecodeFile_OpenCV(benchmark::State& state) {
  const char* path = ImagePath();
  for (auto _ : state) {
    cv::Mat image = cv::imread(path, cv::IMREAD_COLOR);
    if (image.empty()) state.SkipWithError("imread failed");
    benchmark::DoNotOptimize(image.data);
  }
}
BENCHMARK(BM_DecodeFile_OpenCV)->Unit(benchmark::kMillisecond);
#endif

Platform& Screen() {
  static std::unique_ptr<ImageScreen> screen = [] {
    ImageFile image;
    std::string error;
    if (!ReadImageFile(ImagePath(), image, error)) {
      std::fprintf(stderr, "bench_file_screen: %s\n", error.c_str());
      std::exit(2);
    }
    return std::make_unique<ImageScreen>(image.width, image.height, std::move(image.pixels));
  }();
  return *screen;
}

void BM_Call(benchmark::State& state, std::vector<std::string> call) {
  Host host{Screen(), nullptr, std::string()};
  std::string line;
  for (auto _ : state) {
    const cli::CallOutput out = cli::RunCall(host, call);
    line = out.line;
    benchmark::DoNotOptimize(line);
  }
  state.SetLabel(line);
  SetFramesProcessed(state);
}
// Colors that the desktop does not hold: every pixel is read.
BENCHMARK_CAPTURE(BM_Call, CountColor,
                  {"CountColor", "0", "0", "1919", "1079", "ABCDEF", "1.0"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Call, FindMultiColorEx,
                  {"FindMultiColorEx", "0", "0", "1919", "1079", "ABCDEF",
                   "1|0|123456,2|2|654321", "1.0", "0"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Call, FindColor,
                  {"FindColor", "0", "0", "1919", "1079", "ABCDEF", "0", "1.0"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Call, GetRGB, {"GetRGB", "1", "2", "3"})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vesk::bench
