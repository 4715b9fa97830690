// FindImage and FindImageAll against the plain search (image_reference.h)
// on random screens: every place, every compared pixel, every direction;
// pictures cut from the screen with transparent pixels, the ignored color
// and small changes, copies of them put at the screen's edges; rectangles
// past every side, reversed and at the 32-bit limits; similarities across
// the guide's table. The kernels against their plain twins, and the closest
// place against the plain count at every place.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "capture/screen_image.h"
#include "fake_platform.h"
#include "image/find_image.h"
#include "image/image_kernels.h"
#include "image/image_search.h"
#include "image_reference.h"
#include "picture_files.h"

namespace vesk {
namespace {

using test::FakePlatform;
using test::PlainPlace;
using test::TestImage;
using test::TestPicture;

const float kSimilarities[] = {1.0f,  0.99f, 0.95f, 0.9374f, 0.93f, 0.92f, 0.91f, 0.9f,
                               0.85f, 0.8f,  0.5f,  0.0f,    -1.0f, -1.6f, 1.5f,  90.0f,
                               std::numeric_limits<float>::quiet_NaN()};
const int32_t kDirections[] = {0, 1, 2, 3, 4, 7, -1, -4, -5, INT32_MIN, INT32_MAX};

uint32_t Channel(uint32_t v, int k) { return (v >> (8 * k)) & 0xFF; }

// A screen of a few colors in blocks, with patches of noise and of a ramp,
// so that pictures cut from it both recur and differ by little.
TestImage RandomScreen(std::mt19937& rng) {
  const int32_t w = 4 + static_cast<int32_t>(rng() % 60), h = 3 + static_cast<int32_t>(rng() % 40);
  std::vector<uint32_t> palette;
  for (int i = 0; i < 4; ++i) palette.push_back(rng() & 0xFFFFFF);
  TestImage screen(w, h, palette[0]);
  for (int k = 0; k < 12; ++k) {
    const int32_t x = static_cast<int32_t>(rng() % w), y = static_cast<int32_t>(rng() % h);
    const int32_t bw = 1 + static_cast<int32_t>(rng() % 12), bh = 1 + static_cast<int32_t>(rng() % 9);
    switch (rng() % 4) {
      case 0:  // noise
        for (int32_t j = y; j < y + bh && j < h; ++j)
          for (int32_t i = x; i < x + bw && i < w; ++i) screen.Set(i, j, rng() & 0xFFFFFF);
        break;
      case 1:  // a ramp of one channel
        for (int32_t j = y; j < y + bh && j < h; ++j)
          for (int32_t i = x; i < x + bw && i < w; ++i)
            screen.Set(i, j, palette[1] ^ (static_cast<uint32_t>(i - x + j - y) << (8 * (rng() % 3))));
        break;
      default:
        screen.Fill(x, y, bw, bh, palette[rng() % palette.size()]);
        break;
    }
  }
  return screen;
}

struct PictureCase {
  TestPicture picture;
  bool ignores = false;
  uint32_t ignored = 0;
};

// A picture cut from the screen: some pixels not opaque, some of the
// ignored color, some channels moved a little; copies put on the screen,
// at its edges among other places.
PictureCase RandomPicture(std::mt19937& rng, TestImage& screen) {
  PictureCase c;
  TestPicture& p = c.picture;
  p.width = 1 + static_cast<int32_t>(rng() % std::min(10, screen.width));
  p.height = 1 + static_cast<int32_t>(rng() % std::min(8, screen.height));
  const int32_t sx = static_cast<int32_t>(rng() % (screen.width - p.width + 1));
  const int32_t sy = static_cast<int32_t>(rng() % (screen.height - p.height + 1));
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) p.pixels.push_back(screen.At(sx + x, sy + y) | 0xFF000000u);
  c.ignores = rng() % 3 == 0;
  c.ignored = rng() % 2 ? p.pixels[rng() % p.pixels.size()] & 0xFFFFFF : rng() & 0xFFFFFF;
  for (uint32_t& v : p.pixels) {
    const uint32_t roll = rng() % 100;
    if (roll < 8) {
      static const uint32_t kAlphas[] = {0, 1, 128, 254};
      v = (v & 0xFFFFFF) | (kAlphas[rng() % 4] << 24);
    } else if (roll < 12 && c.ignores) {
      v = c.ignored | 0xFF000000u;
    } else if (roll < 20) {
      const int k = static_cast<int>(rng() % 3);
      const int32_t moved = std::clamp<int32_t>(static_cast<int32_t>(Channel(v, k)) +
                                                    static_cast<int32_t>(rng() % 25) - 12, 0, 255);
      v = (v & ~(0xFFu << (8 * k))) | (static_cast<uint32_t>(moved) << (8 * k));
    }
  }
  const int copies = static_cast<int>(rng() % 4);
  for (int k = 0; k < copies; ++k) {
    const int32_t mx = screen.width - p.width, my = screen.height - p.height;
    const int32_t xs[] = {0, mx, static_cast<int32_t>(rng() % (mx + 1))};
    const int32_t ys[] = {0, my, static_cast<int32_t>(rng() % (my + 1))};
    const int32_t x = xs[rng() % 3], y = ys[rng() % 3];
    for (int32_t j = 0; j < p.height; ++j)
      for (int32_t i = 0; i < p.width; ++i)
        if (rng() % 10 != 0) screen.Set(x + i, y + j, p.At(i, j) & 0xFFFFFF);
  }
  return c;
}

// Rectangles of every kind: inside, past each side and corner, far off,
// reversed, one line, at the 32-bit limits.
void RandomRect(std::mt19937& rng, int32_t w, int32_t h, int32_t r[4]) {
  const auto any = [&](int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(rng() % static_cast<uint32_t>(hi - lo + 1));
  };
  switch (rng() % 12) {
    case 0: r[0] = 0; r[1] = 0; r[2] = w - 1; r[3] = h - 1; break;
    case 1: r[0] = INT32_MIN; r[1] = INT32_MIN; r[2] = INT32_MAX; r[3] = INT32_MAX; break;
    case 2: r[0] = any(-8, -1); r[1] = any(-8, h); r[2] = any(0, w + 8); r[3] = any(0, h + 8); break;
    case 3: r[0] = any(0, w); r[1] = any(-8, -1); r[2] = any(w - 2, w + 8); r[3] = any(0, h + 8); break;
    case 4: r[0] = any(-3, w); r[1] = any(-3, h); r[2] = INT32_MAX; r[3] = any(h - 3, h + 3); break;
    case 5: r[0] = INT32_MIN; r[1] = any(-3, h); r[2] = any(0, w + 3); r[3] = INT32_MAX; break;
    case 6: r[0] = any(0, w); r[1] = any(0, h); r[2] = r[0] - any(1, 3); r[3] = any(0, h); break;
    case 7: r[0] = w + any(0, 5); r[1] = 0; r[2] = w + 10; r[3] = h - 1; break;
    case 8: r[0] = any(0, w - 1); r[1] = any(0, h - 1); r[2] = r[0]; r[3] = any(r[1], h + 2); break;
    default:
      r[0] = any(-4, w + 2); r[1] = any(-4, h + 2);
      r[2] = any(r[0], w + 4); r[3] = any(r[1], h + 4);
      break;
  }
}

std::string PlainAnswer(const std::vector<PlainPlace>& found, bool all) {
  if (found.empty()) return all ? "-1,-1" : "-1|-1";
  std::string text;
  for (const PlainPlace& p : found) {
    if (!text.empty()) text += '|';
    text += std::to_string(p.x) + (all ? "," : "|") + std::to_string(p.y);
  }
  return text;
}

std::string TextOf(const std::string& path, const PictureCase& c) {
  if (!c.ignores) return path;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "|*%02X%02X%02X", c.ignored & 0xFF, (c.ignored >> 8) & 0xFF,
                (c.ignored >> 16) & 0xFF);
  return path + suffix;
}

