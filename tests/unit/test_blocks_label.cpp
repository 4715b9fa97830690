// Block labelling: the explicit-stack walk over the precomputed match grid
// against a plain recursive walk that tests every pixel as it goes, and the
// labelling's own cases (depth limit, merge rule, emission order, grid size).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "blocks/block_label.h"
#include "blocks/label_kernels.h"
#include "capture/screen_image.h"
#include "color/similarity.h"
#include "point_range.h"
#include "test_image.h"

namespace vesk {
namespace {

using test::TestImage;

constexpr uint32_t kWhite = 0xFFFFFF;

// Colors as words whose low byte is blue: the ink of the shapes is pure blue.
constexpr uint32_t kInk = 0x0000FF;

ColorTarget TargetOf(uint32_t word) {
  ColorTarget t;
  t.bytes[0] = word & 0xFF;
  t.bytes[1] = (word >> 8) & 0xFF;
  t.bytes[2] = (word >> 16) & 0xFF;
  return t;
}

// The labelling as the plain description puts it: a column-major grid of
// zeros with a border of -1, the rectangle walked with a PointRange in order
// 0, every pixel tested with PixelAt and IsColorSimilar when it is reached,
// and a recursive walk with a depth counter; resolution through an ordered
// map of merge labels.
class ReferenceLabeller {
 public:
  ReferenceLabeller(const PixelImage& image, int32_t left, int32_t top,
                    int32_t right, int32_t bottom, ColorTarget target,
                    float threshold, int32_t depthLimit)
      : image_(image), left_(left), top_(top), right_(right), bottom_(bottom),
        target_(target), threshold_(threshold), depthLimit_(depthLimit) {}

  std::vector<BlockPiece> Run() {
    const int64_t columns = int64_t{right_} - left_ + 3;
    rows_ = int64_t{bottom_} - top_ + 3;
    grid_.assign(static_cast<size_t>(columns * rows_), 0);
    for (int64_t r = 0; r < rows_; ++r) {
      grid_[static_cast<size_t>(r)] = -1;
      grid_[static_cast<size_t>((columns - 1) * rows_ + r)] = -1;
    }
    for (int64_t c = 0; c < columns; ++c) {
      grid_[static_cast<size_t>(c * rows_)] = -1;
      grid_[static_cast<size_t>(c * rows_ + rows_ - 1)] = -1;
    }
    std::vector<BlockPiece> pieces;
    PointRange range;
    range.Set(left_, top_, right_, bottom_, 0);
    for (CPointBase* p = range.Begin(); p != nullptr && *p != *range.End(); p->Next()) {
      const int32_t x = p->GetX(), y = p->GetY();
      if (Cell(x, y) != 0) continue;
      if (!Matches(x, y)) continue;
      label_ = static_cast<int32_t>(pieces.size()) + 1;
      merge_ = label_;
      bounds_ = BlockBounds{x, y, x, y};
      depth_ = 0;
      Fill(x, y);
      EXPECT_EQ(depth_, 0);
      pieces.push_back(BlockPiece{label_, bounds_, merge_});
    }
    return pieces;
  }

  static std::vector<BlockBounds> Resolve(std::vector<BlockPiece> pieces) {
    std::map<int32_t, int32_t> mergeOf;
    std::vector<BlockBounds> boundsOf;
    for (const BlockPiece& p : pieces) {
      mergeOf[p.label] = p.mergeLabel;
      boundsOf.push_back(p.bounds);
    }
    std::vector<BlockBounds> out;
    for (int32_t l = static_cast<int32_t>(pieces.size()); l >= 1; --l) {
      const int32_t m = mergeOf[l];
      const BlockBounds& b = boundsOf[l - 1];
      if (m != l) {
        BlockBounds& into = boundsOf[m - 1];
        into.left = std::min(into.left, b.left);
        into.top = std::min(into.top, b.top);
        into.right = std::max(into.right, b.right);
        into.bottom = std::max(into.bottom, b.bottom);
      } else {
        out.push_back(b);
      }
    }
    return out;
  }

 private:
  int32_t& Cell(int64_t x, int64_t y) {
    return grid_[static_cast<size_t>((x - left_ + 1) * rows_ + (y - top_ + 1))];
  }
  bool Matches(int32_t x, int32_t y) {
    return IsColorSimilar(target_.bytes, PixelAt(image_, x, y), threshold_);
  }
  void Fill(int32_t x, int32_t y) {
    Cell(x, y) = label_;
    bounds_.left = std::min(bounds_.left, x);
    bounds_.right = std::max(bounds_.right, x);
    bounds_.top = std::min(bounds_.top, y);
    bounds_.bottom = std::max(bounds_.bottom, y);
    if (depth_ >= depthLimit_) return;
    ++depth_;
    static const int32_t kOrder[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                         {0, 1},   {1, -1}, {1, 0},  {1, 1}};
    for (const auto& d : kOrder) {
      const int32_t nx = x + d[0], ny = y + d[1];
      int32_t& cell = Cell(nx, ny);
      if (cell == 0) {
        if (Matches(nx, ny)) {
          cell = label_;
          Fill(nx, ny);
        } else {
          cell = -1;
        }
      } else if (cell != -1 && cell != label_) {
        merge_ = cell;
      }
    }
    --depth_;
  }

  const PixelImage& image_;
  int32_t left_, top_, right_, bottom_;
  ColorTarget target_;
  float threshold_;
  int32_t depthLimit_;
  int64_t rows_ = 0;
  std::vector<int32_t> grid_;
  int32_t label_ = 0, merge_ = 0, depth_ = 0;
  BlockBounds bounds_;
};

std::string Describe(const std::vector<BlockPiece>& pieces) {
  std::string s;
  for (const BlockPiece& p : pieces) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%d (%d,%d,%d,%d) ->%d] ", p.label, p.bounds.left,
                  p.bounds.top, p.bounds.right, p.bounds.bottom, p.mergeLabel);
    s += buf;
  }
  return s;
}

LabelRequest Request(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t target,
                     float threshold, int32_t depthLimit = kFillDepthLimit) {
  LabelRequest q;
  q.left = l;
  q.top = t;
  q.right = r;
  q.bottom = b;
  q.target = TargetOf(target);
  q.threshold = threshold;
  q.depthLimit = depthLimit;
  return q;
}

