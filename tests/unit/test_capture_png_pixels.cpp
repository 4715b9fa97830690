// The pixels of PNG files as the reader makes them from the rows it checks,
// against stb's decoder (the plain twin, in every build): random images of
// every color type and depth, interlaced or not, each row with a filter
// chosen at random, palettes shorter than their indices and tRNS chunks, in
// sizes from one pixel to more than a window of inflated rows.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "capture/image_file.h"
#include "scratch_folder.h"

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"

namespace vesk {
namespace {

void Be32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(v >> s));
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Be32(out, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  Be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                        static_cast<uInt>(body.size()))));
}

uint8_t PaethOf(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

// The filter `type` applied to `row` (the row above `prior`, zeros above the
// first), as an encoder writes it.
std::string Filtered(int type, const std::vector<uint8_t>& row, const std::vector<uint8_t>& prior,
                     size_t step) {
  std::string out(1, static_cast<char>(type));
  for (size_t i = 0; i < row.size(); ++i) {
    const int a = i >= step ? row[i - step] : 0, b = prior[i], c = i >= step ? prior[i - step] : 0;
    const int pred = type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : type == 4 ? PaethOf(a, b, c) : 0;
    out.push_back(static_cast<char>(row[i] - pred));
  }
  return out;
}

struct Png {
  std::string file;       // as the reader gets it
  std::string reference;  // as stb gets it: the palette made 256 entries long, black past its own
};

Png RandomPng(std::mt19937& rng, uint32_t w, uint32_t h, unsigned colorType, unsigned depth,
              bool interlaced) {
  const unsigned channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
  const size_t step = std::max<size_t>(1, depth * channels / 8);
  std::string raw;
  static const unsigned kStart[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
  static const unsigned kStep[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
  for (int p = 0; p < (interlaced ? 7 : 1); ++p) {
    const uint32_t x0 = interlaced ? kStart[p][0] : 0, y0 = interlaced ? kStart[p][1] : 0;
    const uint32_t dx = interlaced ? kStep[p][0] : 1, dy = interlaced ? kStep[p][1] : 1;
    const uint32_t pw = w > x0 ? (w - x0 + dx - 1) / dx : 0, ph = h > y0 ? (h - y0 + dy - 1) / dy : 0;
    if (pw == 0 || ph == 0) continue;
    const size_t rowBytes = (uint64_t{pw} * depth * channels + 7) / 8;
    std::vector<uint8_t> prior(rowBytes, 0), row(rowBytes);
    // Samples of a few values, so that the filters meet runs and edges.
    const unsigned flat = rng() % 3;
    for (uint32_t y = 0; y < ph; ++y) {
      for (uint8_t& b : row) b = flat == 0 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(rng() % 2 * 255);
      raw += Filtered(static_cast<int>(rng() % 5), row, prior, step);
      prior = row;
    }
  }
  uLongf packed = compressBound(static_cast<uLong>(raw.size()));
  std::string data(packed, '\0');
  compress2(reinterpret_cast<Bytef*>(&data[0]), &packed, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), static_cast<int>(rng() % 10));
  data.resize(packed);

  std::string header;
  Be32(header, w);
  Be32(header, h);
  header += std::string{static_cast<char>(depth), static_cast<char>(colorType), 0, 0,
                        static_cast<char>(interlaced ? 1 : 0)};
  Png png;
  for (std::string* out : {&png.file, &png.reference}) {
    *out = std::string("\x89PNG\r\n\x1A\n", 8);
    Chunk(*out, "IHDR", header);
  }
  if (colorType == 3) {
    std::string palette;
    const size_t entries = 1 + rng() % (1u << depth);  // often fewer than the indices reach
    for (size_t i = 0; i < 3 * entries; ++i) palette.push_back(static_cast<char>(rng()));
    Chunk(png.file, "PLTE", palette);
    palette.resize(768, '\0');
    Chunk(png.reference, "PLTE", palette);
  }
  if (rng() % 3 == 0 && colorType != 4 && colorType != 6) {  // a transparent color or index
    std::string trns(colorType == 2 ? 6 : colorType == 0 ? 2 : 1 + rng() % 4, '\0');
    for (char& c : trns) c = static_cast<char>(rng() % 2);
    for (std::string* out : {&png.file, &png.reference}) Chunk(*out, "tRNS", trns);
  }
  // The image data in a few chunks, as encoders split it.
  for (size_t at = 0; at < data.size();) {
    const size_t n = std::min<size_t>(data.size() - at, 1 + rng() % 5000);
    for (std::string* out : {&png.file, &png.reference}) Chunk(*out, "IDAT", data.substr(at, n));
    at += n;
  }
  for (std::string* out : {&png.file, &png.reference}) Chunk(*out, "IEND", "");
  return png;
}

// stb's pixels, as words (byte 0 blue, 1 green, 2 red, 3 zero).
std::vector<uint32_t> Reference(const std::string& file, int& w, int& h) {
  int channels = 0;
  stbi_uc* rgb = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()),
                                       static_cast<int>(file.size()), &w, &h, &channels, 3);
  std::vector<uint32_t> out;
  if (rgb == nullptr) return out;
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
    out.push_back(rgb[3 * i + 2] | (rgb[3 * i + 1] << 8) | (static_cast<uint32_t>(rgb[3 * i]) << 16));
  }
  stbi_image_free(rgb);
  return out;
}

TEST(PngPixelsTest, EveryLayoutReadsAsThePlainDecoderReadsIt) {
  const test::ScratchFolder folder;
  const std::string path = folder.File("pixels.png");
  struct Layout {
    unsigned colorType, depth;
  };
  const Layout layouts[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                            {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  std::mt19937 rng(12);
  for (const Layout& l : layouts) {
    for (int interlaced = 0; interlaced < 2; ++interlaced) {
      for (int round = 0; round < 6; ++round) {
        // From one pixel to rows longer than the reader's 64 KiB window.
        const uint32_t w = round == 0 ? 1 : round == 5 ? 9000 : 1 + rng() % 40;
        const uint32_t h = round == 0 ? 1 : round == 5 ? 3 : 1 + rng() % 40;
        const Png png = RandomPng(rng, w, h, l.colorType, l.depth, interlaced == 1);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(png.file.data(), 1, png.file.size(), f);
        std::fclose(f);
        ImageFile image;
        std::string error;
        const std::string what = "color type " + std::to_string(l.colorType) + " depth " +
                                 std::to_string(l.depth) + (interlaced ? " interlaced " : " ") +
                                 std::to_string(w) + " x " + std::to_string(h);
        ASSERT_TRUE(ReadImageFile(path, image, error)) << what << ": " << error;
        int rw = 0, rh = 0;
        const std::vector<uint32_t> want = Reference(png.reference, rw, rh);
        ASSERT_FALSE(want.empty()) << what << ": " << stbi_failure_reason();
        ASSERT_EQ(image.width, rw) << what;
        ASSERT_EQ(image.height, rh) << what;
        ASSERT_EQ(image.pixels, want) << what;
      }
    }
  }
}

}  // namespace
}  // namespace vesk
