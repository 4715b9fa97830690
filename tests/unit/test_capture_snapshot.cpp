#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "capture/display_snapshot.h"
#include "fake_platform.h"

namespace vesk {
namespace {

using test::Bgr;
using test::FakePlatform;

struct Rect {
  int32_t left, top, right, bottom;
};

struct ClampRow {
  Rect in;
  Rect out;
  int64_t width, height;  // right - left + 1 and bottom - top + 1 of `out`
};

// A 1920 x 1080 screen: the bound is the width itself, the swap comes last.
const ClampRow kClampRows[] = {
    {{0, 0, 99, 49}, {0, 0, 99, 49}, 100, 50},
    {{100, 50, 0, 0}, {0, 0, 100, 50}, 101, 51},
    {{-10, -10, 5, 5}, {0, 0, 5, 5}, 6, 6},
    {{1900, 1000, 3000, 2000}, {1900, 1000, 1920, 1080}, 21, 81},
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1921, 1081},
    {{2000, 10, 2100, 20}, {1920, 10, 2000, 20}, 81, 11},
    {{-100, 10, -50, 20}, {-50, 10, 0, 20}, 51, 11},
    {{10, -100, 20, -50}, {10, -50, 20, 0}, 11, 51},
    {{10, 1200, 20, 1300}, {10, 1080, 20, 1200}, 11, 121},
    {{7, 9, 7, 9}, {7, 9, 7, 9}, 1, 1},
    {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 1920, 1080}, 1921, 1081},
    {{INT_MAX, INT_MAX, INT_MAX, INT_MAX},
     {1920, 1080, INT_MAX, INT_MAX}, 2147481728LL, 2147482568LL},
    {{INT_MIN, INT_MIN, INT_MIN, INT_MIN}, {INT_MIN, INT_MIN, 0, 0},
     2147483649LL, 2147483649LL},
    {{INT_MAX, 0, 0, 0}, {0, 0, INT_MAX, 0}, 2147483648LL, 1},
    {{5, 5, INT_MIN, 5}, {INT_MIN, 5, 5, 5}, 2147483654LL, 1},
};

TEST(ClampToScreen, FitsAndOrdersTheRectangle) {
  FakePlatform screen(1920, 1080);
  for (const ClampRow& row : kClampRows) {
    Rect r = row.in;
    ClampToScreen(screen, r.left, r.top, r.right, r.bottom);
    SCOPED_TRACE(testing::Message() << row.in.left << "," << row.in.top << ","
                                    << row.in.right << "," << row.in.bottom);
    EXPECT_EQ(r.left, row.out.left);
    EXPECT_EQ(r.top, row.out.top);
    EXPECT_EQ(r.right, row.out.right);
    EXPECT_EQ(r.bottom, row.out.bottom);
    EXPECT_EQ(static_cast<int64_t>(r.right) - r.left + 1, row.width);
    EXPECT_EQ(static_cast<int64_t>(r.bottom) - r.top + 1, row.height);
  }
}

