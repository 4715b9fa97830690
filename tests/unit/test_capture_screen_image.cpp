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
  bool withPixels = true, succeed = true;
  int32_t handedWidth = 0;  // the width of the record handed back, when not 0
  uint32_t rasterOperation = 0;

  int32_t ScreenWidth() override { return width; }
  int32_t ScreenHeight() override { return height; }
  void DisplayBounds(int32_t& l, int32_t& t, int32_t& w, int32_t& h) override {
    l = t = 0;
    w = width;
    h = height;
  }
  bool CopyDisplayRect(int32_t, int32_t, int32_t, int32_t, uint32_t,
                       PixelImage&) override {
    return false;
  }
  bool CopyScreenRect(int32_t, int32_t, int32_t, int32_t, uint32_t rop,
                      PixelImage& out) override {
    rasterOperation = rop;
    out.width = handedWidth != 0 ? handedWidth : width;
    out.height = height;
    if (withPixels) {
      out.pixels.reset(new uint32_t[16]);  // enough for the sizes accepted
      std::fill(out.pixels.get(), out.pixels.get() + 16, 0x5A5A5A5Au);
    }
    return succeed;
  }
  uint32_t TickCount() override { return 0; }
  void Sleep(uint32_t) override {}
};

TEST(TakeScreenImageTest, AcceptsOnlyAddressableRecords) {
  struct Case {
    const char* what;
    int32_t width, height;
    bool withPixels, succeed, accepted;
  };
  const Case cases[] = {
      {"32-bit", 4, 3, true, true, true},
      {"one pixel", 1, 1, true, true, true},
      {"the copy failed", 4, 3, true, false, false},
      {"no pixels", 4, 3, false, true, false},
      {"no width", 0, 3, true, true, false},
      {"no height", 4, 0, true, true, false},
      {"negative width", -4, 3, true, true, false},
      {"negative height", 4, -3, true, true, false},
      {"offsets beyond 32 bits", 2, INT_MAX, true, true, false},
      {"row size beyond 32 bits", INT_MAX, 1, true, true, false},
  };
  for (const Case& c : cases) {
    HandBack platform;
    platform.width = c.width;
    platform.height = c.height;
    platform.withPixels = c.withPixels;
    platform.succeed = c.succeed;
    // A record that held an earlier image is replaced, on success or not.
    PixelImage image;
    image.width = 9;
    image.pixels.reset(new uint32_t[1]);
    image = TakeScreenImage(platform);
    EXPECT_EQ(image.holds(), c.accepted) << c.what;
    // A screen without a size is refused before any copy is asked for.
    if (c.width >= 1 && c.height >= 1) {
      EXPECT_EQ(platform.rasterOperation, kSrcCopyCaptureBlt) << c.what;
    }
    if (c.accepted) {
      EXPECT_EQ(image.width, c.width);
      EXPECT_EQ(image.height, c.height);
      EXPECT_EQ(image.originX, 0);
      EXPECT_EQ(image.originY, 0);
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
  platform.handedWidth = 3;  // a copy narrower than the screen asked for
  const PixelImage image = TakeScreenImage(platform);
  EXPECT_EQ(image.pixels, nullptr);
}

TEST(TakeScreenImageTest, CopiesTheFakeScreen) {
  test::FakePlatform platform(3, 2, test::Bgr(1, 2, 3));
  platform.SetPixel(2, 1, test::Bgr(0xFF, 0, 0));
  PixelImage image = TakeScreenImage(platform);
  ASSERT_TRUE(image.holds());
  EXPECT_EQ(platform.lastRasterOperation, kSrcCopyCaptureBlt);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  const uint8_t* p = PixelAt(image, 0, 0);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 2);
  EXPECT_EQ(p[2], 3);
  p = PixelAt(image, 2, 1);  // pure blue: 255, 0, 0
  EXPECT_EQ(p[0], 0xFF);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 0);
  platform.failScreenCopyFrom = 0;
  image = TakeScreenImage(platform);
  EXPECT_EQ(image.pixels, nullptr);
}

