#include "search/find_color_block.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "capture/screen_image.h"
#include "search/screen_scan.h"
#include "search/solid_rect_kernels.h"

namespace vesk {

namespace {

// A run of consecutive anchor coordinates lo .. hi whose blocks cover the
// same screen lines: the block of anchor v covers walked lines v .. v + size
// - 1, which read the screen lines first .. last.
struct AnchorRun {
  int64_t lo, hi;
  int32_t first, last;
};

// Splits the anchors lo .. hi (lo <= hi) into runs. The screen line of v
// changes only at v = 1 .. screen - 1, that of v + size - 1 only at
// v = 2 - size .. screen - size; between those points the covered lines stay
// the same. At most 2 * screen runs.
std::vector<AnchorRun> SplitAnchors(int64_t lo, int64_t hi, int32_t screen,
                                    int32_t size) {
  std::vector<AnchorRun> runs;
  const int64_t lastStart = 2 - static_cast<int64_t>(size);
  const int64_t lastEnd = static_cast<int64_t>(screen) - size;
  for (int64_t s = lo; s <= hi;) {
    int64_t next = hi + 1;
    if (screen >= 2) {
      if (s < 1) {
        next = std::min<int64_t>(next, 1);
      } else if (s < screen - 1) {
        next = std::min<int64_t>(next, s + 1);
      }
      if (s < lastStart) {
        next = std::min<int64_t>(next, lastStart);
      } else if (s < lastEnd) {
        next = std::min<int64_t>(next, s + 1);
      }
    }
    runs.push_back({s, next - 1, ScreenLineOf(s, screen),
                    ScreenLineOf(s + size - 1, screen)});
    s = next;
  }
  return runs;
}

// Positions of the lowest and the highest set bit of a word that is not 0.
unsigned LowestBit(uint64_t v) { return static_cast<unsigned>(__builtin_ctzll(v)); }
unsigned HighestBit(uint64_t v) { return 63u - static_cast<unsigned>(__builtin_clzll(v)); }

// The window of FindColorBlock's solid rectangles: the pixels of the screen
// span c0..c1, r0..r1 that pass the test, row by row as the walk first needs
// them, and for a window of screen rows the number of failing pixels in each
// column of the span.
template <typename Count>
class SolidRectWindow {
 public:
  SolidRectWindow(const PixelImage& image, const ColorMatcher& matcher, int32_t c0,
              int32_t c1, int32_t r0, int32_t r1)
      : image_(image), matcher_(matcher), c0_(c0), c1_(c1), r0_(r0),
        cols_(static_cast<size_t>(c1 - c0) + 1),
        rows_(static_cast<size_t>(r1 - r0) + 1) {}

  bool Allocate() {
    match_.reset(new (std::nothrow) uint8_t[cols_ * rows_]);
    ready_.reset(new (std::nothrow) bool[rows_]());
    failing_.reset(new (std::nothrow) Count[cols_]());
    failingBefore_.reset(new (std::nothrow) uint32_t[cols_ + 1]);
    words_ = cols_ / 64 + 2;
    okBits_.reset(new (std::nothrow) uint64_t[words_]);
    fitBits_.reset(new (std::nothrow) uint64_t[words_]);
    return match_ && ready_ && failing_ && failingBefore_ && okBits_ && fitBits_;
  }

  // Makes the window rows `first`..`last` (screen rows), from the window
  // that the previous call left (none at first).
  void MoveRows(int32_t first, int32_t last) {
    if (!started_) {
      started_ = true;
      winFirst_ = first;
      winLast_ = first - 1;
    }
    // One row in and one out per pass while the window slides.
    for (;;) {
      int32_t in = -1, out = -1;
      if (winLast_ < last) {
        in = ++winLast_;
      } else if (winFirst_ > first) {
        in = --winFirst_;
      }
      if (winFirst_ < first) {
        out = winFirst_++;
      } else if (winLast_ > last) {
        out = winLast_--;
      }
      if (in < 0 && out < 0) break;
      Update(in < 0 ? nullptr : MatchOf(in), out < 0 ? nullptr : MatchOf(out));
    }
    countsReady_ = false;
    // One bit a column of the span: set when the column has no failing
    // pixel in the window; the bits past the span stay clear.
    for (size_t i = 0; i < words_; ++i) okBits_[i] = 0;
    MarkZeroCounts(failing_.get(), cols_, okBits_.get());
  }

  // Whether screen columns first..last have no failing pixel in the window.
  bool ColumnsOk(int32_t first, int32_t last) {
    if (!countsReady_) {
      uint32_t before = 0;
      for (size_t c = 0; c < cols_; ++c) {
        failingBefore_[c] = before;
        before += failing_[c] != 0 ? 1u : 0u;
      }
      failingBefore_[cols_] = before;
      countsReady_ = true;
    }
    return failingBefore_[static_cast<size_t>(last - c0_) + 1] ==
           failingBefore_[static_cast<size_t>(first - c0_)];
  }

