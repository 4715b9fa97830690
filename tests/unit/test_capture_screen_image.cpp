// The screen image: what TakeScreenImage accepts from the platform, and the
// clamped pixel address.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "capture/screen_image.h"
#include "fake_platform.h"

namespace vesk {
namespace {

// A platform whose screen copy hands back a record as given.
class HandBack : public Platform {
 public:
  int32_t width = 4, height = 3;
  uint32_t bytesPerPixel = 4, stride = 16;
  bool withPixels = true, succeed = true;
  int32_t handedWidth = 0;  // the width of the record handed back, when not 0
  uint32_t rasterOperation = 0;

  int32_t ScreenWidth() override { return width; }
  int32_t ScreenHeight() override { return height; }
  bool CopyDisplayRect(int32_t, int32_t, int32_t, int32_t, uint32_t,
                       PixelBuffer&) override {
    return false;
  }
  bool CopyScreenRect(int32_t, int32_t, int32_t, int32_t, uint32_t rop,
                      ScreenImage& out) override {
    rasterOperation = rop;
    out.width = handedWidth != 0 ? handedWidth : width;
    out.height = height;
    out.bytesPerPixel = bytesPerPixel;
    out.stride = stride;
    if (withPixels) {
      out.pixels.reset(new uint8_t[64]);  // enough for the layouts accepted
      std::memset(out.pixels.get(), 0x5A, 64);
    }
    return succeed;
  }
  uint32_t TickCount() override { return 0; }
  void Sleep(uint32_t) override {}
};

TEST(TakeScreenImageTest, AcceptsOnlyAddressableLayouts) {
  struct Case {
    const char* what;
    int32_t width, height;
    uint32_t bytesPerPixel, stride;
    bool withPixels, succeed, accepted;
  };
  const Case cases[] = {
      {"32-bit", 4, 3, 4, 16, true, true, true},
      {"24-bit, padded rows", 4, 3, 3, 14, true, true, true},
      {"24-bit, rows just wide enough", 4, 3, 3, 12, true, true, true},
      {"one pixel", 1, 1, 4, 4, true, true, true},
      {"the copy failed", 4, 3, 4, 16, true, false, false},
      {"no pixels", 4, 3, 4, 16, false, true, false},
      {"no width", 0, 3, 4, 16, true, true, false},
      {"no height", 4, 0, 4, 16, true, true, false},
      {"negative width", -4, 3, 4, 16, true, true, false},
      {"negative height", 4, -3, 4, 16, true, true, false},
      {"16-bit", 4, 3, 2, 8, true, true, false},
      {"8-bit", 4, 3, 1, 4, true, true, false},
      {"no bytes a pixel", 4, 3, 0, 16, true, true, false},
      {"5 bytes a pixel", 4, 3, 5, 20, true, true, false},
      {"rows too short", 4, 3, 4, 15, true, true, false},
      {"rows too short, 24-bit", 4, 3, 3, 11, true, true, false},
      {"offsets beyond 32 bits", 2, INT_MAX, 4, 8, true, true, false},
      {"row size beyond 32 bits", INT_MAX, 1, 4, 0xFFFFFFFCu, true, true, false},
  };
  for (const Case& c : cases) {
    HandBack platform;
    platform.width = c.width;
    platform.height = c.height;
    platform.bytesPerPixel = c.bytesPerPixel;
    platform.stride = c.stride;
    platform.withPixels = c.withPixels;
    platform.succeed = c.succeed;
    ScreenImage image;
    // A record that held an earlier image is replaced, on success or not.
    image.width = 9;
    image.pixels.reset(new uint8_t[1]);
    EXPECT_EQ(TakeScreenImage(platform, image, kSrcCopyCaptureBlt), c.accepted)
        << c.what;
    // A screen without a size is refused before any copy is asked for.
    if (c.width >= 1 && c.height >= 1) {
      EXPECT_EQ(platform.rasterOperation, kSrcCopyCaptureBlt) << c.what;
    }
    if (c.accepted) {
      EXPECT_NE(image.pixels, nullptr) << c.what;
      EXPECT_EQ(image.width, c.width);
      EXPECT_EQ(image.height, c.height);
      EXPECT_EQ(image.bytesPerPixel, c.bytesPerPixel);
      EXPECT_EQ(image.stride, c.stride);
    } else {
      EXPECT_EQ(image.pixels, nullptr) << c.what;
      EXPECT_EQ(image.width, 0) << c.what;
      EXPECT_EQ(image.height, 0) << c.what;
    }
  }
}

TEST(TakeScreenImageTest, RefusesARecordOfAnotherSizeThanAsked) {
  HandBack platform;
  platform.width = 4;
  platform.stride = 16;
  platform.handedWidth = 3;  // a copy narrower than the screen asked for
  ScreenImage image;
  EXPECT_FALSE(TakeScreenImage(platform, image, kSrcCopyCaptureBlt));
  EXPECT_EQ(image.pixels, nullptr);
}

TEST(TakeScreenImageTest, CopiesTheFakeScreen) {
  test::FakePlatform platform(3, 2, test::Bgr(1, 2, 3));
  platform.SetPixel(2, 1, test::Bgr(0xFF, 0, 0));
  ScreenImage image;
  ASSERT_TRUE(TakeScreenImage(platform, image, kSrcCopyCaptureBlt));
  EXPECT_EQ(platform.lastRasterOperation, kSrcCopyCaptureBlt);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.bytesPerPixel, 4u);
  EXPECT_EQ(image.stride, 12u);
  const uint8_t* p = PixelAt(image, 0, 0);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 2);
  EXPECT_EQ(p[2], 3);
  p = PixelAt(image, 2, 1);  // pure blue: 255, 0, 0
  EXPECT_EQ(p[0], 0xFF);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 0);
  platform.failScreenCopyFrom = 0;
  EXPECT_FALSE(TakeScreenImage(platform, image, kSrcCopyCaptureBlt));
  EXPECT_EQ(image.pixels, nullptr);
}

