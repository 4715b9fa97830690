// PNG files read the same in every build: the known pixels of good and odd
// files, and the same refusals of files that cannot hold their pixels or are
// damaged (CRCs, compressed data, chunk order).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "capture/image_file.h"

namespace vesk {
namespace {

std::string Fixture(const char* name) {
  return std::string(VESK_IMAGE_FIXTURES) + "/" + name;
}

TEST(ImageFileTest, GoodPngGivesItsPixels) {
  ImageFile image;
  std::string error;
  ASSERT_TRUE(ReadImageFile(Fixture("good.png"), image, error)) << error;
  ASSERT_EQ(image.width, 4);
  ASSERT_EQ(image.height, 2);
  // Top row 0000FF 00FF00 FF0000 FFFFFF, bottom row 000000 808080 123456
  // FEDCBA, as color text: pixel words hold blue, green, red from byte 0.
  const uint32_t want[] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu,
                           0x000000u, 0x808080u, 0x563412u, 0xBADCFEu};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(image.pixels[i] & 0xFFFFFFu, want[i]) << i;
}

// Files that cannot hold their pixels, and damaged ones (CRCs, compressed
// data, chunks out of their order).
TEST(ImageFileTest, BadPngsAreRefused) {
  struct Case { const char* file; const char* reason; };
  const Case cases[] = {
      {"huge_sides.png", "20000 x 20000 pixels, more than the 16384 a side"},
      {"truncated.png", "truncated"},
      {"no_end.png", "truncated: the file ends before its end chunk"},
      {"sparse.png", "16000 x 16000 pixels, which"},
      {"crc_header.png", "the CRC of its IHDR chunk at byte 8 is wrong"},
      {"crc_data.png", "the CRC of its IDAT chunk at byte 33 is wrong"},
      {"crc_text.png", "the CRC of its tEXt chunk at byte 33 is wrong"},
      {"deflate_stored_lengths.png", "corrupt image data (invalid stored block lengths)"},
      {"deflate_distance.png", "corrupt image data (invalid distance too far back)"},
      {"deflate_adler.png", "corrupt image data (incorrect data check)"},
      {"deflate_unended.png", "the image data's compressed stream does not end"},
      {"filter_type.png", "corrupt image data (filter type 5 of a row)"},
      {"more_rows.png", "more image data than the rows its header says 4 x 2"},
      {"fewer_rows.png", "truncated: the image data ends before its last row"},
      {"data_split.png", "image data in two places, with another chunk between"},
      {"palette_missing.png", "a palette image without its palette"},
      {"palette_late.png", "a palette image without its palette"},
      {"critical_unknown.png", "a critical chunk CgBI that is not read"},
      {"header_depth.png", "a PNG header of color type 2 at depth 4"},
  };
  for (const Case& c : cases) {
    ImageFile image;
    std::string error;
    EXPECT_FALSE(ReadImageFile(Fixture(c.file), image, error)) << c.file;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
    EXPECT_NE(error.find("PNG"), std::string::npos) << error;
    EXPECT_TRUE(image.pixels.empty()) << c.file;
  }
}

// The pixels as color text (BBGGRR), row by row.
std::vector<std::string> ColorTexts(const ImageFile& image) {
  std::vector<std::string> out;
  for (uint32_t p : image.pixels) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", p & 0xFFu, (p >> 8) & 0xFFu,
                  (p >> 16) & 0xFFu);
    out.push_back(text);
  }
  return out;
}

TEST(ImageFileTest, OddPngsReadAlike) {
  const std::vector<std::string> good = {"0000FF", "00FF00", "FF0000", "FFFFFF",
                                         "000000", "808080", "123456", "FEDCBA"};
  std::vector<std::string> interlaced;
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      char text[8];
      std::snprintf(text, sizeof text, "%02X%02X%02X", 255 - 8 * (x + y), 16 * y, 16 * x);
      interlaced.push_back(text);
    }
  }
  struct Case {
    const char* file;
    int32_t width, height;
    std::vector<std::string> pixels;
  };
  const Case cases[] = {
      {"odd_late_trns.png", 4, 2, good},  // tRNS after the image data, ignored
      {"odd_trailing.png", 4, 2, good},   // bytes after the compressed stream
      {"odd_many_chunks.png", 4, 2, good},
      {"interlaced.png", 9, 9, interlaced},
      // Palette indices 0, 1 and 5 of a two-entry palette: past it, black.
      {"palette_past.png", 3, 1, {"0000FF", "FF0000", "000000"}},
  };
  for (const Case& c : cases) {
    ImageFile image;
    std::string error;
    ASSERT_TRUE(ReadImageFile(Fixture(c.file), image, error)) << c.file << ": " << error;
    EXPECT_EQ(image.width, c.width) << c.file;
    EXPECT_EQ(image.height, c.height) << c.file;
    EXPECT_EQ(ColorTexts(image), c.pixels) << c.file;
  }
}

