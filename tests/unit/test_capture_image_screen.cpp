// The screen of an image file: every copy reads what the image holds there
// (black off it), whether it is lent in place, made in a kept buffer or in a
// fresh one, however many records are held at once; whole rows are lent in
// place, other copies reuse the kept buffers; a record keeps the pixels of
// the moment of its copy when the screen is changed after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "capture/image_screen.h"

namespace vesk {
namespace {

ImageScreen RandomScreen(std::mt19937& rng, int32_t w, int32_t h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (uint32_t& p : px) p = rng() & 0xFFFFFFu;
  return ImageScreen(w, h, std::move(px));
}

struct Held {
  PixelImage image;
  std::vector<uint32_t> want;  // what the copy read, pixel by pixel
};

// The pixels of the rectangle as Pixel() reads them, black off the image.
std::vector<uint32_t> Expected(const ImageScreen& screen, int32_t left, int32_t top,
                               int32_t w, int32_t h) {
  std::vector<uint32_t> want;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) want.push_back(screen.Pixel(int64_t{left} + x, int64_t{top} + y));
  return want;
}

std::vector<uint32_t> Words(const PixelImage& image) {
  return std::vector<uint32_t>(image.pixels.get(), image.pixels.get() + image.count());
}

TEST(ImageScreenTest, EveryCopyReadsTheImageWhileOthersAreHeld) {
  std::mt19937 rng(5);
  for (int round = 0; round < 40; ++round) {
    const int32_t w = 1 + static_cast<int32_t>(rng() % 9), h = 1 + static_cast<int32_t>(rng() % 7);
    ImageScreen screen = RandomScreen(rng, w, h);
    std::vector<Held> held;
    for (int step = 0; step < 60; ++step) {
      if (!held.empty() && rng() % 3 == 0) held.erase(held.begin() + rng() % held.size());
      Held copy;
      int32_t left, top, cw, ch;
      bool ok;
      if (rng() % 2 == 0) {  // a display copy, anywhere
        left = static_cast<int32_t>(rng() % (w + 6)) - 3;
        top = static_cast<int32_t>(rng() % (h + 6)) - 3;
        cw = 1 + static_cast<int32_t>(rng() % (w + 4));
        ch = 1 + static_cast<int32_t>(rng() % (h + 4));
        ok = screen.CopyDisplayRect(left, top, cw, ch, kSrcCopy, copy.image);
      } else {  // a screen copy, on the image
        left = static_cast<int32_t>(rng() % w);
        top = static_cast<int32_t>(rng() % h);
        cw = 1 + static_cast<int32_t>(rng() % (w - left));
        ch = 1 + static_cast<int32_t>(rng() % (h - top));
        if (rng() % 4 == 0) left = 0, cw = w;  // whole rows
        ok = screen.CopyScreenRect(left, top, cw, ch, kSrcCopyCaptureBlt, copy.image);
      }
      ASSERT_TRUE(ok);
      ASSERT_EQ(copy.image.width, cw);
      ASSERT_EQ(copy.image.height, ch);
      copy.want = Expected(screen, left, top, cw, ch);
      ASSERT_EQ(Words(copy.image), copy.want) << left << "," << top << " " << cw << "x" << ch;
      held.push_back(std::move(copy));
      // No copy wrote over the pixels of a record still held.
      for (const Held& h : held) ASSERT_EQ(Words(h.image), h.want);
    }
  }
}

TEST(ImageScreenTest, WholeRowsAreLentAndOtherCopiesReuseKeptBuffers) {
  std::mt19937 rng(9);
  ImageScreen screen = RandomScreen(rng, 8, 6);
  const uint32_t* image = screen.pixels().data();
  {
    PixelImage rows, one;
    ASSERT_TRUE(screen.CopyScreenRect(0, 2, 8, 3, kSrcCopyCaptureBlt, rows));
    ASSERT_TRUE(screen.CopyDisplayRect(3, 4, 4, 1, kSrcCopy, one));  // a part of one row
    EXPECT_TRUE(rows.pixels.get_deleter().lent());
    EXPECT_EQ(rows.pixels.get(), image + 2 * 8);
    EXPECT_EQ(one.pixels.get(), image + 4 * 8 + 3);
  }
  // A black border or a part of the rows: a kept buffer, the same one again
  // once the record lets it go, another while the first is held, a fresh
  // (owned) one while both are held.
  const uint32_t* first;
  {
    PixelImage a;
    ASSERT_TRUE(screen.CopyDisplayRect(-1, 0, 9, 6, kSrcCopy, a));
    EXPECT_TRUE(a.pixels.get_deleter().lent());
    first = a.pixels.get();
  }
  PixelImage a, b, c;
  ASSERT_TRUE(screen.CopyScreenRect(1, 1, 3, 3, kSrcCopyCaptureBlt, a));
  ASSERT_TRUE(screen.CopyDisplayRect(0, 0, 9, 7, kSrcCopy, b));
  ASSERT_TRUE(screen.CopyDisplayRect(5, 5, 2, 2, kSrcCopy, c));
  EXPECT_EQ(a.pixels.get(), first);
  EXPECT_TRUE(b.pixels.get_deleter().lent());
  EXPECT_NE(b.pixels.get(), first);
  EXPECT_FALSE(c.pixels.get_deleter().lent());
  EXPECT_EQ(Words(c), Expected(screen, 5, 5, 2, 2));
}

TEST(ImageScreenTest, RecordsAndCopiesKeepTheirPixelsWhenTheScreenChanges) {
  ImageScreen screen(2, 2, {1, 2, 3, 4});
  PixelImage before;
  ASSERT_TRUE(screen.CopyScreenRect(0, 0, 2, 2, kSrcCopyCaptureBlt, before));
  ImageScreen twin = screen;
  screen.pixels()[0] = 9;
  EXPECT_EQ(Words(before), (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(twin.Pixel(0, 0), 1u);
  PixelImage after;
  ASSERT_TRUE(screen.CopyScreenRect(0, 0, 2, 2, kSrcCopyCaptureBlt, after));
  EXPECT_EQ(Words(after), (std::vector<uint32_t>{9, 2, 3, 4}));
}

}  // namespace
}  // namespace vesk