// Labels with both walks and checks pieces, blocks and count agree.
// Working memory kept across the calls of every test here, as a platform
// object keeps it across a script's calls: calls of every size in turn, so
// that each finds the arrays as a larger or a smaller call left them.
std::shared_ptr<LabelWork> SharedWork() {
  static ImageScreen keeper(1, 1, std::vector<uint32_t>(1));
  return KeptLabelWork(keeper);
}

void ExpectSameAsReference(const PixelImage& image, const LabelRequest& q,
                           const std::string& what) {
  SCOPED_TRACE(what);
  ReferenceLabeller ref(image, q.left, q.top, q.right, q.bottom, q.target,
                        q.threshold, q.depthLimit);
  const std::vector<BlockPiece> want = ref.Run();
  std::vector<BlockPiece> got;
  ASSERT_EQ(LabelBlocks(image, q, got), LabelStatus::kOk);
  ASSERT_EQ(got, want) << "got  " << Describe(got) << "\nwant " << Describe(want);
  std::vector<BlockPiece> copy = got;
  const std::vector<BlockBounds> blocks = ResolveBlocks(copy);
  EXPECT_EQ(blocks, ReferenceLabeller::Resolve(want));
  std::vector<BlockBounds> folded;
  ASSERT_EQ(LabelBlockBounds(image, q, folded), LabelStatus::kOk);
  EXPECT_EQ(folded, blocks);
  std::vector<BlockBounds> roots;
  ASSERT_EQ(LabelBlockRoots(image, q, roots), LabelStatus::kOk);
  EXPECT_EQ(FormatBlockRangesLastFirst(roots), FormatBlockRanges(blocks));
  int32_t count = -1;
  ASSERT_EQ(CountRootPieces(image, q, count), LabelStatus::kOk);
  EXPECT_EQ(static_cast<size_t>(count), blocks.size());
  // The same on the kept working memory.
  LabelRequest kept = q;
  kept.work = SharedWork();
  ASSERT_NE(kept.work, nullptr);
  std::vector<BlockBounds> keptRoots;
  ASSERT_EQ(LabelBlockRoots(image, kept, keptRoots), LabelStatus::kOk);
  EXPECT_EQ(keptRoots, roots);
  count = -1;
  ASSERT_EQ(CountRootPieces(image, kept, count), LabelStatus::kOk);
  EXPECT_EQ(static_cast<size_t>(count), blocks.size());
}

// Colors near the target, so that thresholds cut between them.
uint32_t Near(uint32_t target, int delta) {
  const int b = std::clamp(static_cast<int>(target & 0xFF) + delta, 0, 255);
  return (target & 0xFFFF00) | static_cast<uint32_t>(b);
}

TEST(BlockLabelling, MatchesRecursiveWalkOnRandomScreens) {
  std::mt19937 rng(20261222);
  const uint32_t target = 0x204080;
  const uint32_t palette[] = {target, target, Near(target, 1), Near(target, 3),
                              Near(target, 10), Near(target, 11), 0xFFFFFF,
                              0x000000, 0x204081, 0xDF7F80};
  const float thresholds[] = {1.0f, 0.9f, 0.8f, 0.95f, 0.0f, -1.0f, 2.0f,
                              std::numeric_limits<float>::quiet_NaN()};
  const int32_t limits[] = {0, 1, 2, 3, 5, 8, 13, 40, kFillDepthLimit};
  for (int iter = 0; iter < 1500; ++iter) {
    std::uniform_int_distribution<int> wd(1, 36), hd(1, 28);
    TestImage s(wd(rng), hd(rng), palette[rng() % 10]);
    const int kind = rng() % 4;
    const double density = 0.2 + 0.6 * (rng() % 100) / 100.0;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        if (kind != 1 && (rng() % 1000) < density * 1000) s.Set(x, y, palette[rng() % 10]);
    const int shapes = rng() % 6;
    for (int i = 0; i < shapes; ++i) {
      const int x = rng() % s.width, y = rng() % s.height;
      const int w = 1 + rng() % (s.width - x), h = 1 + rng() % (s.height - y);
      s.Fill(x, y, w, h, (kind == 2) ? palette[rng() % 10] : target);
    }
    if (kind == 3) {  // a serpentine path: long walks in narrow corridors
      for (int y = 0; y < s.height; y += 2) {
        s.Fill(0, y, s.width, 1, target);
        if (y + 1 < s.height) s.Set((y / 2) % 2 ? 0 : s.width - 1, y + 1, target);
      }
    }
    if (kind == 0 && iter % 2) {  // every channel near the target's
      std::uniform_int_distribution<int> delta(-12, 12);
      for (uint32_t& c : s.pixels) {
        if (rng() % 3 == 0) continue;
        uint32_t v = 0;
        for (int ch = 0; ch < 3; ++ch)
          v |= static_cast<uint32_t>(std::clamp(static_cast<int>((target >> (8 * ch)) & 0xFF) +
                                                    delta(rng), 0, 255))
               << (8 * ch);
        c = v;
      }
    }
    const PixelImage image = s.Image();
    std::uniform_int_distribution<int> off(-4, 4);
    int32_t l = off(rng), t = off(rng);
    int32_t r = s.width - 1 + off(rng), b = s.height - 1 + off(rng);
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    const LabelRequest q = Request(l, t, r, b, target, thresholds[rng() % 8], limits[rng() % 9]);
    ExpectSameAsReference(image, q, "iteration " + std::to_string(iter));
    if (HasFatalFailure()) return;
  }
}

// More distinct colors than the match memo has slots: every answer still
// comes from the similarity test of that very color.
TEST(BlockLabelling, MatchesRecursiveWalkOnManyColors) {
  std::mt19937 rng(5);
  const float thresholds[] = {0.8f, 0.85f, 0.9f, 0.0f};
  for (float threshold : thresholds) {
    TestImage s(160, 120, kWhite);
    for (uint32_t& c : s.pixels) {
      const uint32_t base = 0x7F7F7F;
      uint32_t v = 0;
      for (int ch = 0; ch < 3; ++ch)
        v |= ((((base >> (8 * ch)) & 0xFF) + (rng() % 25) - 12) & 0xFF) << (8 * ch);
      c = (rng() % 4 == 0) ? static_cast<uint32_t>(rng() & 0xFFFFFF) : v;
    }
    const PixelImage image = s.Image();
    ExpectSameAsReference(image, Request(0, 0, 159, 119, 0x7F7F7F, threshold),
                          "threshold " + std::to_string(threshold));
  }
}