  // Marks the screen columns x at which `width` columns x .. x + width - 1,
  // all in the span, have no failing pixel in the window: the column bits
  // ANDed with themselves shifted, the run length doubling each step.
  void FindFits(int32_t width) {
    for (size_t i = 0; i < words_; ++i) fitBits_[i] = okBits_[i];
    for (int64_t have = 1; have < width;) {
      const int64_t step = std::min<int64_t>(have, width - have);
      const size_t q = static_cast<size_t>(step / 64);
      const unsigned r = static_cast<unsigned>(step % 64);
      for (size_t i = 0; i < words_; ++i) {
        const uint64_t lo = i + q < words_ ? fitBits_[i + q] : 0;
        const uint64_t hi = i + q + 1 < words_ ? fitBits_[i + q + 1] : 0;
        const uint64_t shifted = r == 0 ? lo : (lo >> r) | (hi << (64 - r));
        fitBits_[i] &= shifted;
      }
      have += step;
    }
  }

  // The lowest (or highest) screen column from `from` to `to` marked by
  // FindFits; -1 when none is.
  int32_t FirstFit(int32_t from, int32_t to, bool lowest) const {
    const size_t a = static_cast<size_t>(from - c0_), b = static_cast<size_t>(to - c0_);
    const auto maskedWord = [&](size_t w) {
      uint64_t bits = fitBits_[w];
      if (w == a / 64) bits &= ~uint64_t{0} << (a % 64);
      if (w == b / 64 && b % 64 != 63) bits &= (uint64_t{1} << (b % 64 + 1)) - 1;
      return bits;
    };
    if (lowest) {
      for (size_t w = a / 64; w <= b / 64; ++w) {
        const uint64_t bits = maskedWord(w);
        if (bits) return c0_ + static_cast<int32_t>(w * 64 + LowestBit(bits));
      }
    } else {
      for (size_t w = b / 64 + 1; w-- > a / 64;) {
        const uint64_t bits = maskedWord(w);
        if (bits) return c0_ + static_cast<int32_t>(w * 64 + HighestBit(bits));
      }
    }
    return -1;
  }

 private:
  // The match bytes of screen row `row`, made the first time it is asked for.
  const uint8_t* MatchOf(int32_t row) {
    const size_t r = static_cast<size_t>(row - r0_);
    uint8_t* m = match_.get() + r * cols_;
    if (!ready_[r]) {
      matcher_.MatchRow(RowAt(image_, row), c0_, c1_, m);
      ready_[r] = true;
    }
    return m;
  }

  // A row coming into the window and one leaving it (either may be none).
  void Update(const uint8_t* in, const uint8_t* out) {
    if (in && out) {
      SlideRow(failing_.get(), in, out, cols_);
    } else if (in) {
      AddRow(failing_.get(), in, cols_);
    } else {
      RemoveRow(failing_.get(), out, cols_);
    }
  }

