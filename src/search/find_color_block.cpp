#include "search/find_color_block.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "capture/screen_image.h"
#include "search/find_color_block_evidence.h"
#include "search/row_kernels.h"
#include "search/screen_scan.h"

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
// span c0..c1, r0..r1 that pass the test, a bit a column, row by row as the
// walk first needs them; for a window of screen rows, the columns of the
// span whose every pixel in the window passes.
//
// The walk asks for windows whose ends both move one way, down the screen
// when it walks its rows top-down (`topDown`) and up it otherwise.
// Counted from the first row the walk reaches, rows come in at the far end
// of the window and leave at the near end, and the window is kept as a
// queue of two stacks of bit rows: the near part holds, for each of its
// rows, the AND of that row and all after it in the near part; the far part
// holds its rows as they are, and their AND. The window's AND is the near
// part's first entry ANDed with the far part's. When the near part runs
// out, the far part becomes the near part, each row ANDed with the ones
// after it, once. So each row is tested once, and costs a few ANDs a word
// however tall the window.
class SolidRectWindow {
 public:
  SolidRectWindow(const PixelImage& image, const ColorMatcher& matcher, int32_t c0,
              int32_t c1, int32_t r0, int32_t r1, bool topDown)
      : image_(image), matcher_(matcher), c0_(c0), c1_(c1), r0_(r0), r1_(r1),
        topDown_(topDown), cols_(static_cast<size_t>(c1 - c0) + 1),
        rows_(static_cast<size_t>(r1 - r0) + 1),
        // A word more than the span's, always clear, for the shifts.
        words_(BitWordsFor(static_cast<size_t>(c1 - c0) + 1) + 1) {}

  bool Allocate() {
    rowBits_.reset(new (std::nothrow) uint64_t[words_ * rows_]);
    farAnd_.reset(new (std::nothrow) uint64_t[words_]);
    okBits_.reset(new (std::nothrow) uint64_t[words_]());
    fitBits_.reset(new (std::nothrow) uint64_t[words_]);
    return rowBits_ && farAnd_ && okBits_ && fitBits_;
  }

  // Makes the window rows `first`..`last` (screen rows).
  void MoveRows(int32_t first, int32_t last) {
    // Positions in the walk's direction: 0 for its first row.
    const int64_t from = topDown_ ? first - r0_ : r1_ - last;
    const int64_t to = topDown_ ? last - r0_ : r1_ - first;
    if (from < winFirst_ || to < winLast_ || from > winLast_) {
      // A window that does not follow the last one (the first of all): it
      // is made afresh.
      winLast_ = from - 1;
      nearEnd_ = from - 1;
      farEmpty_ = true;
    }
    while (winLast_ < to) {
      ++winLast_;
      uint64_t* bits = Slot(winLast_);
      const int32_t row = static_cast<int32_t>(topDown_ ? r0_ + winLast_ : r1_ - winLast_);
      matcher_.MatchRowBits(RowAt(image_, row), c0_, c1_, bits);
      bits[words_ - 1] = 0;
      if (farEmpty_) {
        for (size_t i = 0; i < words_; ++i) farAnd_[i] = bits[i];
      } else {
        for (size_t i = 0; i < words_; ++i) farAnd_[i] &= bits[i];
      }
      farEmpty_ = false;
    }
    winFirst_ = from;
    if (winFirst_ > nearEnd_) {
      // The near part is used up: the far part takes its place.
      for (int64_t p = winLast_ - 1; p >= winFirst_; --p) {
        uint64_t* bits = Slot(p);
        const uint64_t* after = Slot(p + 1);
        for (size_t i = 0; i < words_; ++i) bits[i] &= after[i];
      }
      nearEnd_ = winLast_;
      farEmpty_ = true;
    }
    const uint64_t* nearAnd = Slot(winFirst_);
    uint64_t changed = 0;
    for (size_t i = 0; i < words_; ++i) {
      const uint64_t ok = farEmpty_ ? nearAnd[i] : nearAnd[i] & farAnd_[i];
      changed |= ok ^ okBits_[i];
      okBits_[i] = ok;
    }
    if (changed != 0) {
      edgesReady_ = false;
      fitsFor_ = 0;
      firstFitFor_ = 0;
    }
  }

  // Whether screen columns first..last have no failing pixel in the window.
  // The walk asks this only of blocks that reach past a screen edge, whose
  // columns begin at the span's first column or end at its last; others are
  // looked at bit by bit.
  bool ColumnsOk(int32_t first, int32_t last) {
    if (!edgesReady_) {
      firstFailing_ = static_cast<int64_t>(cols_);
      lastFailing_ = -1;
      for (size_t w = 0; w + 1 < words_; ++w) {
        const uint64_t failing = ~okBits_[w] & SpanMask(w);
        if (failing == 0) continue;
        if (firstFailing_ == static_cast<int64_t>(cols_))
          firstFailing_ = static_cast<int64_t>(w * 64 + LowestBit(failing));
        lastFailing_ = static_cast<int64_t>(w * 64 + HighestBit(failing));
      }
      edgesReady_ = true;
    }
    const int64_t a = first - c0_, b = last - c0_;
    if (a == 0) return firstFailing_ > b;
    if (b == static_cast<int64_t>(cols_) - 1) return lastFailing_ < a;
    for (int64_t c = a; c <= b; ++c)
      if ((okBits_[static_cast<size_t>(c / 64)] >> (c % 64) & 1) == 0) return false;
    return true;
  }