TEST(ImageSearchTest, AgreesWithThePlainSearch) {
  std::mt19937 rng(20);
  test::ScratchFolder folder;
  int found = 0, searched = 0;
  for (int iteration = 0; iteration < 1500; ++iteration) {
    TestImage screen = RandomScreen(rng);
    const PictureCase c = RandomPicture(rng, screen);
    const std::string path = folder.File("p" + std::to_string(iteration) + (iteration % 2 ? ".png" : ".bmp"));
    ASSERT_TRUE(iteration % 2 ? test::WritePicturePng(path, c.picture)
                              : test::WritePictureBmp(path, c.picture));
    FakePlatform platform(screen);
    PictureCache pictures;
    for (int k = 0; k < 4; ++k) {
      int32_t r[4];
      RandomRect(rng, screen.width, screen.height, r);
      const float similarity = kSimilarities[rng() % (sizeof kSimilarities / sizeof kSimilarities[0])];
      const FindImageAllCall all = test::AllCall(r[0], r[1], r[2], r[3], TextOf(path, c), similarity);
      const std::vector<PlainPlace> everyPlace = test::FindImagePlain(
          screen, c.picture, c.ignores, c.ignored, r[0], r[1], r[2], r[3], similarity, 0, kMaxImagePlaces);
      const std::string where = path + " in " + std::to_string(r[0]) + "," + std::to_string(r[1]) +
                                "," + std::to_string(r[2]) + "," + std::to_string(r[3]) +
                                " at " + std::to_string(similarity);
      const FindImageAllOutcome got = RunFindImageAll(platform, pictures, all, Ask());
      ASSERT_EQ(got.answer, PlainAnswer(everyPlace, true)) << where;
      found += everyPlace.empty() ? 0 : 1;
      searched += got.problem.empty() ? 1 : 0;
      for (int d = 0; d < 3; ++d) {
        const FindImageCall one = test::OneCall(
            all, d == 0 ? static_cast<int32_t>(rng() % 4)
                        : kDirections[rng() % (sizeof kDirections / sizeof kDirections[0])]);
        const std::vector<PlainPlace> first = test::FindImagePlain(
            screen, c.picture, c.ignores, c.ignored, r[0], r[1], r[2], r[3], similarity, one.direct, 1);
        ASSERT_EQ(RunFindImage(platform, pictures, one, Ask()).answer, PlainAnswer(first, false))
            << where << " direction " << one.direct;
      }
    }
    // The picture was decoded once for all the calls on it.
    EXPECT_LE(pictures.decodes(), 1u);
  }
  // The cases are not all of one kind.
  EXPECT_GT(found, 500);
  EXPECT_GT(searched, 2000);
}