  const PixelImage& image_;
  const ColorMatcher& matcher_;
  int32_t c0_, c1_, r0_;
  size_t cols_, rows_;
  std::unique_ptr<uint8_t[]> match_;
  std::unique_ptr<bool[]> ready_;
  std::unique_ptr<Count[]> failing_;
  std::unique_ptr<uint32_t[]> failingBefore_;  // columns with failures left of c
  bool countsReady_ = false;
  size_t words_ = 0;
  std::unique_ptr<uint64_t[]> okBits_;
  std::unique_ptr<uint64_t[]> fitBits_;
  bool started_ = false;
  int32_t winFirst_ = 0, winLast_ = -1;
};

// The walk of the anchor runs, rows outside, columns inside, in the order's
// directions: the first run whose blocks pass.
template <typename Window>
FoundPoint WalkAnchors(Window& window, const std::vector<AnchorRun>& colRuns,
                       const std::vector<AnchorRun>& rowRuns, int32_t width,
                       int32_t order) {
  if (!window.Allocate()) return FoundPoint();
  // Consecutive runs of anchor rows in the walk's order cover screen rows
  // that move by at most one at each end, so the row window slides by adding
  // and removing rows. The runs of anchor columns whose blocks lie whole on
  // the screen's columns (their covered span is `width` columns) stand next
  // to each other with consecutive first columns; they are found at once
  // from the bits of the columns without a failing pixel. The others, where
  // blocks reach past a screen edge, are tested one by one against the count
  // of such columns.
  size_t fitFrom = colRuns.size(), fitTo = 0;  // runs fitFrom..fitTo-1
  for (size_t j = 0; j < colRuns.size(); ++j) {
    if (static_cast<int64_t>(colRuns[j].last) - colRuns[j].first + 1 != width) continue;
    if (fitFrom == colRuns.size()) fitFrom = j;
    fitTo = j + 1;
  }
  const bool anyFits = fitFrom < fitTo;
  const bool leftToRight = order == 0 || order == 1;
  const bool topDown = order == 0 || order == 2;
  const size_t nr = rowRuns.size(), nc = colRuns.size();
  const auto found = [&](const AnchorRun& rows, const AnchorRun& cols) {
    FoundPoint point;
    point.found = true;
    point.x = static_cast<int32_t>(leftToRight ? cols.lo : cols.hi);
    point.y = static_cast<int32_t>(topDown ? rows.lo : rows.hi);
    return point;
  };
  for (size_t i = 0; i < nr; ++i) {
    const AnchorRun& rows = rowRuns[topDown ? i : nr - 1 - i];
    window.MoveRows(rows.first, rows.last);
    if (anyFits) window.FindFits(width);
    // Runs before the fitting ones in the walk's order, the fitting ones,
    // the runs after them.
    const size_t edgeBefore = leftToRight ? fitFrom : nc - std::max(fitTo, fitFrom);
    for (size_t j = 0; j < nc; ++j) {
      const size_t k = leftToRight ? j : nc - 1 - j;
      if (anyFits && k >= fitFrom && k < fitTo) {
        const int32_t x = window.FirstFit(colRuns[fitFrom].first,
                                          colRuns[fitTo - 1].first, leftToRight);
        if (x >= 0) return found(rows, colRuns[fitFrom + static_cast<size_t>(x - colRuns[fitFrom].first)]);
        j = edgeBefore + (fitTo - fitFrom) - 1;  // past the fitting runs
        continue;
      }
      const AnchorRun& cols = colRuns[k];
      if (window.ColumnsOk(cols.first, cols.last)) return found(rows, cols);
    }
  }
  return FoundPoint();
}

// The walk of the anchors in the image's own coordinates, the image
// standing for a screen of its size.
FoundPoint FindColorBlockInLines(const PixelImage& image, int32_t left,
                                 int32_t top, int32_t right, int32_t bottom,
                                 const ColorTarget& target, int32_t width,
                                 int32_t height, int32_t order,
                                 float threshold) {
  FoundPoint none;
  if (order < 0 || order > 3 || width < 1 || height < 1) return none;
  if (right < left || bottom < top) return none;
  // The last column and row in which a block may start.
  const int64_t anchorRight = static_cast<int64_t>(right) - width + 1;
  const int64_t anchorBottom = static_cast<int64_t>(bottom) - height + 1;
  if (anchorRight < left || anchorBottom < top) return none;
  const ColorMatcher matcher(target, threshold);
  if (matcher.PassesNothing()) return none;

  // Whether an anchor's block passes depends only on the screen lines its
  // block covers, so the anchors fall into runs that all pass or all fail.
  // The walk's first passing anchor is the first passing run (in the walk's
  // direction, rows outside, columns inside), reported at that run's first
  // anchor in the walk's direction. The order in which a block's pixels are
  // tested (corners first) changes only the cost, never the answer.
  const std::vector<AnchorRun> colRuns =
      SplitAnchors(left, anchorRight, image.width, width);
  const std::vector<AnchorRun> rowRuns =
      SplitAnchors(top, anchorBottom, image.height, height);

  const int32_t c0 = ScreenLineOf(left, image.width);
  const int32_t c1 = ScreenLineOf(right, image.width);
  const int32_t r0 = ScreenLineOf(top, image.height);
  const int32_t r1 = ScreenLineOf(bottom, image.height);
  // Failing pixels a column of the row window: 16 bits hold any window of a
  // screen of fewer than 65536 rows.
  if (r1 - r0 < 65535) {
    SolidRectWindow<uint16_t> window(image, matcher, c0, c1, r0, r1);
    return WalkAnchors(window, colRuns, rowRuns, width, order);
  }
  SolidRectWindow<uint32_t> window(image, matcher, c0, c1, r0, r1);
  return WalkAnchors(window, colRuns, rowRuns, width, order);
}

}  // namespace

FoundPoint FindColorBlockInImage(const PixelImage& image, int32_t left,
                                 int32_t top, int32_t right, int32_t bottom,
                                 const ColorTarget& target, int32_t width,
                                 int32_t height, int32_t order,
                                 float threshold) {
  // A block lies inside the rectangle, so its pixels are the rectangle's.
  const FoundPoint point = FindColorBlockInLines(
      image, IntoImage(left, image.originX), IntoImage(top, image.originY),
      IntoImage(right, image.originX), IntoImage(bottom, image.originY), target,
      width, height, order, threshold);
  return MovedOutOfImage(image, point);
}

std::string FindColorBlock(Platform& platform, int32_t nLeft, int32_t nTop,
                           int32_t nRight, int32_t nBottom,
                           const std::string& ptszColor, int32_t nWidth,
                           int32_t nHeight, int32_t nDirect, float fSimilarity) {
  const int32_t order = ScanOrderOf(nDirect);
  const PixelImage image = TakeScreenRegion(platform, nLeft, nTop, nRight, nBottom);
  if (!image.holds()) return "-1|-1";
  const ColorTarget target = ParseColorTarget(ptszColor.c_str());
  return FormatFoundPoint(FindColorBlockInImage(image, nLeft, nTop, nRight,
                                                nBottom, target, nWidth,
                                                nHeight, order, fSimilarity));
}

}  // namespace vesk
