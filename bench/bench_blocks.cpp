// CountBlockNum and GetBlockRange on 1920 x 1080 screens: a typical
// interface (light background, a few thousand small blocks of the color, a
// few large ones, a few thousand small rectangles of other colors), a screen
// that is the color everywhere ("covered"), one with a dot of the color at
// every other pixel of every other row ("dotted", the most blocks a screen
// holds) and one of the color but for one pixel in a thousand ("nearly
// covered"). Beside them, on the same buffers: the streaming read
// (BM_StreamingRead, and the same sum over the interface screen itself), and
// OpenCV's inRange + connectedComponentsWithStats (8-connected, CV_32S, one
// thread) on the same match mask, with its buffers kept from one run to the
// next and made afresh.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_common.h"
#include "blocks/block_label.h"
#include "blocks/block_methods.h"
#include "capture/image_screen.h"

#ifdef VESK_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using vesk::BlockBounds;
using vesk::BlockPiece;
using vesk::ImageScreen;
using vesk::LabelRequest;
using vesk::PixelImage;

constexpr int32_t kWidth = vesk::bench::kWidth;
constexpr int32_t kHeight = vesk::bench::kHeight;
// The color of the blocks: color text D77800 (blue 0xD7, green 0x78, red 0).
constexpr uint32_t kInk = 0x0078D7;
const char kInkText[] = "D77800";

uint32_t Word(uint8_t b, uint8_t g, uint8_t r) {
  return static_cast<uint32_t>(b) | (static_cast<uint32_t>(g) << 8) |
         (static_cast<uint32_t>(r) << 16);
}

void FillRect(std::vector<uint32_t>& px, int x, int y, int w, int h, uint32_t c) {
  for (int j = y; j < y + h && j < kHeight; ++j)
    for (int i = x; i < x + w && i < kWidth; ++i) px[static_cast<size_t>(j) * kWidth + i] = c;
}

std::vector<uint32_t> InterfacePixels() {
  std::vector<uint32_t> px(static_cast<size_t>(kWidth) * kHeight, Word(0xF3, 0xF3, 0xF3));
  std::mt19937 rng(1080);
  // Panels, buttons and text runs in a palette of interface colors, some of
  // them close to the ink.
  const uint32_t palette[] = {Word(0xFF, 0xFF, 0xFF), Word(0x20, 0x20, 0x20),
                              Word(0x60, 0x60, 0x60), Word(0xC8, 0xC8, 0xC8),
                              Word(0xE1, 0xE1, 0xE1), Word(0x33, 0x99, 0xFF),
                              Word(0x00, 0xA0, 0x30), Word(0xD7, 0x79, 0x00),
                              Word(0xD5, 0x78, 0x02), Word(0x90, 0x50, 0x10),
                              Word(0x40, 0x40, 0xC0), Word(0xF0, 0xE0, 0xD0)};
  for (int i = 0; i < 4000; ++i) {
    const int w = 4 + rng() % 40, h = 3 + rng() % 18;
    FillRect(px, rng() % kWidth, rng() % kHeight, w, h, palette[rng() % 12]);
  }
  // A few large areas of the ink: a header bar, side panels, a selection.
  FillRect(px, 0, 0, kWidth, 40, kInk);
  FillRect(px, 40, 120, 260, 700, kInk);
  FillRect(px, 700, 300, 500, 220, kInk);
  FillRect(px, 1500, 600, 300, 400, kInk);
  // Icons and glyph dots of the ink.
  for (int i = 0; i < 4000; ++i) {
    const int w = 1 + rng() % 7, h = 1 + rng() % 7;
    FillRect(px, rng() % kWidth, 40 + rng() % (kHeight - 40), w, h, kInk);
  }
  return px;
}

ImageScreen& InterfaceScreen() {
  static ImageScreen screen(kWidth, kHeight, InterfacePixels());
  return screen;
}

ImageScreen& CoveredScreen() {
  static ImageScreen screen(
      kWidth, kHeight, std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight, kInk));
  return screen;
}

PixelImage ImageOf(ImageScreen& screen) {
  PixelImage image;
  screen.CopyScreenRect(0, 0, screen.ScreenWidth(), screen.ScreenHeight(),
                        vesk::kSrcCopyCaptureBlt, image);
  return image;
}