// Only the rectangle's part on the screen is copied, once a call; nothing
// when the picture cannot lie in it.
TEST(ImageSearchTest, CopiesOnlyTheRectangle) {
  test::ScratchFolder folder;
  TestImage screen(40, 30, test::Bgr(1, 2, 3));
  screen.Fill(10, 10, 3, 2, test::Bgr(200, 100, 50));
  TestPicture picture{3, 2, std::vector<uint32_t>(6, test::Bgr(200, 100, 50) | 0xFF000000u)};
  const std::string path = folder.File("block.png");
  ASSERT_TRUE(test::WritePicturePng(path, picture));
  struct Case {
    int32_t l, t, r, b;
    const char* answer;
    std::vector<FakePlatform::Rect> copies;
  };
  const Case cases[] = {
      {0, 0, 39, 29, "10|10", {{0, 0, 40, 30}}},
      {5, 8, 20, 15, "10|10", {{5, 8, 16, 8}}},
      {-100, -100, 12, 11, "10|10", {{0, 0, 13, 12}}},
      {10, 10, 1000, INT32_MAX, "10|10", {{10, 10, 30, 20}}},
      {11, 10, 1000, 1000, "-1|-1", {{11, 10, 29, 20}}},
      {38, 0, 39, 29, "-1|-1", {}},              // 2 columns: too narrow
      {50, 0, 60, 29, "-1|-1", {}},              // wholly right of the screen
      {20, 20, 10, 10, "-1|-1", {}},             // reversed
      {INT32_MIN, INT32_MIN, -1, INT32_MAX, "-1|-1", {}},
  };
  for (const Case& c : cases) {
    FakePlatform platform(screen);
    PictureCache pictures;
    const FindImageCall call = test::OneCall(test::AllCall(c.l, c.t, c.r, c.b, path), 0);
    EXPECT_EQ(RunFindImage(platform, pictures, call, Ask()).answer, c.answer) << c.l << "," << c.t;
    ASSERT_EQ(platform.screenRects.size(), c.copies.size()) << c.l << "," << c.t;
    for (size_t i = 0; i < c.copies.size(); ++i) {
      EXPECT_EQ(platform.screenRects[i].left, c.copies[i].left);
      EXPECT_EQ(platform.screenRects[i].top, c.copies[i].top);
      EXPECT_EQ(platform.screenRects[i].width, c.copies[i].width);
      EXPECT_EQ(platform.screenRects[i].height, c.copies[i].height);
    }
  }
}