// Shapes whose walks run into the real limit of 1000: long serpentines, a
// spiral corridor and solid areas.
TEST(BlockLabelling, MatchesRecursiveWalkAtTheRealDepthLimit) {
  struct Case {
    const char* name;
    int32_t w, h;
    void (*paint)(TestImage&);
  };
  const Case cases[] = {
      {"serpentine", 90, 60,
       [](TestImage& s) {
         for (int y = 0; y < s.height; y += 2) {
           s.Fill(0, y, s.width, 1, kInk);
           if (y + 1 < s.height) s.Set((y / 2) % 2 ? 0 : s.width - 1, y + 1, kInk);
         }
       }},
      {"solid", 70, 80, [](TestImage& s) { s.Fill(0, 0, s.width, s.height, kInk); }},
      {"solid with holes", 64, 64,
       [](TestImage& s) {
         s.Fill(0, 0, s.width, s.height, kInk);
         for (int y = 3; y < s.height; y += 7)
           for (int x = (y * 3) % 5; x < s.width; x += 5) s.Set(x, y, 0xFFFFFF);
       }},
      {"comb", 80, 1300,
       [](TestImage& s) {
         for (int x = 0; x < s.width; x += 3) s.Fill(x, 0, 1, s.height - 1, kInk);
         s.Fill(0, s.height - 1, s.width, 1, kInk);
       }},
      {"spiral", 61, 61,
       [](TestImage& s) {
         int l = 0, t = 0, r = s.width - 1, b = s.height - 1;
         while (l <= r && t <= b) {
           s.Fill(l, t, r - l + 1, 1, kInk);
           s.Fill(r, t, 1, b - t + 1, kInk);
           s.Fill(l, b, r - l + 1, 1, kInk);
           if (t + 2 <= b) s.Fill(l, t + 2, 1, b - t - 1, kInk);
           l += 2; t += 2; r -= 2; b -= 2;
           if (l <= r) s.Set(l - 1, t, 0xFFFFFF);
         }
       }},
  };
  for (const Case& c : cases) {
    TestImage s(c.w, c.h, kWhite);
    c.paint(s);
    const PixelImage image = s.Image();
    ExpectSameAsReference(image, Request(0, 0, c.w - 1, c.h - 1, kInk, 1.0f), c.name);
    ExpectSameAsReference(image, Request(-3, -2, c.w + 5, c.h + 1, kInk, 1.0f),
                          std::string(c.name) + " past the edges");
  }
}

// The blocks and the count without a walk over every piece, against the
// walk, where walks stop at the depth limit and a component's later pieces
// may be roots: noise of every density, overlapping rectangles, U shapes,
// combs and serpentines, screens of the color with scattered holes; depth
// limits from 1 up, rectangles reaching past the screen.
TEST(BlockLabelling, BlocksWithoutWalkingMatchTheWalk) {
  std::mt19937 rng(20261223);
  const int32_t limits[] = {1, 1, 2, 2, 3, 4, 5, 7, 10, 16, 30, 60, kFillDepthLimit};
  for (int iter = 0; iter < 700; ++iter) {
    TestImage s(4 + rng() % 90, 3 + rng() % 70, kWhite);
    const int kind = rng() % 6;
    if (kind == 0) {  // noise
      const uint32_t density = rng() % 100;
      for (uint32_t& c : s.pixels) c = rng() % 100 < density ? kInk : kWhite;
    } else if (kind == 1) {  // rectangles, some of them of the color
      for (int i = 0, n = 1 + rng() % 30; i < n; ++i)
        s.Fill(rng() % s.width, rng() % s.height, 1 + rng() % 20, 1 + rng() % 15,
               rng() % 3 ? kInk : kWhite);
    } else if (kind == 2) {  // U shapes of every size, side by side and nested
      for (int i = 0, n = 1 + rng() % 8; i < n; ++i) {
        const int32_t x = rng() % s.width, y = rng() % s.height;
        const int32_t w = 3 + rng() % 30, h = 2 + rng() % 40, t = 1 + rng() % 2;
        s.Fill(x, y, t, h, kInk);
        s.Fill(x + w - t, y, t, h, kInk);
        s.Fill(x, y + h - t, w, t, kInk);
      }
    } else if (kind == 3) {  // a comb joined at the bottom or at the top
      const int32_t step = 2 + rng() % 3;
      const bool up = rng() % 2;
      for (int32_t x = 0; x < s.width; x += step) s.Fill(x, up ? 1 : 0, 1, s.height - 1, kInk);
      s.Fill(0, up ? 0 : s.height - 1, s.width, 1, kInk);
    } else if (kind == 4) {  // a serpentine
      for (int32_t y = 0; y < s.height; y += 2) {
        s.Fill(0, y, s.width, 1, kInk);
        if (y + 1 < s.height) s.Set((y / 2) % 2 ? 0 : s.width - 1, y + 1, kInk);
      }
    } else {  // the color with holes, single pixels or short runs
      s.Fill(0, 0, s.width, s.height, kInk);
      const uint32_t holes = 1 + rng() % 25;
      for (uint32_t i = 0; i < holes; ++i)
        s.Fill(rng() % s.width, rng() % s.height, 1 + rng() % 3, 1 + rng() % 2, kWhite);
    }
    const PixelImage image = s.Image(rng() % 2 ? &rng : nullptr);
    std::uniform_int_distribution<int> off(-3, 3);
    const int32_t l = std::min(0, off(rng)), t = std::min(0, off(rng));
    const int32_t r = s.width - 1 + std::max(0, off(rng)), b = s.height - 1 + std::max(0, off(rng));
    const int32_t limit = limits[rng() % 13];
    const bool whole = rng() % 3 != 0;
    const LabelRequest q = whole ? Request(l, t, r, b, kInk, 1.0f, limit)
                                 : Request(l + static_cast<int32_t>(rng() % 3),
                                           t + static_cast<int32_t>(rng() % 3), r - 1, b - 1,
                                           kInk, 1.0f, limit);
    ExpectSameAsReference(image, q, "iteration " + std::to_string(iter) + " kind " +
                                        std::to_string(kind) + " limit " + std::to_string(limit));
    if (HasFatalFailure()) return;
  }
}

