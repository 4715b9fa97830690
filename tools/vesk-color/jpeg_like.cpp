/*
 * Shows what JPEG-style compression would do to part of a picture, without writing a JPEG.
 * JpegLikeCopy clips the rectangle, widens it to 16 x 16 blocks on the given origin, and handles
 * each block alone: four 8 x 8 brightness blocks and one averaged block for each of the two color
 * channels. Quantize takes each of these through the transform and back, and the results are
 * turned into pixel words again. The input picture is only read.
 */
#include "jpeg_like.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vesk::workbench {
namespace {

// The quantization tables of the JPEG standard's example (luminance,
// chrominance), in row order, and their scale at a quality as the common
// encoders take it.
constexpr int kLuma[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                           14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                           18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                           49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr int kChroma[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                             24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                             99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                             99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

constexpr double kPi = 3.14159265358979323846;

using Block = std::array<double, 64>;

std::array<double, 64> ScaledTable(const int* base, int quality) {
  const int q = std::clamp(quality, 1, 100);
  // Quality 50 gives scale 100 and leaves the table as it is. Quality 25 gives 200, so 16 becomes
  // 32; quality 100 gives 0, and the clamp below raises every step to 1, which also keeps Quantize
  // from dividing by zero.
  const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
  std::array<double, 64> t{};
  for (int i = 0; i < 64; ++i) t[i] = std::clamp((base[i] * scale + 50) / 100, 1, 255);
  return t;
}

// The orthonormal 8-point DCT basis, [u][x].
const std::array<std::array<double, 8>, 8>& Basis() {
  // Built at the first call and shared after that. As the basis is orthonormal, its transpose
  // undoes it, so Quantize uses the one table in both directions.
  static const std::array<std::array<double, 8>, 8> basis = [] {
    std::array<std::array<double, 8>, 8> b{};
    for (int u = 0; u < 8; ++u) {
      for (int x = 0; x < 8; ++x) {
        b[u][x] = (u == 0 ? std::sqrt(1.0 / 8) : std::sqrt(2.0 / 8)) * std::cos((2 * x + 1) * u * kPi / 16);
      }
    }
    return b;
  }();
  return basis;
}

// One block (values 0..255) through the transform, the quantizer and back.
void Quantize(Block& block, const std::array<double, 64>& table) {
  const auto& b = Basis();
  Block rows{}, coefficients{};
  for (int y = 0; y < 8; ++y) {
    for (int u = 0; u < 8; ++u) {
      double sum = 0;
      // The transform is done as rows, then columns. Taking off 128 centers the values on zero;
      // the last pass adds it back.
      for (int x = 0; x < 8; ++x) sum += b[u][x] * (block[y * 8 + x] - 128.0);
      rows[y * 8 + u] = sum;
    }
  }
  for (int v = 0; v < 8; ++v) {
    for (int u = 0; u < 8; ++u) {
      double sum = 0;
      for (int y = 0; y < 8; ++y) sum += b[v][y] * rows[y * 8 + u];
      // The loss happens here: a coefficient of 37 with step 16 is 2.3 steps, rounds to 2 and
      // comes back as 32. Small ones become 0.
      coefficients[v * 8 + u] = std::round(sum / table[v * 8 + u]) * table[v * 8 + u];
    }
  }
  for (int y = 0; y < 8; ++y) {
    for (int u = 0; u < 8; ++u) {
      double sum = 0;
      for (int v = 0; v < 8; ++v) sum += b[v][y] * coefficients[v * 8 + u];
      rows[y * 8 + u] = sum;
    }
  }
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      double sum = 0;
      for (int u = 0; u < 8; ++u) sum += b[u][x] * rows[y * 8 + u];
      block[y * 8 + x] = sum + 128.0;
    }
  }
}

// Rounding in the blocks can push a color outside 0..255; without the clamp it would spill into
// the neighboring bytes of the pixel word.
uint32_t Channel(double v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

JpegLikePart JpegLikeCopy(const uint32_t* px, int32_t w, int32_t h, int32_t x0, int32_t y0, int32_t x1,
                          int32_t y1, int32_t originX, int32_t originY, int quality) {
  JpegLikePart part;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, w - 1);
  y1 = std::min(y1, h - 1);
  // An empty or wholly outside rectangle returns a part of size 0, for which Holds is false
  // everywhere.
  if (x0 > x1 || y0 > y1) return part;
  auto blockStart = [](int32_t at, int32_t origin) {
    // Rounds down for places before the origin too, where plain division would round toward zero:
    // at 5 with origin 8, d is -3, the quotient -1 and the start -8.
    const int32_t d = at - origin;
    return origin + (d >= 0 ? d / 16 : -((-d + 15) / 16)) * 16;
  };
  const int32_t bx0 = blockStart(x0, originX), by0 = blockStart(y0, originY);
  // One past the last block, so the loops below stop before it.
  const int32_t bx1 = blockStart(x1, originX) + 16, by1 = blockStart(y1, originY) + 16;
  // The part: the blocks' pixels inside the picture.
  part.left = std::max(bx0, 0);
  part.top = std::max(by0, 0);
  part.width = std::min(bx1, w) - part.left;
  part.height = std::min(by1, h) - part.top;
  part.pixels.assign(static_cast<size_t>(part.width) * static_cast<size_t>(part.height), 0);
  const std::array<double, 64> luma = ScaledTable(kLuma, quality), chroma = ScaledTable(kChroma, quality);
  for (int32_t by = by0; by < by1; by += 16) {
    for (int32_t bx = bx0; bx < bx1; bx += 16) {
      std::array<Block, 4> ys{};
      Block cb{}, cr{};
      cb.fill(0);
      cr.fill(0);
      for (int32_t j = 0; j < 16; ++j) {
        for (int32_t i = 0; i < 16; ++i) {
          const uint32_t p = px[static_cast<size_t>(std::clamp(by + j, 0, h - 1)) * w + std::clamp(bx + i, 0, w - 1)];
          const double b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
          // Pixel j = 3, i = 10 falls in brightness block 1 at row 3, column 2, and in color cell
          // row 1, column 5.
          ys[(j / 8) * 2 + i / 8][(j % 8) * 8 + i % 8] = 0.299 * r + 0.587 * g + 0.114 * b;
          // Four pixels share a cell and each adds a quarter, so the cell ends as their average.
          cb[(j / 2) * 8 + i / 2] += (-0.168736 * r - 0.331264 * g + 0.5 * b + 128.0) / 4;
          cr[(j / 2) * 8 + i / 2] += (0.5 * r - 0.418688 * g - 0.081312 * b + 128.0) / 4;
        }
      }
      for (Block& y : ys) Quantize(y, luma);
      Quantize(cb, chroma);
      Quantize(cr, chroma);
      for (int32_t j = 0; j < 16; ++j) {
        for (int32_t i = 0; i < 16; ++i) {
          // Blocks at the picture's edge are computed whole, but their pixels outside it have no
          // place in the part.
          if (!part.Holds(bx + i, by + j)) continue;
          const double y = ys[(j / 8) * 2 + i / 8][(j % 8) * 8 + i % 8];
          const double u = cb[(j / 2) * 8 + i / 2] - 128.0, v = cr[(j / 2) * 8 + i / 2] - 128.0;
          const uint32_t r = Channel(y + 1.402 * v), g = Channel(y - 0.344136 * u - 0.714136 * v),
                         b = Channel(y + 1.772 * u);
          part.pixels[static_cast<size_t>(by + j - part.top) * part.width + (bx + i - part.left)] =
              b | (g << 8) | (r << 16);
        }
      }
    }
  }
  return part;
}

}  // namespace vesk::workbench
