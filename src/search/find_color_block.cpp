#include "search/find_color_block.h"

#include <memory>
#include <new>
#include <vector>

#include "capture/screen_image.h"
#include "search/screen_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define VESK_SEARCH_BLOCK_SSE2 1
#endif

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
    runs.push_back({s, next - 1, ClampToScreen(s, screen),
                    ClampToScreen(s + size - 1, screen)});
    s = next;
  }
  return runs;
}

// The pixels of the screen span c0..c1, r0..r1 that pass the test, row by
// row as the walk first needs them, and for a window of screen rows the
// number of failing pixels in each column of the span.
class BlockWindow {
 public:
  BlockWindow(const ScreenImage& image, const ColorMatcher& matcher, int32_t c0,
              int32_t c1, int32_t r0, int32_t r1)
      : image_(image), matcher_(matcher), c0_(c0), c1_(c1), r0_(r0),
        cols_(static_cast<size_t>(c1 - c0) + 1),
        rows_(static_cast<size_t>(r1 - r0) + 1) {}

  bool Allocate() {
    match_.reset(new (std::nothrow) uint8_t[cols_ * rows_]);
    ready_.reset(new (std::nothrow) bool[rows_]());
    failing_.reset(new (std::nothrow) uint32_t[cols_]());
    failingBefore_.reset(new (std::nothrow) uint32_t[cols_ + 1]);
    return match_ && ready_ && failing_ && failingBefore_;
  }

  // Makes the window rows `first`..`last` (screen rows), from the window
  // that the previous call left (none at first).
  void MoveRows(int32_t first, int32_t last) {
    if (!started_) {
      started_ = true;
      winFirst_ = first;
      winLast_ = first - 1;
    }
    while (winLast_ < last) Add(++winLast_, 1);
    while (winFirst_ > first) Add(--winFirst_, 1);
    while (winFirst_ < first) Add(winFirst_++, -1);
    while (winLast_ > last) Add(winLast_--, -1);
    uint32_t before = 0;
    for (size_t c = 0; c < cols_; ++c) {
      failingBefore_[c] = before;
      before += failing_[c] != 0 ? 1u : 0u;
    }
    failingBefore_[cols_] = before;
  }

  // Whether screen columns first..last have no failing pixel in the window.
  bool ColumnsOk(int32_t first, int32_t last) const {
    return failingBefore_[static_cast<size_t>(last - c0_) + 1] ==
           failingBefore_[static_cast<size_t>(first - c0_)];
  }

 private:
  void Add(int32_t row, int sign) {
    const size_t r = static_cast<size_t>(row - r0_);
    uint8_t* m = match_.get() + r * cols_;
    if (!ready_[r]) {
      matcher_.MatchRow(RowAt(image_, row), image_.bytesPerPixel, c0_, c1_, m);
      ready_[r] = true;
    }
    // failing[c] += (or -=) 1 - match[c]
    uint32_t* f = failing_.get();
    size_t c = 0;
#if VESK_SEARCH_BLOCK_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi8(1);
    for (; c + 16 <= cols_; c += 16) {
      const __m128i fail = _mm_sub_epi8(
          ones, _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + c)));
      const __m128i lo = _mm_unpacklo_epi8(fail, zero);
      const __m128i hi = _mm_unpackhi_epi8(fail, zero);
      const __m128i parts[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero),
                                _mm_unpacklo_epi16(hi, zero), _mm_unpackhi_epi16(hi, zero)};
      for (int k = 0; k < 4; ++k) {
        __m128i* at = reinterpret_cast<__m128i*>(f + c + 4 * k);
        const __m128i v = _mm_loadu_si128(at);
        _mm_storeu_si128(at, sign > 0 ? _mm_add_epi32(v, parts[k]) : _mm_sub_epi32(v, parts[k]));
      }
    }
#endif
    if (sign > 0) {
      for (; c < cols_; ++c) f[c] += 1u - m[c];
    } else {
      for (; c < cols_; ++c) f[c] -= 1u - m[c];
    }
  }

  const ScreenImage& image_;
  const ColorMatcher& matcher_;
  int32_t c0_, c1_, r0_;
  size_t cols_, rows_;
  std::unique_ptr<uint8_t[]> match_;
  std::unique_ptr<bool[]> ready_;
  std::unique_ptr<uint32_t[]> failing_;
  std::unique_ptr<uint32_t[]> failingBefore_;  // columns with failures left of c
  bool started_ = false;
  int32_t winFirst_ = 0, winLast_ = -1;
};

}  // namespace

FoundPoint FindColorBlockInImage(const ScreenImage& image, int32_t left,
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

  BlockWindow window(image, matcher, ClampToScreen(left, image.width),
                     ClampToScreen(right, image.width),
                     ClampToScreen(top, image.height),
                     ClampToScreen(bottom, image.height));
  if (!window.Allocate()) return none;

  // Consecutive runs of anchor rows in the walk's order cover screen rows
  // that move by at most one at each end, so the row window slides by adding
  // and removing rows; for each, the runs of anchor columns are tested
  // against the count of columns with a failing pixel in the window.
  const bool leftToRight = order == 0 || order == 1;
  const bool topDown = order == 0 || order == 2;
  const size_t nr = rowRuns.size(), nc = colRuns.size();
  for (size_t i = 0; i < nr; ++i) {
    const AnchorRun& rows = rowRuns[topDown ? i : nr - 1 - i];
    window.MoveRows(rows.first, rows.last);
    for (size_t j = 0; j < nc; ++j) {
      const AnchorRun& cols = colRuns[leftToRight ? j : nc - 1 - j];
      if (!window.ColumnsOk(cols.first, cols.last)) continue;
      FoundPoint point;
      point.found = true;
      point.x = static_cast<int32_t>(leftToRight ? cols.lo : cols.hi);
      point.y = static_cast<int32_t>(topDown ? rows.lo : rows.hi);
      return point;
    }
  }
  return none;
}

std::string FindColorBlock(Platform& platform, int32_t nLeft, int32_t nTop,
                           int32_t nRight, int32_t nBottom,
                           const char* ptszColor, int32_t nWidth,
                           int32_t nHeight, int32_t nDirect, float fSimilarity) {
  const int32_t order = ScanOrderOf(nDirect);
  ScreenImage image;
  if (!TakeScreenImage(platform, image, kSrcCopyCaptureBlt)) return "-1|-1";
  const ColorTarget target = ParseColorTarget(ptszColor);
  return FormatFoundPoint(FindColorBlockInImage(image, nLeft, nTop, nRight,
                                                nBottom, target, nWidth,
                                                nHeight, order, fSimilarity));
}

}  // namespace vesk