// Two columns of 1501 rows joined by their bottom row: the walks stop at
// depth 1000, the second column becomes a root of its own, and the rest of
// the shape meets label 1 first and label 2 last.
TEST(BlockLabelling, TwoColumnsJoinedAtTheBottom) {
  TestImage s(6, 1506, kWhite);
  s.Fill(0, 0, 1, 1501, kInk);
  s.Fill(2, 0, 1, 1501, kInk);
  s.Fill(0, 1500, 3, 1, kInk);
  const PixelImage image = s.Image();
  std::vector<BlockPiece> pieces;
  ASSERT_EQ(LabelBlocks(image, Request(0, 0, 5, 1505, kInk, 1.0f), pieces), LabelStatus::kOk);
  const std::vector<BlockPiece> want = {
      {1, {0, 0, 0, 1000}, 1},
      {2, {2, 0, 2, 1000}, 2},
      {3, {0, 1001, 2, 1500}, 2},
  };
  EXPECT_EQ(pieces, want) << Describe(pieces);
  const std::vector<BlockBounds> blocks = ResolveBlocks(pieces);
  const std::vector<BlockBounds> wantBlocks = {{0, 0, 2, 1500}, {0, 0, 0, 1000}};
  EXPECT_EQ(blocks, wantBlocks);
  EXPECT_EQ(FormatBlockRanges(blocks), "0,0,3,1501|0,0,1,1001");
}

// The depth rule on a straight line: a pixel first reached at depth
// `limit` is labelled, the next one is left for a new piece.
TEST(BlockLabelling, DepthLimitLabelsButDoesNotExpand) {
  struct Case {
    int32_t limit;
    std::vector<BlockPiece> want;
  };
  const Case cases[] = {
      // Not even the first step is expanded: no neighbour is ever visited.
      {0, {{1, {0, 0, 0, 0}, 1}, {2, {0, 1, 0, 1}, 2}, {3, {0, 2, 0, 2}, 3},
           {4, {0, 3, 0, 3}, 4}, {5, {0, 4, 0, 4}, 5}}},
      {1, {{1, {0, 0, 0, 1}, 1}, {2, {0, 2, 0, 3}, 1}, {3, {0, 4, 0, 4}, 2}}},
      {2, {{1, {0, 0, 0, 2}, 1}, {2, {0, 3, 0, 4}, 1}}},
      {4, {{1, {0, 0, 0, 4}, 1}}},
      {kFillDepthLimit, {{1, {0, 0, 0, 4}, 1}}},
  };
  TestImage s(1, 5, kInk);
  const PixelImage image = s.Image();
  for (const Case& c : cases) {
    std::vector<BlockPiece> pieces;
    ASSERT_EQ(LabelBlocks(image, Request(0, 0, 0, 4, kInk, 1.0f, c.limit), pieces),
              LabelStatus::kOk);
    EXPECT_EQ(pieces, c.want) << "limit " << c.limit << ": " << Describe(pieces);
  }
}

TEST(BlockLabelling, SmallShapes) {
  struct Case {
    const char* name;
    std::vector<std::array<int32_t, 4>> rects;  // x, y, w, h of the color
    std::array<int32_t, 4> area;
    std::vector<BlockBounds> want;  // in emission order
  };
  const Case cases[] = {
      {"nothing matches", {}, {0, 0, 9, 9}, {}},
      {"one pixel", {{4, 7, 1, 1}}, {0, 0, 9, 9}, {{4, 7, 4, 7}}},
      {"corner touch", {{5, 5, 1, 1}, {6, 6, 1, 1}}, {0, 0, 9, 9}, {{5, 5, 6, 6}}},
      {"gap of one", {{3, 4, 1, 1}, {5, 4, 1, 1}}, {0, 0, 9, 9}, {{5, 4, 5, 4}, {3, 4, 3, 4}}},
      {"emitted last first", {{2, 1, 3, 2}, {7, 5, 1, 4}}, {0, 0, 9, 9},
       {{7, 5, 7, 8}, {2, 1, 4, 2}}},
      {"joined outside the rectangle", {{2, 0, 1, 7}, {6, 0, 1, 7}, {2, 6, 5, 1}}, {0, 0, 9, 5},
       {{6, 0, 6, 5}, {2, 0, 2, 5}}},
      {"U shape, one block", {{1, 1, 1, 5}, {5, 1, 1, 5}, {1, 5, 5, 1}}, {0, 0, 9, 9},
       {{1, 1, 5, 5}}},
      {"whole rectangle", {{0, 0, 10, 10}}, {2, 3, 6, 8}, {{2, 3, 6, 8}}},
  };
  for (const Case& c : cases) {
    TestImage s(10, 10, kWhite);
    for (const auto& r : c.rects) s.Fill(r[0], r[1], r[2], r[3], kInk);
    const PixelImage image = s.Image();
    std::vector<BlockPiece> pieces;
    ASSERT_EQ(LabelBlocks(image, Request(c.area[0], c.area[1], c.area[2], c.area[3], kInk, 1.0f),
                          pieces),
              LabelStatus::kOk);
    EXPECT_EQ(ResolveBlocks(pieces), c.want) << c.name;
  }
}

// A solid area is one block however often its walks stop at the limit.
TEST(BlockLabelling, SolidAreaIsOneBlock) {
  const std::array<int32_t, 2> sizes[] = {{1, 3000}, {3000, 1}, {300, 200}, {1100, 7}, {2, 2100}};
  for (const auto& size : sizes) {
    TestImage s(size[0], size[1], kInk);
    const PixelImage image = s.Image();
    std::vector<BlockPiece> pieces;
    ASSERT_EQ(LabelBlocks(image, Request(0, 0, size[0] - 1, size[1] - 1, kInk, 1.0f), pieces),
              LabelStatus::kOk);
    if (size[0] * size[1] > 1001) {
      EXPECT_GT(pieces.size(), 1u) << size[0] << "x" << size[1];
    }
    const std::vector<BlockBounds> want = {{0, 0, size[0] - 1, size[1] - 1}};
    EXPECT_EQ(ResolveBlocks(pieces), want) << size[0] << "x" << size[1];
  }
  // The count and the blocks of a rectangle where every pixel matches, at
  // every depth limit: one block, except at limit 0, where no walk visits a
  // neighbour and every pixel is a block of its own.
  const std::array<int32_t, 4> areas[] = {{0, 0, 0, 0}, {0, 0, 29, 0}, {0, 0, 0, 19},
                                          {2, 3, 17, 11}, {0, 0, 39, 29}, {-3, -2, 45, 33}};
  const int32_t limits[] = {0, 1, 2, 3, 7, 40, kFillDepthLimit};
  TestImage s(40, 30, kInk);
  const PixelImage image = s.Image();
  for (const auto& a : areas)
    for (int32_t limit : limits)
      ExpectSameAsReference(image, Request(a[0], a[1], a[2], a[3], kInk, 1.0f, limit),
                            "solid " + std::to_string(a[2]) + "," + std::to_string(a[3]) +
                                " limit " + std::to_string(limit));
}