LabelRequest FullScreen(float threshold) {
  LabelRequest q;
  q.right = kWidth - 1;
  q.bottom = kHeight - 1;
  q.target = vesk::ParseColorTarget(kInkText);
  q.threshold = threshold;
  return q;
}

// The most blocks a screen can hold: a dot of the ink at every other column
// of every other row (518,400 blocks), for the memory of the pieces.
ImageScreen& DottedScreen() {
  static ImageScreen screen = [] {
    std::vector<uint32_t> px(static_cast<size_t>(kWidth) * kHeight, Word(0xF3, 0xF3, 0xF3));
    for (int y = 0; y < kHeight; y += 2)
      for (int x = 0; x < kWidth; x += 2) px[static_cast<size_t>(y) * kWidth + x] = kInk;
    return ImageScreen(kWidth, kHeight, std::move(px));
  }();
  return screen;
}

// The ink everywhere but at one pixel in about a thousand: no longer one
// solid rectangle, so the walks run over the whole screen.
ImageScreen& NearlyCoveredScreen() {
  static ImageScreen screen = [] {
    std::vector<uint32_t> px(static_cast<size_t>(kWidth) * kHeight, kInk);
    vesk::bench::Lcg rng(997);
    for (uint32_t& p : px)
      if (rng.Next() % 1000 == 0) p = Word(0xF3, 0xF3, 0xF3);
    return ImageScreen(kWidth, kHeight, std::move(px));
  }();
  return screen;
}

ImageScreen& ScreenFor(int which) {
  switch (which) {
    case 0: return InterfaceScreen();
    case 1: return CoveredScreen();
    case 2: return DottedScreen();
    default: return NearlyCoveredScreen();
  }
}
const char* NameOf(int which) {
  static const char* const kNames[] = {"interface", "covered", "dotted", "nearly covered"};
  return kNames[which];
}

void BM_Blocks_StreamingRead(benchmark::State& state) {
  const std::vector<uint32_t>& px = ScreenFor(static_cast<int>(state.range(0))).pixels();
  for (auto _ : state) benchmark::DoNotOptimize(vesk::bench::SumWords(px.data(), px.size()));
  vesk::bench::SetFramesProcessed(state);
}
BENCHMARK(BM_Blocks_StreamingRead)->Arg(0)->Unit(benchmark::kMillisecond);

// The labelling alone, on an image already taken, counting root pieces.
void BM_Blocks_CountRootPieces(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const PixelImage image = ImageOf(ScreenFor(which));
  const LabelRequest q = FullScreen(state.range(1) / 100.0f);
  int32_t count = 0;
  for (auto _ : state) {
    vesk::CountRootPieces(image, q, count);
    benchmark::DoNotOptimize(count);
  }
  state.SetLabel(NameOf(which));
  state.counters["blocks"] = count;
}
BENCHMARK(BM_Blocks_CountRootPieces)
    ->Args({0, 100})->Args({0, 90})->Args({1, 100})->Args({2, 100})->Args({3, 100})->Unit(benchmark::kMillisecond);

