// The X pixel layouts read as blue, green, red: every depth and byte order
// against a plain reading of the channel masks.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "capture/x11_pixels.h"

namespace vesk {
namespace {

// The plain reading: each channel's bits, scaled to 0..255 and rounded.
uint32_t Expected(uint32_t value, const X11PixelFormat& f) {
  auto channel = [value](uint32_t mask) -> uint32_t {
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const uint64_t top = mask >> shift;
    const uint64_t v = (value & mask) >> shift;
    return static_cast<uint32_t>((v * 255 + top / 2) / top);
  };
  return channel(f.blueMask) | (channel(f.greenMask) << 8) | (channel(f.redMask) << 16);
}

std::vector<uint8_t> Bytes(uint32_t value, int bytes, bool msbFirst) {
  std::vector<uint8_t> out(static_cast<size_t>(bytes));
  for (int i = 0; i < bytes; ++i) {
    const int shift = 8 * (msbFirst ? bytes - 1 - i : i);
    out[static_cast<size_t>(i)] = static_cast<uint8_t>(value >> shift);
  }
  return out;
}

struct Case {
  const char* name;
  X11PixelFormat format;
  uint32_t value;    // a pixel value of the format
  uint32_t bgr;      // what it reads as
};

TEST(X11Pixels, EachLayoutReadsAsBlueGreenRed) {
  const Case cases[] = {
      {"32 bits, LSB first", {32, false, 0xFF0000, 0xFF00, 0xFF}, 0x78563412, 0x563412},
      {"32 bits, MSB first", {32, true, 0xFF0000, 0xFF00, 0xFF}, 0x78563412, 0x563412},
      {"32 bits, red low", {32, false, 0xFF, 0xFF00, 0xFF0000}, 0x00563412, 0x123456},
      {"24 bits, LSB first", {24, false, 0xFF0000, 0xFF00, 0xFF}, 0x563412, 0x563412},
      {"24 bits, MSB first", {24, true, 0xFF0000, 0xFF00, 0xFF}, 0x563412, 0x563412},
      {"16 bits 5-6-5, full red", {16, false, 0xF800, 0x07E0, 0x001F}, 0xF800, 0xFF0000},
      {"16 bits 5-6-5, full green", {16, true, 0xF800, 0x07E0, 0x001F}, 0x07E0, 0x00FF00},
      {"16 bits 5-6-5, middle gray", {16, false, 0xF800, 0x07E0, 0x001F}, 0x8410, 0x848284},
      {"15 bits 5-5-5", {16, false, 0x7C00, 0x03E0, 0x001F}, 0x7C1F, 0xFF00FF},
      {"30 bits 10-10-10", {32, false, 0x3FF00000, 0xFFC00, 0x3FF}, (1023u << 20) | (512u << 10), 0xFF8000},
      {"8 bits 3-3-2", {8, false, 0xE0, 0x1C, 0x03}, 0xE3, 0xFF00FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    X11PixelConverter converter;
    ASSERT_TRUE(converter.Init(c.format));
    EXPECT_EQ(converter.ToBgr(c.value), c.bgr);
    EXPECT_EQ(Expected(c.value, c.format), c.bgr);
    const std::vector<uint8_t> bytes = Bytes(c.value, c.format.bitsPerPixel / 8, c.format.msbFirst);
    uint32_t out = 0xDEADBEEF;
    converter.Convert(bytes.data(), bytes.size(), 1, 1, &out, 1);
    EXPECT_EQ(out & 0xFFFFFFu, c.bgr);  // byte 3 is read by nothing
  }
}

TEST(X11Pixels, LayoutsItCannotReadAreRefused) {
  const X11PixelFormat refused[] = {
      {12, false, 0xF00, 0x0F0, 0x00F},         // no such pixel size
      {32, false, 0, 0xFF00, 0xFF},              // an empty mask
      {32, false, 0xF0F000, 0xFF00, 0xFF},       // a mask with a gap
      {16, false, 0xFF0000, 0xFF00, 0xFF},       // a mask wider than the pixel
  };
  for (const X11PixelFormat& f : refused) {
    X11PixelConverter converter;
    EXPECT_FALSE(converter.Init(f)) << f.bitsPerPixel << " " << std::hex << f.redMask;
  }
}

// Every 16-bit value, in both byte orders, through the table the converter
// builds, against the plain reading.
TEST(X11Pixels, Every16BitValue) {
  for (bool msb : {false, true}) {
    for (const X11PixelFormat& f : {X11PixelFormat{16, msb, 0xF800, 0x07E0, 0x001F},
                                    X11PixelFormat{16, msb, 0x7C00, 0x03E0, 0x001F}}) {
      X11PixelConverter converter;
      ASSERT_TRUE(converter.Init(f));
      std::vector<uint8_t> src;
      for (uint32_t v = 0; v < 65536; ++v) {
        const std::vector<uint8_t> b = Bytes(v, 2, msb);
        src.insert(src.end(), b.begin(), b.end());
      }
      std::vector<uint32_t> dst(65536);
      converter.Convert(src.data(), src.size(), 65536, 1, dst.data(), dst.size());
      for (uint32_t v = 0; v < 65536; ++v) {
        ASSERT_EQ(dst[v], Expected(v, f)) << "value " << v << " msb " << msb;
      }
    }
  }
}

// Rows padded on both sides, random pixels: the 32-bit copy and the general
// path of every other layout give the blue, green and red that the plain
// reading gives, and write nothing past the width of a row.
TEST(X11Pixels, RandomRowsWithPadding) {
  std::mt19937 rng(7);
  const X11PixelFormat formats[] = {
      {32, false, 0xFF0000, 0xFF00, 0xFF}, {32, true, 0xFF0000, 0xFF00, 0xFF},
      {24, false, 0xFF0000, 0xFF00, 0xFF}, {24, true, 0xFF0000, 0xFF00, 0xFF},
      {32, false, 0x3FF00000, 0xFFC00, 0x3FF}, {16, false, 0xF800, 0x07E0, 0x001F},
  };
  for (const X11PixelFormat& f : formats) {
    X11PixelConverter converter;
    ASSERT_TRUE(converter.Init(f));
    const int bytes = f.bitsPerPixel / 8;
    const int32_t width = 37, height = 5;
    const size_t srcStride = static_cast<size_t>(width) * bytes + 7;
    const size_t dstStride = width + 3;
    std::vector<uint8_t> src(srcStride * height);
    for (uint8_t& b : src) b = static_cast<uint8_t>(rng());
    std::vector<uint32_t> dst(dstStride * height, 0xA5A5A5A5u);
    converter.Convert(src.data(), srcStride, width, height, dst.data(), dstStride);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        uint32_t v = 0;
        const uint8_t* p = &src[y * srcStride + static_cast<size_t>(x) * bytes];
        for (int i = 0; i < bytes; ++i) {
          v |= static_cast<uint32_t>(p[i]) << (8 * (f.msbFirst ? bytes - 1 - i : i));
        }
        ASSERT_EQ(dst[y * dstStride + x] & 0xFFFFFFu, Expected(v, f))
            << f.bitsPerPixel << " at " << x << "," << y;
      }
      for (size_t x = width; x < dstStride; ++x) EXPECT_EQ(dst[y * dstStride + x], 0xA5A5A5A5u);
    }
  }
}

}  // namespace
}  // namespace vesk