// Positions outside the screen read the nearest column or row of it.
TEST(BlockLabelling, RectanglesPastTheScreenReadItsEdges) {
  struct Case {
    const char* name;
    std::array<int32_t, 4> area;
    std::vector<BlockBounds> want;
  };
  // 12 x 6 screen; the color at column 11 rows 0-1 and at column 0 rows 2-3.
  const Case cases[] = {
      {"past the right edge", {8, 0, 15, 3}, {{11, 0, 15, 1}}},
      {"left of the screen", {-20, -5, -10, 5}, {{-20, 2, -10, 3}}},
      {"above the screen", {9, -10, 13, -1}, {{11, -10, 13, -1}}},
      {"below the screen", {0, 6, 3, 9}, {}},
      {"at INT_MAX", {INT_MAX - 3, INT_MAX - 3, INT_MAX, INT_MAX}, {}},
      {"at INT_MIN", {INT_MIN, INT_MIN, INT_MIN + 2, INT_MIN + 1}, {}},
      {"INT_MIN columns, rows 2-3", {INT_MIN, 2, INT_MIN + 4, 3}, {{INT_MIN, 2, INT_MIN + 4, 3}}},
      {"INT_MAX columns, rows 0-5", {INT_MAX - 1, 0, INT_MAX, 5}, {{INT_MAX - 1, 0, INT_MAX, 1}}},
  };
  TestImage s(12, 6, kWhite);
  s.Fill(11, 0, 1, 2, kInk);
  s.Fill(0, 2, 1, 2, kInk);
  const PixelImage image = s.Image();
  for (const Case& c : cases) {
    std::vector<BlockPiece> pieces;
    ASSERT_EQ(LabelBlocks(image, Request(c.area[0], c.area[1], c.area[2], c.area[3], kInk, 1.0f),
                          pieces),
              LabelStatus::kOk)
        << c.name;
    EXPECT_EQ(ResolveBlocks(pieces), c.want) << c.name;
  }
}

// Rectangles that reach past the screen on any side by bands of 0 to several
// times the depth limit, on screens whose edge pixels match or not: the same
// pieces as the full grid of the whole rectangle, whether the bands are cut
// away (no edge pixel of theirs matches) or labelled.
TEST(BlockLabelling, BandsPastTheScreenMatchTheFullGrid) {
  std::mt19937 rng(1111);
  const int32_t limits[] = {0, 1, 2, 3, 4, 5, 8, 13, 20, 40, kFillDepthLimit};
  const uint32_t other = 0xFFFFFF;
  int cut = 0, labelled = 0;
  for (int iter = 0; iter < 1200; ++iter) {
    const int32_t limit = limits[rng() % 11];
    TestImage s(1 + rng() % 12, 1 + rng() % 12, other);
    const int density = rng() % 100;
    for (uint32_t& c : s.pixels) c = (static_cast<int>(rng() % 100) < density) ? kInk : other;
    // Clear some edges, so that their bands can be cut.
    const unsigned clear = rng() % 16;
    if (clear & 1) s.Fill(s.width - 1, 0, 1, s.height, other);
    if (clear & 2) s.Fill(0, s.height - 1, s.width, 1, other);
    if (clear & 4) s.Fill(0, 0, 1, s.height, other);
    if (clear & 8) s.Fill(0, 0, s.width, 1, other);
    const PixelImage image = s.Image();
    // Bands up to three times the limit and a few more; with the real limit
    // one side gets a band past it and the others stay short.
    const int32_t most = limit >= kFillDepthLimit ? 8 : 3 * limit + 6;
    auto band = [&](int32_t widest) {
      const int kind = rng() % 4;
      return kind == 0 ? 0 : static_cast<int32_t>(rng() % (widest + 1));
    };
    int32_t past[4] = {band(most), band(most), band(most), band(most)};  // right, bottom, left, top
    if (limit >= kFillDepthLimit) past[rng() % 4] = 1000 + static_cast<int32_t>(rng() % 1600);
    const int32_t l = -past[2] + static_cast<int32_t>(past[2] == 0 ? rng() % s.width : 0);
    const int32_t t = -past[3] + static_cast<int32_t>(past[3] == 0 ? rng() % s.height : 0);
    const int32_t r = s.width - 1 + past[0];
    const int32_t b = s.height - 1 + past[1];
    const LabelRequest q = Request(l, t, r, b, kInk, 1.0f, limit);
    ExpectSameAsReference(image, q, "iteration " + std::to_string(iter) + " limit " +
                                        std::to_string(limit) + " rectangle " +
                                        std::to_string(l) + "," + std::to_string(t) + "," +
                                        std::to_string(r) + "," + std::to_string(b));
    if (HasFatalFailure()) return;
    (clear ? cut : labelled)++;
  }
  EXPECT_GT(cut, 100);
  EXPECT_GT(labelled, 20);
}