// The blocks and the text, on an image already taken: GetBlockRange less the
// screen copy. Reports the memory the call writes beside the image: the
// blocks as stored and the text, and the match bits (one a pixel); beside
// them 13 bytes a run of matching pixels, 24 a component of two runs or
// more, the match memo's 21 KB, and a walk's grid of 4 bytes a cell over
// the components that are walked piece by piece. The block store reserves
// room for as many blocks as there are runs, up to 2^21, which is not
// written unless used.
void BM_Blocks_RangesOfImage(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const PixelImage image = ImageOf(ScreenFor(which));
  const LabelRequest q = FullScreen(state.range(1) / 100.0f);
  size_t blockBytes = 0, textBytes = 0, blocks = 0;
  for (auto _ : state) {
    std::vector<BlockBounds> resolved;
    vesk::LabelBlockRoots(image, q, resolved);
    blockBytes = resolved.size() * sizeof(BlockBounds);
    blocks = resolved.size();
    const std::string text = vesk::FormatBlockRangesLastFirst(resolved);
    textBytes = text.capacity();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetLabel(NameOf(which));
  state.counters["blocks"] = static_cast<double>(blocks);
  state.counters["bits_MB"] = static_cast<double>((kWidth + 63) / 64 * 8) * kHeight / 1e6;
  state.counters["blocks_MB"] = blockBytes / 1e6;
  state.counters["text_MB"] = textBytes / 1e6;
}
BENCHMARK(BM_Blocks_RangesOfImage)
    ->Args({0, 100})->Args({0, 90})->Args({1, 100})->Args({2, 100})->Args({3, 100})->Unit(benchmark::kMillisecond);

// The pieces kept and resolved afterwards, as LabelBlocks and ResolveBlocks
// give them.
void BM_Blocks_PiecesThenResolve(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const PixelImage image = ImageOf(ScreenFor(which));
  const LabelRequest q = FullScreen(1.0f);
  size_t pieceBytes = 0;
  for (auto _ : state) {
    std::vector<BlockPiece> pieces;
    vesk::LabelBlocks(image, q, pieces);
    pieceBytes = pieces.capacity() * sizeof(BlockPiece);
    const std::vector<BlockBounds> resolved = vesk::ResolveBlocks(pieces);
    benchmark::DoNotOptimize(resolved.data());
  }
  state.SetLabel(NameOf(which));
  state.counters["pieces_MB"] = pieceBytes / 1e6;
}
BENCHMARK(BM_Blocks_PiecesThenResolve)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The methods as a script calls them: each copies the whole screen first.
void BM_Blocks_CountBlockNum(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  ImageScreen& screen = ScreenFor(which);
  int32_t count = 0;
  for (auto _ : state) {
    count = vesk::RunCountBlockNum(screen, {0, 0, kWidth - 1, kHeight - 1, kInkText, 1.0f}).answer;
    benchmark::DoNotOptimize(count);
  }
  state.SetLabel(NameOf(which));
  state.counters["blocks"] = count;
}
BENCHMARK(BM_Blocks_CountBlockNum)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_Blocks_GetBlockRange(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  ImageScreen& screen = ScreenFor(which);
  size_t length = 0;
  for (auto _ : state) {
    const std::string text =
        vesk::RunGetBlockRange(screen, {0, 0, kWidth - 1, kHeight - 1, kInkText, 1.0f}).answer;
    length = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetLabel(NameOf(which));
  state.counters["text_bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_Blocks_GetBlockRange)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

#ifdef VESK_HAVE_OPENCV
// The same count with OpenCV on one thread: the exact-color mask with
// inRange, then connectedComponentsWithStats (8-connected, CV_32S labels).
// `fresh`: the mask, labels and statistics made afresh each time, as every
// call of the methods makes its grid and its blocks afresh; otherwise kept
// from one run to the next.
void OpenCvComponents(benchmark::State& state, bool fresh, bool maskOnly) {
  const int which = static_cast<int>(state.range(0));
  cv::setNumThreads(1);
  std::vector<uint32_t>& px = ScreenFor(which).pixels();
  const cv::Mat bgra(kHeight, kWidth, CV_8UC4, px.data());
  const cv::Scalar lo(kInk & 0xFF, (kInk >> 8) & 0xFF, (kInk >> 16) & 0xFF, 0);
  const cv::Scalar hi(lo[0], lo[1], lo[2], 255);
  cv::Mat mask, labels, stats, centroids;
  int n = 0;
  for (auto _ : state) {
    if (fresh) mask = labels = stats = centroids = cv::Mat();
    cv::inRange(bgra, lo, hi, mask);
    if (maskOnly) {
      benchmark::DoNotOptimize(mask.data);
      continue;
    }
    n = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    benchmark::DoNotOptimize(stats.data);
  }
  state.SetLabel(NameOf(which));
  if (!maskOnly) state.counters["components"] = n - 1;
}
void BM_Blocks_OpenCvMaskAndComponents(benchmark::State& state) {
  OpenCvComponents(state, false, false);
}
void BM_Blocks_OpenCvFreshBuffers(benchmark::State& state) { OpenCvComponents(state, true, false); }
void BM_Blocks_OpenCvMaskOnly(benchmark::State& state) { OpenCvComponents(state, false, true); }
BENCHMARK(BM_Blocks_OpenCvMaskAndComponents)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blocks_OpenCvFreshBuffers)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blocks_OpenCvMaskOnly)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
