// FindImage and FindImageAll on the screenshot-like 1920 x 1080 desktop
// (desktop_shot.h) beside the streaming read and OpenCV's matchTemplate
// (TM_SQDIFF, one thread): pictures of 16 x 16, 40 x 30 and 100 x 80 cut
// from the desktop, present and made absent by one changed pixel, at
// similarity 1.0 and 0.9; and the screens that are hardest for a search
// anchored on rare colors: a flat screen with a flat picture but one pixel,
// noise, and a checkerboard with a checkerboard picture.
//
// The calls go the way the command line makes them: the screen a screen
// file's platform (whose whole rows it lends, uncopied), the picture from a
// file through a picture cache kept across the calls (decoded once, then a
// look at the file's stamp a call). The search alone (ImageSearch over the
// image, no file) is timed beside them.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_common.h"
#include "capture/image_screen.h"
#include "capture/screen_image.h"
#include "color/tolerance.h"
#include "desktop_shot.h"
#include "image/find_image.h"
#include "image/image_search.h"
#include "image/picture.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"

#ifdef VESK_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace vesk::bench {
namespace {

// A screen and a picture cut from it (or made for it), as pixel words.
struct Scene {
  std::vector<uint32_t> screen;
  int32_t w = 0, h = 0;
  std::vector<uint32_t> picture;  // opaque: byte 3 is 255
  std::string file;               // the picture as a PNG file
  int32_t x = 0, y = 0;           // where it was cut (or where it would be)
};

std::string Folder() {
  static const std::string dir = [] {
    const auto d = std::filesystem::temp_directory_path() / "vesk-bench-image";
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return dir;
}

void WritePicture(Scene& s, const std::string& name) {
  std::vector<uint8_t> rgba(s.picture.size() * 4);
  for (size_t i = 0; i < s.picture.size(); ++i) {
    rgba[4 * i] = static_cast<uint8_t>(s.picture[i] >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(s.picture[i] >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(s.picture[i]);
    rgba[4 * i + 3] = 255;
  }
  s.file = Folder() + "/" + name + ".png";
  stbi_write_png(s.file.c_str(), s.w, s.h, 4, rgba.data(), s.w * 4);
}

// The w x h picture at (x, y) of `screen`; with `absent`, its middle pixel
// changed to the first color of the picture that differs from it by more
// than FindImage at 0.9 accepts (a color the picture has, and the screen).
Scene Cut(const std::vector<uint32_t>& screen, int32_t x, int32_t y, int32_t w, int32_t h,
          bool absent, const std::string& name) {
  Scene s;
  s.screen = screen;
  s.w = w;
  s.h = h;
  s.x = x;
  s.y = y;
  for (int32_t j = 0; j < h; ++j)
    for (int32_t i = 0; i < w; ++i)
      s.picture.push_back(screen[static_cast<size_t>(y + j) * kWidth + x + i] | 0xFF000000u);
  if (absent) {
    uint32_t& middle = s.picture[static_cast<size_t>(h / 2) * w + w / 2];
    for (uint32_t p : s.picture) {
      if (MaxChannelDifference(p, middle) > 20) {
        middle = p;
        break;
      }
    }
  }
  WritePicture(s, name);
  return s;
}

const std::vector<uint32_t>& Desktop() {
  static const std::vector<uint32_t> px = DesktopShot();
  return px;
}

// The desktop's pictures: a toolbar icon, a piece of a title bar and its
// text, a block of text lines of the first window.
Scene DesktopScene(int32_t w, bool absent) {
  const int32_t x = w == 16 ? 220 : w == 40 ? 156 : 372;
  const int32_t y = w == 16 ? 127 : w == 40 ? 93 : 470;
  const int32_t h = w == 16 ? 16 : w == 40 ? 30 : 80;
  return Cut(Desktop(), x, y, w, h, absent,
             "desktop" + std::to_string(w) + (absent ? "absent" : "present"));
}

// Flat 808080, the picture flat but for one pixel the screen lacks.
Scene FlatScene() {
  std::vector<uint32_t> screen(kPixels, 0x808080u);
  Scene s = Cut(screen, 900, 500, 40, 30, false, "flat");
  s.picture[15 * 40 + 20] = 0xFF8080FFu;
  WritePicture(s, "flat");
  return s;
}

// Noise, the picture cut from it with one pixel changed.
Scene NoiseScene() {
  std::vector<uint32_t> screen = NoiseBuffer(5);
  for (uint32_t& p : screen) p &= 0xFFFFFFu;
  Scene s = Cut(screen, 700, 500, 40, 30, false, "noise");
  s.picture[15 * 40 + 20] = s.picture[15 * 40 + 21];
  WritePicture(s, "noise");
  return s;
}

// A checkerboard of single pixels (every other place holds the picture's
// pattern), the picture a piece of it with one pixel of the other color:
// every place the anchor finds fails at that one pixel alone.
Scene CheckerScene(int32_t w, int32_t h) {
  std::vector<uint32_t> screen(kPixels);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) screen[static_cast<size_t>(y) * kWidth + x] = (x + y) % 2 ? 0xE0E0E0u : 0x202020u;
  Scene s = Cut(screen, 901, 500, w, h, false, "checker" + std::to_string(w));
  uint32_t& p = s.picture[static_cast<size_t>(h - 1) * w + w - 1];
  p = (p & 0xFFFFFFu) == 0xE0E0E0u ? 0xFF202020u : 0xFFE0E0E0u;
  WritePicture(s, "checker" + std::to_string(w));
  return s;
}

struct Run {
  ImageScreen screen;
  PictureCache pictures;
  explicit Run(const Scene& s) : screen(kWidth, kHeight, s.screen) {}
};

void BM_FindImage(benchmark::State& state, Scene (*make)(), float similarity) {
  static std::vector<std::pair<Scene (*)(), Scene>> made;
  Scene* scene = nullptr;
  for (auto& m : made) if (m.first == make) scene = &m.second;
  if (scene == nullptr) {
    made.emplace_back(make, make());
    scene = &made.back().second;
  }
  Run run(*scene);
  FindImageCall call;
  call.right = kWidth - 1;
  call.bottom = kHeight - 1;
  call.picture = scene->file;
  call.similarity = similarity;
  std::string answer;
  for (auto _ : state) {
    answer = RunFindImage(run.screen, run.pictures, call, Ask()).answer;
    benchmark::DoNotOptimize(answer);
  }
  state.SetLabel(answer);
  SetFramesProcessed(state);
}

void BM_FindImageAll(benchmark::State& state, Scene (*make)(), float similarity) {
  const Scene scene = make();
  Run run(scene);
  FindImageAllCall call;
  call.right = kWidth - 1;
  call.bottom = kHeight - 1;
  call.picture = scene.file;
  call.similarity = similarity;
  std::string answer;
  for (auto _ : state) {
    answer = RunFindImageAll(run.screen, run.pictures, call, Ask()).answer;
    benchmark::DoNotOptimize(answer);
  }
  state.SetLabel(answer.size() > 40 ? answer.substr(0, 40) + "..." : answer);
  SetFramesProcessed(state);
}

// The search alone, on an image of the whole screen, the needle made once.
void BM_SearchOnly(benchmark::State& state, Scene (*make)(), float similarity) {
  const Scene scene = make();
  PixelImage image;
  image.Hold(kWidth, kHeight, PixelWords(new uint32_t[kPixels]));
  std::copy(scene.screen.begin(), scene.screen.end(), image.pixels.get());
  const Picture picture{scene.w, scene.h, scene.picture};
  const Needle needle = NeedleOf(picture, PictureText());
  const PlaceRange places = PlacesOf(image, 0, 0, kWidth - 1, kHeight - 1, scene.w, scene.h);
  const int32_t tolerance = ToleranceFromSimilar(similarity);
  size_t found = 0;
  for (auto _ : state) {
    const ImageSearch search(image, needle, places, tolerance);
    found = search.Matches(0, 1).size();
    benchmark::DoNotOptimize(found);
  }
  state.SetLabel(found ? "found" : "absent");
  SetFramesProcessed(state);
}

#ifdef VESK_HAVE_OPENCV
void BM_MatchTemplate(benchmark::State& state, Scene (*make)()) {
  cv::setNumThreads(1);
  const Scene scene = make();
  std::vector<uint32_t> screen = scene.screen;
  cv::Mat bgr, templ;
  cv::cvtColor(cv::Mat(kHeight, kWidth, CV_8UC4, screen.data()), bgr, cv::COLOR_BGRA2BGR);
  std::vector<uint32_t> picture = scene.picture;
  cv::cvtColor(cv::Mat(scene.h, scene.w, CV_8UC4, picture.data()), templ, cv::COLOR_BGRA2BGR);
  cv::Mat result;
  double best = 0;
  cv::Point at;
  for (auto _ : state) {
    cv::matchTemplate(bgr, templ, result, cv::TM_SQDIFF);
    cv::minMaxLoc(result, &best, nullptr, &at, nullptr);
    benchmark::DoNotOptimize(best);
  }
  state.SetLabel(std::to_string(at.x) + "|" + std::to_string(at.y) + " sqdiff " +
                 std::to_string(static_cast<long long>(best)));
  SetFramesProcessed(state);
}
#endif

// The streaming read of the desktop itself, beside the noise of
// BM_StreamingRead: the searches read the desktop.
void BM_StreamingReadDesktop(benchmark::State& state) {
  StreamingRead(state, Desktop().data(), Desktop().size());
}
BENCHMARK(BM_StreamingReadDesktop)->Unit(benchmark::kMicrosecond);

Scene D16Absent() { return DesktopScene(16, true); }
Scene D16Present() { return DesktopScene(16, false); }
Scene D40Absent() { return DesktopScene(40, true); }
Scene D40Present() { return DesktopScene(40, false); }
Scene D100Absent() { return DesktopScene(100, true); }
Scene D100Present() { return DesktopScene(100, false); }
Scene Checker40() { return CheckerScene(40, 30); }
Scene Checker100() { return CheckerScene(100, 80); }

#define VESK_IMAGE_ROWS(name, make)                                             \
  BENCHMARK_CAPTURE(BM_FindImage, name##_s1_0, make, 1.0f)->Unit(benchmark::kMicrosecond);   \
  BENCHMARK_CAPTURE(BM_FindImage, name##_s0_9, make, 0.9f)->Unit(benchmark::kMicrosecond);

VESK_IMAGE_ROWS(desktop16_absent, D16Absent)
VESK_IMAGE_ROWS(desktop16_present, D16Present)
VESK_IMAGE_ROWS(desktop40_absent, D40Absent)
VESK_IMAGE_ROWS(desktop40_present, D40Present)
VESK_IMAGE_ROWS(desktop100_absent, D100Absent)
VESK_IMAGE_ROWS(desktop100_present, D100Present)
VESK_IMAGE_ROWS(flat_but_one_pixel, FlatScene)
VESK_IMAGE_ROWS(noise, NoiseScene)
VESK_IMAGE_ROWS(checkerboard40, Checker40)
VESK_IMAGE_ROWS(checkerboard100, Checker100)
BENCHMARK_CAPTURE(BM_FindImageAll, desktop16_absent_s1_0, D16Absent, 1.0f)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindImageAll, desktop100_present_s0_9, D100Present, 0.9f)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SearchOnly, desktop16_absent_s1_0, D16Absent, 1.0f)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SearchOnly, desktop100_absent_s0_9, D100Absent, 0.9f)->Unit(benchmark::kMicrosecond);
#ifdef VESK_HAVE_OPENCV
BENCHMARK_CAPTURE(BM_MatchTemplate, desktop16, D16Absent)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatchTemplate, desktop40, D40Absent)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatchTemplate, desktop100, D100Absent)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatchTemplate, flat_but_one_pixel, FlatScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatchTemplate, noise, NoiseScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatchTemplate, checkerboard40, Checker40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatchTemplate, checkerboard100, Checker100)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace vesk::bench