// Where no edge pixel of a band matches, a rectangle of any size costs the
// screen's grid and answers as the rectangle clamped to the screen; where one
// does, past the grid limit the answer is kGridTooLarge.
TEST(BlockLabelling, HugeRectanglesWithCleanEdges) {
  TestImage s(40, 30, kWhite);
  s.Fill(3, 4, 5, 6, kInk);
  s.Fill(20, 10, 2, 2, kInk);
  s.Fill(0, 20, 1, 3, kInk);  // on the left edge
  const PixelImage image = s.Image();
  std::vector<BlockPiece> inside;
  ASSERT_EQ(LabelBlocks(image, Request(0, 0, 39, 29, kInk, 1.0f), inside), LabelStatus::kOk);
  const std::vector<BlockBounds> want = ResolveBlocks(inside);
  struct Case {
    std::array<int32_t, 4> area;
    LabelStatus status;
  };
  const Case cases[] = {
      {{0, 0, 9999, 9999}, LabelStatus::kOk},
      {{0, 0, INT_MAX, INT_MAX}, LabelStatus::kOk},
      {{0, -5, 9999, 9999}, LabelStatus::kOk},          // row 0 does not match
      {{0, INT_MIN, INT_MAX, INT_MAX}, LabelStatus::kOk},
      {{INT_MIN, 0, 9999, 9999}, LabelStatus::kGridTooLarge},  // column 0 matches
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, LabelStatus::kGridTooLarge},
  };
  for (const Case& c : cases) {
    const LabelRequest q = Request(c.area[0], c.area[1], c.area[2], c.area[3], kInk, 1.0f);
    std::vector<BlockPiece> pieces;
    ASSERT_EQ(LabelBlocks(image, q, pieces), c.status) << c.area[0] << "," << c.area[1];
    int32_t count = -1;
    EXPECT_EQ(CountRootPieces(image, q, count), c.status);
    if (c.status != LabelStatus::kOk) {
      EXPECT_TRUE(pieces.empty());
      EXPECT_EQ(count, 0);
      continue;
    }
    EXPECT_EQ(pieces, inside) << Describe(pieces);
    EXPECT_EQ(ResolveBlocks(pieces), want);
    EXPECT_EQ(static_cast<size_t>(count), want.size());
  }
  // Column 0 matches at rows 20-22: the band left of the screen is labelled,
  // the others are cut.
  ExpectSameAsReference(image, Request(-2000, -300, 500, 400, kInk, 1.0f), "left band kept");
  // Wholly off the screen where the edges it reads do not match: no block.
  const std::array<int32_t, 4> off[] = {{100, 0, 9999, 29},    {0, 100, 39, INT_MAX},
                                        {INT_MIN, 0, -1, 10},   {5, INT_MIN, 30, -1},
                                        {INT_MAX, INT_MAX, INT_MAX, INT_MAX}};
  for (const auto& a : off) {
    std::vector<BlockPiece> pieces;
    EXPECT_EQ(LabelBlocks(image, Request(a[0], a[1], a[2], a[3], kInk, 1.0f), pieces),
              LabelStatus::kOk);
    EXPECT_TRUE(pieces.empty()) << a[0] << "," << a[1] << "," << a[2] << "," << a[3];
  }
}

// A copy of just the rectangle clamped to the screen, with its origin, gives
// the pieces of the whole screen's image.
TEST(BlockLabelling, RegionImageGivesTheWholeScreensPieces) {
  std::mt19937 rng(77);
  for (int iter = 0; iter < 300; ++iter) {
    TestImage s(2 + rng() % 20, 2 + rng() % 20, 0xFFFFFF);
    for (uint32_t& c : s.pixels) c = rng() % 3 ? kInk : 0xFFFFFF;
    const PixelImage whole = s.Image();
    std::uniform_int_distribution<int> at(-6, 26);
    int32_t l = at(rng), t = at(rng), r = at(rng), b = at(rng);
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    const int32_t cl = std::clamp(l, 0, s.width - 1), cr = std::clamp(r, 0, s.width - 1);
    const int32_t ct = std::clamp(t, 0, s.height - 1), cb = std::clamp(b, 0, s.height - 1);
    TestImage part(cr - cl + 1, cb - ct + 1, kWhite);
    for (int32_t y = ct; y <= cb; ++y)
      for (int32_t x = cl; x <= cr; ++x)
        part.Set(x - cl, y - ct, s.pixels[static_cast<size_t>(y) * s.width + x]);
    PixelImage region = part.Image();
    region.originX = cl;
    region.originY = ct;
    const LabelRequest q = Request(l, t, r, b, kInk, 1.0f, static_cast<int32_t>(rng() % 6));
    std::vector<BlockPiece> want, got;
    ASSERT_EQ(LabelBlocks(whole, q, want), LabelStatus::kOk);
    ASSERT_EQ(LabelBlocks(region, q, got), LabelStatus::kOk);
    ASSERT_EQ(got, want) << "iteration " << iter;
  }
}

TEST(BlockLabelling, GridSize) {
  struct Case {
    int32_t l, t, r, b;
    uint64_t limit;
    bool fits;
    int64_t columns, rows;
  };
  const uint64_t lim = kMaxLabelGridCells;
  const Case cases[] = {
      {0, 0, 0, 0, lim, true, 3, 3},
      {0, 0, 1919, 1079, lim, true, 1922, 1082},
      {-5, 7, 4, 7, lim, true, 12, 3},
      {0, 0, 8188, 4092, lim, true, 8191, 4095},       // just under 2^25
      {0, 0, 8189, 4093, lim, true, 8192, 4096},       // exactly 2^25
      {0, 0, 8190, 4093, lim, false, 0, 0},            // one column more
      {0, 0, 7679, 4319, lim, true, 7682, 4322},       // an 8K screen
      {0, 0, 0, 11184807, lim, true, 3, 11184810},     // 3 x 11184810 <= 2^25
      {0, 0, 0, 11184808, lim, false, 0, 0},
      {INT_MIN, 0, INT_MAX, 0, lim, false, 0, 0},
      {0, INT_MIN, 0, INT_MAX, lim, false, 0, 0},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, UINT64_MAX, false, 0, 0},  // (2^32 + 2)^2 would wrap
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, lim, false, 0, 0},
      {5, 0, 4, 0, lim, false, 0, 0},  // inverted
      {0, 5, 0, 4, lim, false, 0, 0},
      {INT_MAX, 0, INT_MIN, 0, lim, false, 0, 0},
      {0, 0, 9, 9, 144, true, 12, 12},
      {0, 0, 9, 9, 143, false, 0, 0},
  };
  for (const Case& c : cases) {
    int64_t columns = -1, rows = -1;
    EXPECT_EQ(LabelGrid::SizeFor(c.l, c.t, c.r, c.b, c.limit, columns, rows), c.fits)
        << c.l << "," << c.t << "," << c.r << "," << c.b;
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(rows, c.rows);
  }
}