// A platform that lends one buffer of its own, holding a 4 x 3 screen, to
// the images it hands back, as a platform with shared memory does; the
// lender's use count tells whether an image still borrows it.
class Lender : public Platform {
 public:
  std::shared_ptr<std::vector<uint8_t>> memory =
      std::make_shared<std::vector<uint8_t>>(4 * 3 * 4);
  int32_t handedWidth = 4;
  Lender() {
    for (size_t i = 0; i < memory->size(); ++i) (*memory)[i] = static_cast<uint8_t>(i);
  }
  bool Borrowed() const { return memory.use_count() > 1; }
  int32_t ScreenWidth() override { return 4; }
  int32_t ScreenHeight() override { return 3; }
  bool CopyDisplayRect(int32_t, int32_t, int32_t, int32_t, uint32_t,
                       PixelBuffer&) override {
    return false;
  }
  bool CopyScreenRect(int32_t, int32_t, int32_t, int32_t, uint32_t,
                      ScreenImage& out) override {
    out = ScreenImage();
    out.width = handedWidth;
    out.height = 3;
    out.bytesPerPixel = 4;
    out.stride = 16;
    out.pixels = ImagePixels(memory->data(), PixelsRelease<uint8_t>(memory));
    return true;
  }
  uint32_t TickCount() override { return 0; }
  void Sleep(uint32_t) override {}
};

TEST(TakeScreenImageTest, ABorrowedBufferGoesBackWhenTheImageLetsItGo) {
  Lender platform;
  {
    ScreenImage image;
    ASSERT_TRUE(TakeScreenImage(platform, image, kSrcCopyCaptureBlt));
    EXPECT_TRUE(image.pixels.get_deleter().lent());
    EXPECT_EQ(image.pixels.get(), platform.memory->data());  // read where it lies
    EXPECT_EQ(PixelAt(image, 1, 2)[0], 2 * 16 + 4);
    EXPECT_TRUE(platform.Borrowed());
    ScreenImage moved = std::move(image);
    EXPECT_TRUE(platform.Borrowed());
    moved.pixels.reset();  // let go before the record itself goes
    EXPECT_FALSE(platform.Borrowed());
    ASSERT_TRUE(TakeScreenImage(platform, moved, kSrcCopyCaptureBlt));
    EXPECT_TRUE(platform.Borrowed());
    // Taking again into the same record lets the earlier pixels go first.
    ASSERT_TRUE(TakeScreenImage(platform, moved, kSrcCopyCaptureBlt));
    EXPECT_EQ(platform.memory.use_count(), 2);
  }
  EXPECT_FALSE(platform.Borrowed());
  // A record that is refused gives its borrowed pixels back at once.
  platform.handedWidth = 3;
  ScreenImage refused;
  EXPECT_FALSE(TakeScreenImage(platform, refused, kSrcCopyCaptureBlt));
  EXPECT_EQ(refused.pixels, nullptr);
  EXPECT_FALSE(platform.Borrowed());
  // Owned pixels are deleted as before (the sanitizer build checks it).
  ScreenImage owned;
  owned.pixels = std::unique_ptr<uint8_t[]>(new uint8_t[8]);
  EXPECT_FALSE(owned.pixels.get_deleter().lent());
}

TEST(PixelAtTest, ClampsAtEveryEdge) {
  ScreenImage image;
  image.width = 1920;
  image.height = 1080;
  image.bytesPerPixel = 4;
  image.stride = 7680;
  image.pixels.reset(new uint8_t[8294400]);
  const uint8_t* base = image.pixels.get();
  struct Case {
    int32_t x, y;
    size_t offset;
  };
  const Case cases[] = {
      {0, 0, 0},
      {1919, 1079, 8294396},
      {5000, 10, 10 * 7680 + 1919 * 4},
      {1919, 10, 10 * 7680 + 1919 * 4},
      {10, 2000, 1079 * 7680 + 10 * 4},
      {1920, 1080, 8294396},
      {INT_MAX, INT_MAX, 8294396},
      // Left of and above the screen: column and row 0.
      {-1, 5, 5 * 7680},
      {5, -1, 5 * 4},
      {INT_MIN, INT_MIN, 0},
      {INT_MIN, INT_MAX, 1079 * 7680},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<size_t>(PixelAt(image, c.x, c.y) - base), c.offset)
        << c.x << "," << c.y;
  }
}

TEST(PixelAtTest, StepsRowsByStride) {
  ScreenImage image;
  image.width = 3;
  image.height = 2;
  image.bytesPerPixel = 3;
  image.stride = 10;  // 9 bytes of pixels and one pad byte
  image.pixels.reset(new uint8_t[20]);
  const uint8_t* base = image.pixels.get();
  EXPECT_EQ(PixelAt(image, 2, 0) - base, 6);
  EXPECT_EQ(PixelAt(image, 0, 1) - base, 10);
  EXPECT_EQ(PixelAt(image, 7, 7) - base, 16);
}

}  // namespace
}  // namespace vesk