TEST(InclusiveSpan, OnlySizesThatFitThirtyTwoBits) {
  struct Row {
    int64_t first, last;
    int32_t span;
  };
  const Row rows[] = {
      {0, 0, 1},
      {0, 99, 100},
      {-50, 0, 51},
      {5, 4, 0},  // reversed: no size
      {5, -100, 0},
      {0, INT_MAX - 1, INT_MAX},
      {0, INT_MAX, 0},  // 2^31 columns
      {INT_MIN, 0, 0},
      {INT_MIN, INT_MIN, 1},
      {INT_MIN, INT_MAX, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(InclusiveSpan(row.first, row.last), row.span)
        << row.first << ".." << row.last;
  }
}

// A screen with a distinct color at every point, so that any misplaced pixel
// shows.
FakePlatform GradientScreen(int32_t width, int32_t height) {
  FakePlatform screen(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      screen.SetPixel(x, y, Bgr(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0x5A));
  return screen;
}

// Margins as large as the rectangle: the grid is the whole rectangle.
DisplaySnapshot WholeSnapshot(Platform& platform, int32_t left, int32_t top, int32_t right,
                              int32_t bottom) {
  return TakeDisplaySnapshot(platform, left, top, right, bottom, INT_MAX, INT_MAX);
}

TEST(TakeDisplaySnapshot, CopiesTheClampedRectangleTopDown) {
  struct Row {
    Rect in;
    Rect out;
  };
  const Row rows[] = {
      {{2, 3, 6, 5}, {2, 3, 6, 5}},
      {{6, 5, 2, 3}, {2, 3, 6, 5}},
      {{-4, -2, 1, 1}, {0, 0, 1, 1}},
      {{30, 20, 50, 50}, {30, 20, 40, 30}},  // one column and row past the screen
      {{-9, 4, -5, 6}, {-5, 4, 0, 6}},       // off the left: mostly outside
      {{9, 9, 9, 9}, {9, 9, 9, 9}},
  };
  FakePlatform screen = GradientScreen(40, 30);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.in.left << "," << row.in.top << ","
                                    << row.in.right << "," << row.in.bottom);
    screen.lastRasterOperation = 0;
    DisplaySnapshot s = WholeSnapshot(screen, row.in.left, row.in.top, row.in.right, row.in.bottom);
    EXPECT_EQ(screen.lastRasterOperation, kSrcCopy);
    ASSERT_TRUE(s.grid.holds());
    EXPECT_EQ(s.left, row.out.left);
    EXPECT_EQ(s.top, row.out.top);
    EXPECT_EQ(s.right, row.out.right);
    EXPECT_EQ(s.bottom, row.out.bottom);
    EXPECT_EQ(s.width, row.out.right - row.out.left + 1);
    EXPECT_EQ(s.height, row.out.bottom - row.out.top + 1);
    EXPECT_EQ(s.grid.width, s.width);
    EXPECT_EQ(s.grid.height, s.height);
    EXPECT_EQ(s.grid.originX, s.left);
    EXPECT_EQ(s.grid.originY, s.top);
    ASSERT_EQ(s.gridCount(), s.width * s.height);
    for (int32_t i = 0; i < s.gridCount(); ++i) {
      const int32_t x = s.left + i % s.width;
      const int32_t y = s.top + i / s.width;
      ASSERT_EQ(s.grid.pixels[i], screen.frame().Pixel(x, y)) << "index " << i;
    }
  }
}

TEST(TakeDisplaySnapshot, FailedCopyKeepsTheRectangleAndHasNoPixels) {
  FakePlatform screen(40, 30, Bgr(1, 2, 3));
  screen.failDisplayCopy = true;
  DisplaySnapshot s = WholeSnapshot(screen, 12, 8, 3, 4);
  EXPECT_EQ(screen.displayCopies, 1);
  EXPECT_FALSE(s.grid.holds());
  EXPECT_EQ(s.gridCount(), 0);
  EXPECT_EQ(s.left, 3);
  EXPECT_EQ(s.top, 4);
  EXPECT_EQ(s.right, 12);
  EXPECT_EQ(s.bottom, 8);
  EXPECT_EQ(s.width, 10);
  EXPECT_EQ(s.height, 5);
}