// The working memory a platform object keeps: one for the object, its own
// for another object and for a copy, and shared by calls on several threads
// at once (one works on it, the others on fresh memory), each answering as
// a call on fresh memory does.
TEST(BlockLabelling, KeptWorkingMemory) {
  ImageScreen one(1, 1, std::vector<uint32_t>(1)), other(1, 1, std::vector<uint32_t>(1));
  const std::shared_ptr<LabelWork> work = KeptLabelWork(one);
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(KeptLabelWork(one), work);
  EXPECT_NE(KeptLabelWork(other), work);
  ImageScreen copy(one);
  EXPECT_NE(KeptLabelWork(copy), work);

  std::mt19937 rng(8);
  std::vector<PixelImage> images;
  std::vector<int32_t> want;
  for (int i = 0; i < 8; ++i) {
    TestImage s(40 + rng() % 200, 30 + rng() % 150, kInk);
    for (uint32_t& c : s.pixels) c = rng() % (2 + i) == 0 ? kWhite : kInk;
    images.push_back(s.Image());
    int32_t count = -1;
    ASSERT_EQ(CountRootPieces(images.back(), Request(0, 0, s.width - 1, s.height - 1, kInk, 1.0f),
                              count),
              LabelStatus::kOk);
    want.push_back(count);
  }
  std::vector<std::string> wrong(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < wrong.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 30; ++round) {
        const size_t i = (t * 3 + static_cast<size_t>(round)) % images.size();
        LabelRequest q = Request(0, 0, images[i].width - 1, images[i].height - 1, kInk, 1.0f);
        q.work = work;
        int32_t count = -1;
        if (CountRootPieces(images[i], q, count) != LabelStatus::kOk || count != want[i]) {
          wrong[t] = "image " + std::to_string(i) + ": " + std::to_string(count) + " blocks, not " +
                     std::to_string(want[i]);
          return;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& w : wrong) EXPECT_EQ(w, "");
}

TEST(BlockLabelling, StatusOfCallsThatCannotLabel) {
  TestImage s(4, 4, kInk);
  PixelImage good = s.Image();
  struct Case {
    const char* name;
    LabelRequest request;
    LabelStatus status;
  };
  LabelRequest overLimit = Request(0, 0, 9, 9, kInk, 1.0f);
  overLimit.maxGridCells = 143;
  const Case cases[] = {
      {"grid over the limit", overLimit, LabelStatus::kGridTooLarge},
      {"huge rectangle, every edge pixel matching",
       Request(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kInk, -1.0f), LabelStatus::kGridTooLarge},
      {"inverted", Request(3, 0, 2, 3, kInk, -1.0f), LabelStatus::kOk},
      {"inverted rows", Request(0, 3, 3, 2, kInk, -1.0f), LabelStatus::kOk},
  };
  for (const Case& c : cases) {
    std::vector<BlockPiece> pieces;
    EXPECT_EQ(LabelBlocks(good, c.request, pieces), c.status) << c.name;
    EXPECT_TRUE(pieces.empty()) << c.name;
    int32_t count = -1;
    EXPECT_EQ(CountRootPieces(good, c.request, count), c.status) << c.name;
    EXPECT_EQ(count, 0) << c.name;
    std::vector<BlockBounds> blocks = {{1, 2, 3, 4}};
    EXPECT_EQ(LabelBlockBounds(good, c.request, blocks), c.status) << c.name;
    EXPECT_TRUE(blocks.empty()) << c.name;
  }
  // Images that cannot be read are refused before any read.
  struct ImageCase {
    const char* name;
    void (*spoil)(PixelImage&);
  };
  const ImageCase images[] = {
      {"no pixels", [](PixelImage& i) { i.pixels.reset(); }},
      {"no width", [](PixelImage& i) { i.width = 0; }},
      {"negative height", [](PixelImage& i) { i.height = -4; }},
  };
  for (const ImageCase& c : images) {
    PixelImage image = s.Image();
    c.spoil(image);
    std::vector<BlockPiece> pieces;
    EXPECT_EQ(LabelBlocks(image, Request(0, 0, 3, 3, kInk, 1.0f), pieces),
              LabelStatus::kBadImage)
        << c.name;
  }
}

TEST(BlockLabelling, ResolveFoldsChainsIntoTheirRoot) {
  std::vector<BlockPiece> pieces = {
      {1, {10, 10, 10, 10}, 1}, {2, {0, 5, 3, 6}, 1}, {3, {20, 0, 21, 1}, 3},
      {4, {-4, 30, -4, 31}, 2}, {5, {9, 9, 9, 9}, 3}, {6, {7, 7, 7, 7}, 6},
      {7, {1, 1, 1, 1}, 0},  // a merge label that names no earlier piece: its own block
  };
  const std::vector<BlockBounds> want = {
      {1, 1, 1, 1}, {7, 7, 7, 7}, {9, 0, 21, 9}, {-4, 5, 10, 31}};
  EXPECT_EQ(ResolveBlocks(pieces), want);
}

// The entries are written as "%ld" writes each number.
TEST(BlockLabelling, FormatMatchesPrintf) {
  EXPECT_EQ(FormatBlockRanges({}), "-1,-1,-1,-1");
  EXPECT_EQ(FormatBlockRangesLastFirst({}), "-1,-1,-1,-1");
  // A block over every 32-bit position is 2^32 wide and high.
  EXPECT_EQ(FormatBlockRanges({{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {9, 99, 999, 9999}}),
            "-2147483648,-2147483648,4294967296,4294967296|9,99,991,9901");
  std::mt19937 rng(7);
  std::vector<BlockBounds> blocks = {{0, 0, 0, 0},
                                     {INT_MIN, INT_MIN, INT_MIN + 9, INT_MIN},
                                     {INT_MAX - 4, INT_MAX, INT_MAX, INT_MAX},
                                     {-1, -10, -1, 99}};
  for (int i = 0; i < 300; ++i) {
    const int32_t l = static_cast<int32_t>(rng()), t = static_cast<int32_t>(rng());
    const int32_t w = static_cast<int32_t>(rng() % 100000), h = static_cast<int32_t>(rng() % 100000);
    if (int64_t{l} + w > INT_MAX || int64_t{t} + h > INT_MAX) continue;
    blocks.push_back({l, t, l + w, t + h});
  }
  // Screen-sized numbers, around the ten thousand where the writer changes
  // its way, and the numbers next to each power of ten.
  for (int i = 0; i < 2000; ++i) {
    const int32_t l = static_cast<int32_t>(rng() % 12100) - 50;
    const int32_t t = static_cast<int32_t>(rng() % 12100) - 50;
    blocks.push_back({l, t, l + static_cast<int32_t>(rng() % 12000),
                      t + static_cast<int32_t>(rng() % 12000)});
  }
  for (int32_t p = 1; p <= 100000; p *= 10)
    for (int32_t v : {p - 1, p, p + 1}) blocks.push_back({v, -v, v + v - 1, p - 1});
  std::string want;
  for (const BlockBounds& b : blocks) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%ld,%ld,%ld,%ld", static_cast<long>(b.left),
                  static_cast<long>(b.top), static_cast<long>(b.right - b.left + 1),
                  static_cast<long>(b.bottom - b.top + 1));
    if (!want.empty()) want += '|';
    want += buf;
  }
  EXPECT_EQ(FormatBlockRanges(blocks), want);
  std::reverse(blocks.begin(), blocks.end());
  EXPECT_EQ(FormatBlockRangesLastFirst(blocks), want);
}