// FindColor's four corners, for a picture: the red marks of the guide's
// screen with the black around them.
TEST(ImageSearchTest, DirectionsAsFindColor) {
  test::ScratchFolder folder;
  TestImage screen(11, 11, 0);
  for (int32_t x : {2, 8})
    for (int32_t y : {2, 9}) screen.Set(x, y, test::Bgr(0, 0, 255));
  TestPicture mark{3, 3, std::vector<uint32_t>(9, 0xFF000000u)};
  mark.pixels[4] = test::Bgr(0, 0, 255) | 0xFF000000u;
  const std::string path = folder.File("mark.bmp");
  ASSERT_TRUE(test::WritePictureBmp(path, mark));
  FakePlatform platform(screen);
  PictureCache pictures;
  const std::pair<int32_t, const char*> cases[] = {
      {0, "1|1"}, {1, "1|8"}, {2, "7|1"}, {3, "7|8"}, {4, "1|1"}, {7, "7|8"},
      {-1, "-1|-1"}, {-4, "1|1"}, {INT32_MIN, "1|1"}, {INT32_MAX, "7|8"}};
  FindImageAllCall all = test::AllCall(0, 0, 10, 10, path);
  for (const auto& c : cases) {
    EXPECT_EQ(RunFindImage(platform, pictures, test::OneCall(all, c.first), Ask()).answer, c.second)
        << c.first;
  }
  EXPECT_EQ(RunFindImageAll(platform, pictures, all, Ask()).answer, "1,1|7,1|1,8|7,8");
  // Its rectangle cut at 9 rows: the lower marks' pictures stick out.
  all.bottom = 8;
  EXPECT_EQ(RunFindImageAll(platform, pictures, all, Ask()).answer, "1,1|7,1");
}

// A picture that matches everywhere lists the first kMaxImagePlaces places
// of the walk, and says that more matched.
TEST(ImageSearchTest, AllIsCutAtItsCap) {
  test::ScratchFolder folder;
  TestImage screen(60, 40, test::Bgr(9, 9, 9));
  TestPicture flat{2, 2, std::vector<uint32_t>(4, test::Bgr(9, 9, 9) | 0xFF000000u)};
  const std::string path = folder.File("flat.png");
  ASSERT_TRUE(test::WritePicturePng(path, flat));
  FakePlatform platform(screen);
  PictureCache pictures;
  const FindImageAllOutcome out =
      RunFindImageAll(platform, pictures, test::AllCall(0, 0, 59, 39, path), Ask());
  ASSERT_EQ(out.places.size(), kMaxImagePlaces);
  EXPECT_TRUE(out.cut);
  // 59 places a row: the 1000th is row 16, column 56.
  EXPECT_EQ(out.places.back().x, 1000 - 1 - 16 * 59);
  EXPECT_EQ(out.places.back().y, 16);
  EXPECT_EQ(out.answer.substr(0, 12), "0,0|1,0|2,0|");
}

// ---- the kernels and their plain twins ----------------------------------