  // Marks the screen columns x at which `width` columns x .. x + width - 1,
  // all in the span, have no failing pixel in the window: the column bits
  // ANDed with themselves shifted, the run length doubling each step.
  // The same window bits as at the last call give the same marks.
  void FindFits(int32_t width) {
    if (fitsFor_ == width) return;
    fitsFor_ = width;
    for (size_t i = 0; i < words_; ++i) fitBits_[i] = okBits_[i];
    for (int64_t have = 1; have < width;) {
      const int64_t step = std::min<int64_t>(have, width - have);
      const size_t q = static_cast<size_t>(step / 64);
      const unsigned r = static_cast<unsigned>(step % 64);
      uint64_t any = 0;
      if (q == 0) {
        // The last word is always clear.
        for (size_t i = 0; i + 1 < words_; ++i) {
          fitBits_[i] &= (fitBits_[i] >> r) | (fitBits_[i + 1] << (64 - r));
          any |= fitBits_[i];
        }
      } else {
        for (size_t i = 0; i < words_; ++i) {
          const uint64_t lo = i + q < words_ ? fitBits_[i + q] : 0;
          const uint64_t hi = i + q + 1 < words_ ? fitBits_[i + q + 1] : 0;
          fitBits_[i] &= r == 0 ? lo : (lo >> r) | (hi << (64 - r));
          any |= fitBits_[i];
        }
      }
      if (any == 0) break;  // no column is marked, nor will one be
      have += step;
    }
  }

  // The lowest (or highest) screen column from `from` to `to` marked by
  // FindFits; -1 when none is. The marks of the last call, unchanged, give
  // its answer again.
  int32_t FirstFit(int32_t from, int32_t to, bool lowest) {
    if (fitsFor_ != 0 && firstFitFor_ == fitsFor_ && firstFitFrom_ == from &&
        firstFitTo_ == to && firstFitLowest_ == lowest)
      return firstFit_;
    firstFitFor_ = fitsFor_;
    firstFitFrom_ = from;
    firstFitTo_ = to;
    firstFitLowest_ = lowest;
    firstFit_ = ScanFits(from, to, lowest);
    return firstFit_;
  }

 private:
  int32_t ScanFits(int32_t from, int32_t to, bool lowest) const {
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

  // The bits of the row at position p of the walk.
  uint64_t* Slot(int64_t p) { return rowBits_.get() + static_cast<size_t>(p) * words_; }
  // The span's columns among the bits of word w.
  uint64_t SpanMask(size_t w) const {
    const size_t end = cols_ - w * 64;
    return end >= 64 ? ~uint64_t{0} : (uint64_t{1} << end) - 1;
  }

  const PixelImage& image_;
  const ColorMatcher& matcher_;
  int32_t c0_, c1_, r0_, r1_;
  bool topDown_;
  size_t cols_, rows_, words_;
  std::unique_ptr<uint64_t[]> rowBits_;  // by position: near part, then far part
  std::unique_ptr<uint64_t[]> farAnd_;
  std::unique_ptr<uint64_t[]> okBits_;   // the window's AND
  std::unique_ptr<uint64_t[]> fitBits_;
  int64_t winFirst_ = 0, winLast_ = -1;  // positions of the window's rows
  int64_t nearEnd_ = -1;                 // the near part: winFirst_ .. nearEnd_
  bool farEmpty_ = true;                 // the far part: nearEnd_ + 1 .. winLast_
  bool edgesReady_ = false;
  int32_t fitsFor_ = 0;  // the width FindFits last marked okBits_ for; 0: none
  int32_t firstFitFor_ = 0;  // FirstFit's last question and answer, for the
  int32_t firstFitFrom_ = 0, firstFitTo_ = 0;  // marks of that width
  bool firstFitLowest_ = false;
  int32_t firstFit_ = -1;
  int64_t firstFailing_ = 0, lastFailing_ = -1;  // columns of the span, in okBits_
};

// The walk of the anchor runs, rows outside, columns inside, in the order's
// directions: the first run whose blocks pass.
FoundPoint WalkAnchors(SolidRectWindow& window, const std::vector<AnchorRun>& colRuns,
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
  SolidRectWindow window(image, matcher, c0, c1, r0, r1, order == 0 || order == 2);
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

FindColorBlockOutcome RunFindColorBlock(Platform& platform, const FindColorBlockCall& call,
                                        const Ask& ask) {
  FindColorBlockOutcome outcome;
  const PixelImage image = TakeScreenRegion(platform, call.left, call.top, call.right, call.bottom);
  if (image.holds()) {
    const ColorTarget target = ParseColorTarget(call.color.c_str());
    outcome.found = FindColorBlockInImage(image, call.left, call.top, call.right, call.bottom,
                                          target, call.width, call.height,
                                          ScanOrderOf(call.direct), call.similarity);
  }
  outcome.answer = FormatFoundPoint(outcome.found);
  if (ask.explain) {
    outcome.evidence = image.holds() ? ExplainFindColorBlock(image, call) : FindColorBlockEvidence();
  }
  return outcome;
}

}  // namespace vesk