// Rectangles whose size cannot be a buffer fail before the platform is
// asked, whatever part of them a copy would take.
TEST(TakeDisplaySnapshot, SizesThatDoNotFitFailWithoutACopy) {
  const Rect rows[] = {
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // about 2^31 x 2^31 after the swap
      {INT_MAX, 0, 0, 0},                    // 2^31 columns
      {0, INT_MAX, 0, 0},                    // 2^31 rows
      {5, 0, INT_MIN, 0},                    // 2^31 + 6 columns
      {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
      {INT_MAX, 0, 1, 0},        // 2^31 - 1 columns: 8 GiB of pixels
      {40000, 30000, 0, 0},      // 40001 x 30001 pixels: 4.8 GB
  };
  for (const Rect& r : rows) {
    SCOPED_TRACE(testing::Message() << r.left << "," << r.top << "," << r.right
                                    << "," << r.bottom);
    for (int32_t margin : {0, INT_MAX}) {
      FakePlatform screen(40, 30);
      DisplaySnapshot s =
          TakeDisplaySnapshot(screen, r.left, r.top, r.right, r.bottom, margin, margin);
      EXPECT_FALSE(s.grid.holds());
      EXPECT_EQ(s.gridCount(), 0);
      EXPECT_EQ(screen.displayCopies, 0);
    }
  }
}

TEST(CopyableSize, OneCopyHoldsAtMostTwoGigabytes) {
  EXPECT_TRUE(CopyableSize(1, 1));
  EXPECT_TRUE(CopyableSize(1920, 1080));
  EXPECT_TRUE(CopyableSize(32767, 16383));  // 2^29 - 32767 pixels
  EXPECT_FALSE(CopyableSize(32768, 16384));  // 2^29 pixels: 2 GiB, one byte too many
  EXPECT_FALSE(CopyableSize(65536, 65536));
  EXPECT_FALSE(CopyableSize(0, 5));
  EXPECT_FALSE(CopyableSize(5, 0));
  EXPECT_FALSE(CopyableSize(-1, 5));
}

// A platform that answers a copy with a record of its own making.
class OwnSizeCopy : public FakePlatform {
 public:
  OwnSizeCopy(int32_t width, int32_t height) : FakePlatform(40, 30), width_(width), height_(height) {}
  bool CopyDisplayRect(int32_t, int32_t, int32_t, int32_t, uint32_t, PixelImage& out) override {
    ++displayCopies;
    const int64_t n = static_cast<int64_t>(width_) * height_;
    out.Hold(width_, height_, PixelWords(new uint32_t[n > 0 ? n : 1]()));
    return true;
  }

 private:
  int32_t width_, height_;
};

// A screen whose display copies lend the platform's own memory when the
// rectangle lies on it, as a platform with shared memory does; the lender's
// use count tells whether a snapshot still borrows it.
class DisplayLender : public FakePlatform {
 public:
  DisplayLender() : FakePlatform(8, 6) {
    for (int32_t i = 0; i < 48; ++i) SetPixel(i % 8, i / 8, static_cast<uint32_t>(i + 1));
  }
  std::shared_ptr<std::vector<uint32_t>> memory = std::make_shared<std::vector<uint32_t>>();
  bool Borrowed() const { return memory.use_count() > 1; }
  bool CopyDisplayRect(int32_t left, int32_t top, int32_t width, int32_t height,
                       uint32_t rop, PixelImage& out) override {
    if (!FakePlatform::CopyDisplayRect(left, top, width, height, rop, out)) return false;
    if (left < 0 || top < 0 || left + width > 8 || top + height > 6) return true;
    memory->assign(out.pixels.get(), out.pixels.get() + out.count());
    out.pixels = PixelWords(memory->data(), PixelsRelease(memory));
    return true;
  }
};

TEST(TakeDisplaySnapshot, ABorrowedCopyGoesBackWithTheSnapshot) {
  DisplayLender platform;
  {
    DisplaySnapshot snapshot = WholeSnapshot(platform, 1, 1, 6, 4);
    ASSERT_NE(snapshot.grid.pixels, nullptr);
    EXPECT_TRUE(snapshot.grid.pixels.get_deleter().lent());
    EXPECT_EQ(snapshot.grid.pixels[0], 10u);
    EXPECT_EQ(snapshot.grid.pixels[23], 8u * 4 + 6 + 1);
    EXPECT_TRUE(platform.Borrowed());
  }
  EXPECT_FALSE(platform.Borrowed());
  {
    // A snapshot whose grid is the copy keeps it; one whose grid is built
    // from it lets it go at once.
    DisplaySnapshot whole = TakeDisplaySnapshot(platform, 0, 0, 7, 5, 0, 0);
    ASSERT_NE(whole.grid.pixels, nullptr);
    EXPECT_TRUE(platform.Borrowed());
    whole.grid.pixels.reset();
    EXPECT_FALSE(platform.Borrowed());
    DisplaySnapshot built = TakeDisplaySnapshot(platform, 0, 0, -300, 5, 0, 0);
    ASSERT_NE(built.grid.pixels, nullptr);
    EXPECT_FALSE(platform.Borrowed());
  }
  PixelImage one = CaptureDisplayRect(platform, 2, 3, 2, 3, kSrcCopy);
  ASSERT_NE(one.pixels, nullptr);
  EXPECT_EQ(one.count(), 1u);
  EXPECT_EQ(one.pixels[0], 8u * 3 + 2 + 1);
  EXPECT_TRUE(platform.Borrowed());
  one.pixels.reset();
  EXPECT_FALSE(platform.Borrowed());
}

// A record of another size than the rectangle would give positions outside
// it or leave part of it unread: only the size asked for is taken.
TEST(CaptureDisplayRect, TakesOnlyACopyOfTheSizeAsked) {
  struct Row {
    int32_t width, height;  // what the platform hands back for a 3 x 2 rectangle
    bool taken;
  };
  const Row rows[] = {{3, 2, true}, {2, 2, false}, {3, 1, false}, {0, 0, false},
                      {4, 2, false}, {3, 3, false}, {-1, 2, false}};
  for (const Row& row : rows) {
    OwnSizeCopy screen(row.width, row.height);
    const PixelImage copy = CaptureDisplayRect(screen, 1, 1, 3, 2, kSrcCopy);
    EXPECT_EQ(copy.holds(), row.taken) << row.width << "x" << row.height;
    if (row.taken) {
      EXPECT_EQ(copy.originX, 1);
      EXPECT_EQ(copy.originY, 1);
    }
  }
}

TEST(CaptureDisplayRect, UsesTheEdgesUnchangedWithTheCallersRasterOperation) {
  FakePlatform screen = GradientScreen(40, 30);
  const PixelImage copy = CaptureDisplayRect(screen, -1, 28, 0, 31, kSrcCopyCaptureBlt);
  ASSERT_TRUE(copy.holds());
  EXPECT_EQ(screen.lastRasterOperation, kSrcCopyCaptureBlt);
  ASSERT_EQ(copy.count(), 8u);  // 2 x 4, not clamped
  EXPECT_EQ(copy.width, 2);
  EXPECT_EQ(copy.originX, -1);
  EXPECT_EQ(copy.originY, 28);
  const uint32_t want[8] = {0, screen.frame().Pixel(0, 28),
                            0, screen.frame().Pixel(0, 29),
                            0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(copy.pixels[i], want[i]) << i;
}

TEST(CaptureDisplayRect, FailsWithoutPixels) {
  struct Row {
    Rect r;
    bool failCopy;
  };
  const Row rows[] = {
      {{5, 5, 4, 5}, false},  // reversed edges: no size
      {{5, 5, 5, 4}, false},
      {{0, 0, INT_MAX, 0}, false},
      {{INT_MIN, 0, INT_MAX, 0}, false},
      {{0, 0, 65535, 65535}, false},  // 2^32 pixels
      {{0, 0, 46340, 46340}, false},  // just over 2^31 pixels
      {{0, 0, 32767, 16383}, false},  // 2^29 pixels: 2 GiB, one byte too many
      {{1, 1, 2, 2}, true},           // the platform refuses
  };
  for (const Row& row : rows) {
    FakePlatform screen(40, 30);
    screen.failDisplayCopy = row.failCopy;
    const PixelImage copy =
        CaptureDisplayRect(screen, row.r.left, row.r.top, row.r.right, row.r.bottom, kSrcCopy);
    EXPECT_FALSE(copy.holds());
    EXPECT_EQ(copy.count(), 0u);
    EXPECT_EQ(screen.displayCopies, row.failCopy ? 1 : 0);
  }
}

}  // namespace
}  // namespace vesk