// The scan's kernels against their plain twins: pixels of two or three
// colors (the fourth bytes random), and rows of cells that are mostly
// nonzero.
TEST(LabelKernels, AgreeWithTheirPlainTwins) {
  std::mt19937 rng(33);
  for (int trial = 0; trial < 20000; ++trial) {
    uint32_t keys[3];
    for (uint32_t& k : keys) k = static_cast<uint32_t>(rng()) & 0x00FFFFFFu;
    if (keys[0] == keys[1]) continue;
    uint32_t p[4];
    for (uint32_t& v : p) v = keys[rng() % (trial % 2 ? 2 : 3)] | static_cast<uint32_t>(rng() << 24);
    const TwoColorCells two{keys[0], (rng() % 2) ? 0 : -1, keys[1], (rng() % 2) ? 0 : -1};
    int32_t fast[4] = {5, 5, 5, 5}, slow[4] = {5, 5, 5, 5};
    ASSERT_EQ(CellsOfTwoColors4(p, two, fast), CellsOfTwoColors4Plain(p, two, slow));
    ASSERT_TRUE(std::equal(fast, fast + 4, slow));

    std::vector<int32_t> line(1 + rng() % 40);
    for (int32_t& c : line) c = (rng() % 9 == 0) ? 0 : ((rng() % 2) ? -1 : 7);
    const int64_t end = static_cast<int64_t>(line.size());
    const int64_t from = static_cast<int64_t>(rng() % line.size());
    ASSERT_EQ(SkipNonzeroCells4(line.data(), from, end),
              SkipNonzeroCells4Plain(line.data(), from, end));
  }
}

// The match bits of 64 pixels against their plain twin and against the
// cells they stand for: pixels of the two colors (their fourth bytes noise),
// now and then one of a third color at any place, either key none, every
// pair of cells.
TEST(LabelKernels, MatchBitsOfTwoColorsAgreeWithTheirPlainTwin) {
  std::mt19937 rng(64);
  constexpr uint32_t kNoKey = 0xFFFFFFFFu;
  for (int trial = 0; trial < 20000; ++trial) {
    uint32_t keys[3];
    for (uint32_t& k : keys) k = static_cast<uint32_t>(rng()) & 0x00FFFFFFu;
    if (keys[0] == keys[1] || keys[2] == keys[0] || keys[2] == keys[1]) continue;
    if (trial % 7 == 0) keys[1] = kNoKey;
    if (trial % 11 == 0) keys[0] = keys[1] = kNoKey;
    const TwoColorCells two{keys[0], (rng() % 2) ? 0 : -1, keys[1], (rng() % 2) ? 0 : -1};
    uint32_t p[64];
    for (uint32_t& v : p) {
      const uint32_t key = keys[rng() % 2] == kNoKey ? keys[2] : keys[rng() % 2];
      v = (key & 0x00FFFFFFu) | static_cast<uint32_t>(rng() << 24);
    }
    if (trial % 3 == 0) p[rng() % 64] = keys[2] | static_cast<uint32_t>(rng() << 24);
    const uint64_t guard = (uint64_t{rng()} << 32) | rng();
    uint64_t fast = guard, plain = guard;
    const bool fastAll = MatchBitsOfTwoColors64(p, two, fast);
    ASSERT_EQ(fastAll, MatchBitsOfTwoColors64Plain(p, two, plain)) << "trial " << trial;
    ASSERT_EQ(fast, plain) << "trial " << trial;
    if (!fastAll) {
      ASSERT_EQ(fast, guard);
      continue;
    }
    int32_t cells[64];
    for (int i = 0; i < 64; i += 4) ASSERT_TRUE(CellsOfTwoColors4Plain(p + i, two, cells + i));
    uint64_t packed = 0;
    PackZeroCellsPlain(cells, 64, &packed);
    ASSERT_EQ(fast, packed) << "trial " << trial;
  }
}

// The components' kernel against its plain twin, on rows of every length up
// to a few SIMD widths, at every alignment, with cells beyond the grid's 0
// and -1 so that every nonzero value is seen to pack as a clear bit.
TEST(LabelKernels, PackZeroCellsAgreesWithItsPlainTwin) {
  std::mt19937 rng(20261225);
  const int32_t odd[] = {1, -2, 32767, 32768, -32768, -32769, 65536, INT_MAX, INT_MIN};
  for (int trial = 0; trial < 2000; ++trial) {
    const size_t n = rng() % 400;
    const size_t skew = rng() % 8;
    std::vector<int32_t> cells(n + skew);
    const int zeros = static_cast<int>(rng() % 101);  // percent
    for (int32_t& c : cells) {
      const int pick = static_cast<int>(rng() % 100);
      c = pick < zeros ? 0 : rng() % 4 != 0 ? -1 : odd[rng() % 9];
    }
    // Both write exactly the words of n cells; the one after them is kept.
    const uint64_t guard = (uint64_t{rng()} << 32) | rng();
    std::vector<uint64_t> fast(WordsFor(n) + 1, guard), plain(WordsFor(n) + 1, ~guard);
    plain.back() = guard;
    PackZeroCells(cells.data() + skew, n, fast.data());
    PackZeroCellsPlain(cells.data() + skew, n, plain.data());
    ASSERT_EQ(fast, plain) << n << " cells from " << skew;
    for (size_t i = 0; i < n; ++i)
      ASSERT_EQ((plain[i / 64] >> (i % 64)) & 1, cells[skew + i] == 0 ? 1u : 0u) << i;
  }
}

}  // namespace
}  // namespace vesk
