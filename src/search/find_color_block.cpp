#include "search/find_color_block.h"

#include <memory>
#include <new>
#include <vector>

#include "capture/screen_image.h"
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
    runs.push_back({s, next - 1, ClampToScreen(s, screen),
                    ClampToScreen(s + size - 1, screen)});
    s = next;
  }
  return runs;
}

// Counts of the pixels that fail the test, summed over every rectangle from
// the span's top-left corner, for constant-time block questions.
class MismatchSums {
 public:
  bool Build(const ScreenImage& image, const ColorMatcher& matcher, int32_t c0,
             int32_t c1, int32_t r0, int32_t r1) {
    c0_ = c0;
    r0_ = r0;
    cols_ = static_cast<size_t>(c1 - c0) + 1;
    const size_t rows = static_cast<size_t>(r1 - r0) + 1;
    pitch_ = cols_ + 1;
    sums_.reset(new (std::nothrow) uint32_t[pitch_ * (rows + 1)]);
    std::unique_ptr<uint8_t[]> match(new (std::nothrow) uint8_t[cols_]);
    if (!sums_ || !match) return false;
    for (size_t i = 0; i < pitch_; ++i) sums_[i] = 0;
    for (size_t r = 0; r < rows; ++r) {
      matcher.MatchRow(RowAt(image, r0 + static_cast<int32_t>(r)),
                       image.bytesPerPixel, c0, c1, match.get());
      const uint32_t* above = sums_.get() + r * pitch_;
      uint32_t* here = sums_.get() + (r + 1) * pitch_;
      here[0] = 0;
      uint32_t rowSum = 0;
      for (size_t c = 0; c < cols_; ++c) {
        rowSum += match[c] ? 0u : 1u;
        here[c + 1] = above[c + 1] + rowSum;
      }
    }
    return true;
  }

  // True when every pixel of screen columns x0..x1 and rows y0..y1 passes.
  bool AllMatch(int32_t x0, int32_t x1, int32_t y0, int32_t y1) const {
    const size_t a = static_cast<size_t>(x0 - c0_), b = static_cast<size_t>(x1 - c0_) + 1;
    const size_t c = static_cast<size_t>(y0 - r0_), d = static_cast<size_t>(y1 - r0_) + 1;
    const uint32_t* top = sums_.get() + c * pitch_;
    const uint32_t* bottom = sums_.get() + d * pitch_;
    return bottom[b] - bottom[a] - top[b] + top[a] == 0;
  }

 private:
  std::unique_ptr<uint32_t[]> sums_;
  size_t cols_ = 0, pitch_ = 0;
  int32_t c0_ = 0, r0_ = 0;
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
  // anchor in the walk's direction.
  const std::vector<AnchorRun> colRuns =
      SplitAnchors(left, anchorRight, image.width, width);
  const std::vector<AnchorRun> rowRuns =
      SplitAnchors(top, anchorBottom, image.height, height);

  MismatchSums sums;
  if (!sums.Build(image, matcher, ClampToScreen(left, image.width),
                  ClampToScreen(right, image.width),
                  ClampToScreen(top, image.height),
                  ClampToScreen(bottom, image.height))) {
    return none;
  }

  const bool leftToRight = order == 0 || order == 1;
  const bool topDown = order == 0 || order == 2;
  const size_t nr = rowRuns.size(), nc = colRuns.size();
  for (size_t i = 0; i < nr; ++i) {
    const AnchorRun& rows = rowRuns[topDown ? i : nr - 1 - i];
    for (size_t j = 0; j < nc; ++j) {
      const AnchorRun& cols = colRuns[leftToRight ? j : nc - 1 - j];
      if (!sums.AllMatch(cols.first, cols.last, rows.first, rows.last)) continue;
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