// A platform that lends one buffer of its own, holding a 4 x 3 screen, to
// the images it hands back, as a platform with shared memory does; the
// lender's use count tells whether an image still borrows it.
class Lender : public Platform {
 public:
  std::shared_ptr<std::vector<uint32_t>> memory = std::make_shared<std::vector<uint32_t>>(4 * 3);
  int32_t handedWidth = 4;
  Lender() {
    for (size_t i = 0; i < memory->size(); ++i) (*memory)[i] = static_cast<uint32_t>(i);
  }
  bool Borrowed() const { return memory.use_count() > 1; }
  int32_t ScreenWidth() override { return 4; }
  int32_t ScreenHeight() override { return 3; }
  void DisplayBounds(int32_t& l, int32_t& t, int32_t& w, int32_t& h) override {
    l = t = 0;
    w = 4;
    h = 3;
  }
  bool CopyDisplayRect(int32_t, int32_t, int32_t, int32_t, uint32_t,
                       PixelImage&) override {
    return false;
  }
  bool CopyScreenRect(int32_t, int32_t, int32_t, int32_t, uint32_t,
                      PixelImage& out) override {
    out = PixelImage();
    out.Hold(handedWidth, 3, PixelWords(memory->data(), PixelsRelease(memory)));
    return true;
  }
  uint32_t TickCount() override { return 0; }
  void Sleep(uint32_t) override {}
};

TEST(TakeScreenImageTest, ABorrowedBufferGoesBackWhenTheImageLetsItGo) {
  Lender platform;
  {
    PixelImage image = TakeScreenImage(platform);
    ASSERT_TRUE(image.holds());
    EXPECT_TRUE(image.pixels.get_deleter().lent());
    EXPECT_EQ(image.pixels.get(), platform.memory->data());  // read where it lies
    EXPECT_EQ(PixelAt(image, 1, 2)[0], 2 * 4 + 1);
    EXPECT_TRUE(platform.Borrowed());
    PixelImage moved = std::move(image);
    EXPECT_TRUE(platform.Borrowed());
    moved.pixels.reset();  // let go before the record itself goes
    EXPECT_FALSE(platform.Borrowed());
    moved = TakeScreenImage(platform);
    ASSERT_TRUE(moved.holds());
    EXPECT_TRUE(platform.Borrowed());
    // Taking again into the same record lets the earlier pixels go.
    moved = TakeScreenImage(platform);
    ASSERT_TRUE(moved.holds());
    EXPECT_EQ(platform.memory.use_count(), 2);
  }
  EXPECT_FALSE(platform.Borrowed());
  // A record that is refused gives its borrowed pixels back at once.
  platform.handedWidth = 3;
  const PixelImage refused = TakeScreenImage(platform);
  EXPECT_EQ(refused.pixels, nullptr);
  EXPECT_FALSE(platform.Borrowed());
  // Owned pixels are deleted as before (the sanitizer build checks it).
  PixelImage owned;
  owned.pixels = std::unique_ptr<uint32_t[]>(new uint32_t[2]);
  EXPECT_FALSE(owned.pixels.get_deleter().lent());
}

TEST(PixelAtTest, ClampsAtEveryEdge) {
  PixelImage image;
  image.Hold(1920, 1080, PixelWords(new uint32_t[1920 * 1080]));
  const uint8_t* base = reinterpret_cast<const uint8_t*>(image.pixels.get());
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

// An image of a part of the screen: rows are its own width apart, and
// positions are taken from its origin.
TEST(PixelAtTest, StepsRowsByTheImagesWidthFromItsOrigin) {
  PixelImage image;
  image.Hold(3, 2, PixelWords(new uint32_t[6]));
  image.originX = 10;
  image.originY = 20;
  const uint8_t* base = reinterpret_cast<const uint8_t*>(image.pixels.get());
  EXPECT_EQ(PixelAt(image, 12, 20) - base, 8);
  EXPECT_EQ(PixelAt(image, 10, 21) - base, 12);
  EXPECT_EQ(PixelAt(image, 17, 27) - base, 20);
  EXPECT_EQ(PixelAt(image, 0, 0) - base, 0);
}

}  // namespace
}  // namespace vesk
