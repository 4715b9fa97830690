// PNG files read the same in every build, whichever decoder the build has
// (libpng natively, stb where libpng is missing): the known pixels of a good
// file, and the same refusals of files that cannot hold their pixels.
#include <gtest/gtest.h>

#include <string>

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

TEST(ImageFileTest, PngsThatCannotHoldTheirPixelsAreRefused) {
  struct Case { const char* file; const char* reason; };
  const Case cases[] = {
      {"huge_sides.png", "20000 x 20000 pixels, more than the 16384 a side"},
      {"truncated.png", "truncated"},
      {"no_end.png", "truncated: the file ends before its end chunk"},
      {"sparse.png", "16000 x 16000 pixels, which"},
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

}  // namespace
}  // namespace vesk