// Pictures read with their alpha, in every build alike: each pixel's color
// text and opacity. Without ImageReading::alpha the same files read with a
// fourth byte of 0, as screens.
TEST(ImageFileTest, AlphaIsReadAsAskedAlike) {
  struct Pixel {
    const char* color;
    uint32_t alpha;
  };
  struct Case {
    const char* file;
    std::vector<Pixel> pixels;
  };
  const std::vector<Pixel> bmp = {{"332211", 255}, {"665544", 0}, {"998877", 128}, {"CCBBAA", 7}};
  const Case cases[] = {
      {"alpha_rgba.png", {{"0000FF", 255}, {"00FF00", 0}, {"FF0000", 128}, {"563412", 254}}},
      // 16-bit samples by their high byte: an alpha of 0xFF00 is opaque.
      {"alpha_rgba16.png", {{"2200FF", 255}, {"204080", 255}, {"030201", 254}}},
      {"alpha_gray_alpha.png", {{"101010", 255}, {"202020", 0}, {"303030", 200}}},
      {"alpha_palette_trns.png", {{"0000FF", 0}, {"00FF00", 128}, {"FF0000", 255}}},
      {"alpha_gray_trns.png", {{"404040", 0}, {"414141", 255}}},
      // A tRNS gray of 7 at 2 bits is compared by its low bits: 3.
      {"alpha_gray2_trns.png", {{"000000", 255}, {"555555", 255}, {"AAAAAA", 255}, {"FFFFFF", 0}}},
      {"alpha_rgb_trns.png", {{"302010", 0}, {"312010", 255}}},
      {"alpha_rgb_trns_short.png", {{"302010", 255}, {"000000", 255}}},
      {"odd_late_trns.png", {{"0000FF", 255}, {"00FF00", 255}, {"FF0000", 255}, {"FFFFFF", 255},
                             {"000000", 255}, {"808080", 255}, {"123456", 255}, {"FEDCBA", 255}}},
      {"alpha32.bmp", bmp},
      {"alpha32_v5.bmp", bmp},
      {"alpha32_fields.bmp", bmp},
      // Fourth bytes all 0: no alpha.
      {"good32_top_down.bmp", {{"0000FF", 255}, {"00FF00", 255}, {"FF0000", 255}, {"FFFFFF", 255},
                               {"000000", 255}, {"808080", 255}, {"123456", 255}, {"FEDCBA", 255}}},
      {"good24.bmp", {{"0000FF", 255}, {"00FF00", 255}, {"FF0000", 255}, {"FFFFFF", 255},
                      {"000000", 255}, {"808080", 255}, {"123456", 255}, {"FEDCBA", 255}}},
  };
  ImageReading alpha;
  alpha.alpha = true;
  for (const Case& c : cases) {
    ImageFile image;
    std::string reason;
    ASSERT_TRUE(DecodeImageFile(Fixture(c.file), alpha, image, reason)) << c.file << ": " << reason;
    ASSERT_EQ(image.pixels.size(), c.pixels.size()) << c.file;
    const std::vector<std::string> colors = ColorTexts(image);
    for (size_t i = 0; i < c.pixels.size(); ++i) {
      EXPECT_EQ(colors[i], c.pixels[i].color) << c.file << " pixel " << i;
      EXPECT_EQ(image.pixels[i] >> 24, c.pixels[i].alpha) << c.file << " pixel " << i;
    }
    ASSERT_TRUE(DecodeImageFile(Fixture(c.file), ImageReading(), image, reason)) << c.file;
    for (uint32_t p : image.pixels) EXPECT_EQ(p >> 24, 0u) << c.file;
  }
}

// Asked not to, a build refuses JPEG files whether or not it reads them.
TEST(ImageFileTest, JpegRefusedWhenAsked) {
  ImageReading noJpeg;
  noJpeg.jpeg = false;
  ImageFile image;
  std::string reason;
  EXPECT_FALSE(DecodeImageFile(Fixture("good.jpg"), noJpeg, image, reason));
  EXPECT_NE(reason.find("JPEG"), std::string::npos) << reason;
}

}  // namespace
}  // namespace vesk