TEST(ImageKernelsTest, AgreeWithTheirTwins) {
  std::mt19937 rng(7);
  for (int iteration = 0; iteration < 3000; ++iteration) {
    const int32_t n = 1 + static_cast<int32_t>(rng() % 70);
    const uint32_t color = rng();
    std::vector<uint32_t> row(static_cast<size_t>(n)), colors(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      // Near the color on some channels, anywhere on others; byte 3 noise.
      uint32_t v = rng();
      for (int k = 0; k < 3; ++k) {
        if (rng() % 3 != 0) {
          const int32_t moved = std::clamp<int32_t>(static_cast<int32_t>(Channel(color, k)) +
                                                        static_cast<int32_t>(rng() % 9) - 4, 0, 255);
          v = (v & ~(0xFFu << (8 * k))) | (static_cast<uint32_t>(moved) << (8 * k));
        }
      }
      row[static_cast<size_t>(i)] = v;
      colors[static_cast<size_t>(i)] = rng() % 4 == 0 ? rng() & 0xFFFFFF : v & 0xFFFFFF;
    }
    static const int32_t kTolerances[] = {0, 1, 3, 4, 10, 254, 255};
    const int32_t t = kTolerances[rng() % 7];
    const int32_t c0 = static_cast<int32_t>(rng() % static_cast<uint32_t>(n));
    const int32_t c1 = c0 + static_cast<int32_t>(rng() % static_cast<uint32_t>(n - c0));
    const int32_t stopAfter = static_cast<int32_t>(rng() % 5);
    for (bool forward : {true, false}) {
      std::vector<int32_t> fast, plain;
      const bool a = VisitNearColumns(row.data(), c0, c1, forward, color, t, [&](int32_t c) {
        fast.push_back(c);
        return static_cast<int32_t>(fast.size()) > stopAfter;
      });
      const bool b = VisitNearColumnsPlain(row.data(), c0, c1, forward, color, t, [&](int32_t c) {
        plain.push_back(c);
        return static_cast<int32_t>(plain.size()) > stopAfter;
      });
      ASSERT_EQ(fast, plain) << iteration;
      ASSERT_EQ(a, b);
    }
    ASSERT_EQ(FirstBeyond(row.data(), colors.data(), n, t), FirstBeyondPlain(row.data(), colors.data(), n, t));
    ASSERT_EQ(RunMisses(row.data(), colors.data(), n, t), RunMissesPlain(row.data(), colors.data(), n, t));
    ASSERT_EQ(CountNear(row.data(), n, color, t), CountNearPlain(row.data(), n, color, t));
  }
}

// ---- the closest place --------------------------------------------------

TEST(ImageSearchTest, ClosestIsThePlainFewestMisses) {
  std::mt19937 rng(3);
  for (int iteration = 0; iteration < 400; ++iteration) {
    TestImage screen = RandomScreen(rng);
    const PictureCase c = RandomPicture(rng, screen);
    vesk::PictureText text;
    text.ignores = c.ignores;
    text.ignored = c.ignored;
    Picture picture{c.picture.width, c.picture.height, c.picture.pixels};
    const Needle needle = NeedleOf(picture, text);
    if (needle.compared() == 0) continue;
    const PixelImage image = screen.Image();
    int32_t r[4];
    RandomRect(rng, screen.width, screen.height, r);
    const PlaceRange places = PlacesOf(image, r[0], r[1], r[2], r[3], needle.width, needle.height);
    if (places.empty()) continue;
    static const int32_t kTolerances[] = {-1, 0, 2, 5, 12, 40, 255};
    const int32_t t = kTolerances[rng() % 7];
    const int32_t order = static_cast<int32_t>(rng() % 4);
    const ImageSearch search(image, needle, places, t);
    int64_t misses = -1;
    const Place got = search.Closest(order, misses);
    // The plain walk of every place: the first of the fewest misses.
    PointRange range;
    range.Set(places.x0, places.y0, places.x1, places.y1, order);
    int64_t best = INT64_MAX;
    Place want;
    for (CPointBase* p = range.Begin(); *p != *range.End(); p->Next()) {
      const int64_t m = test::MissesPlain(screen, c.picture, c.ignores, c.ignored, p->GetX(), p->GetY(), t);
      if (m < best) {
        best = m;
        want = Place{p->GetX(), p->GetY()};
      }
    }
    ASSERT_EQ(misses, best) << iteration;
    ASSERT_EQ(got.x, want.x) << iteration;
    ASSERT_EQ(got.y, want.y) << iteration;
    // Each way alone: the walk, the votes with no limit on the pairs, and
    // the votes with none allowed (which answer only where no pair is near).
    const Place walked = search.ClosestByWalk(order, misses);
    ASSERT_EQ(misses, best) << iteration;
    ASSERT_EQ(walked.x, want.x) << iteration;
    ASSERT_EQ(walked.y, want.y) << iteration;
    for (const int64_t budget : {INT64_MAX, int64_t{0}}) {
      Place voted{-9, -9};
      misses = -9;
      const bool answered = search.ClosestByVotes(order, budget, voted, misses);
      if (budget == INT64_MAX) {
        ASSERT_EQ(answered, t >= 0 && t < 255) << iteration;
      }
      if (!answered) {
        ASSERT_EQ(misses, -9) << iteration;
        continue;
      }
      ASSERT_EQ(misses, best) << iteration << " " << budget;
      ASSERT_EQ(voted.x, want.x) << iteration << " " << budget;
      ASSERT_EQ(voted.y, want.y) << iteration << " " << budget;
    }
  }
}

}  // namespace
}  // namespace vesk
