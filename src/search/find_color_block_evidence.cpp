#include "search/find_color_block_evidence.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "capture/screen_image.h"
#include "color/thresholds.h"
#include "search/closest_kernels.h"

namespace vesk {
namespace {

// Row y and column x of the screen in the image's own lines (both held).
const uint32_t* ScreenRow(const PixelImage& image, int64_t y) { return image.Row(y - image.originY); }
int32_t ImageColumn(const PixelImage& image, int64_t x) {
  return static_cast<int32_t>(x - image.originX);
}

// out[i] = min(in[i], ..., in[i + window - 1]) for i in 0 .. n - window: the
// minima of the window's two halves within blocks of `window` elements (from
// each block's start, and from its end), three comparisons an element
// whatever the window.
void SlidingMin(const double* in, size_t n, size_t window, double* out,
                std::vector<double>& ahead, std::vector<double>& behind) {
  ahead.resize(n);
  behind.resize(n);
  for (size_t i = 0, phase = 0; i < n; ++i, phase = phase + 1 == window ? 0 : phase + 1) {
    ahead[i] = phase == 0 ? in[i] : std::min(ahead[i - 1], in[i]);
  }
  behind[n - 1] = in[n - 1];
  for (size_t i = n - 1, next = (n - 1) % window; i-- > 0;
       next = next == 0 ? window - 1 : next - 1) {  // next = (i + 1) % window
    behind[i] = next == 0 ? in[i] : std::min(behind[i + 1], in[i]);
  }
  for (size_t i = 0; i + window <= n; ++i) out[i] = std::min(behind[i], ahead[i + window - 1]);
}

// The least similarity to the target of the bw x bh block at (x, y).
double LeastInBlock(const PixelImage& image, const ColorTarget& target, int32_t x, int32_t y,
                    int32_t bw, int32_t bh) {
  double least = 2.0;
  for (int32_t dy = 0; dy < bh; ++dy) {
    for (int32_t dx = 0; dx < bw; ++dx) {
      least = std::min(least, ColorSimilarity(target.bytes, PixelAt(image, x + dx, y + dy)));
    }
  }
  return least;
}

// Records the rectangle of `height` rows ending at row r, columns
// start .. past - 1, when it is larger than the largest so far.
inline void Consider(SolidBlock& best, int64_t& bestArea, int32_t height, size_t start,
                     size_t past, int64_t x0, int64_t y0, size_t r) {
  const int64_t area = static_cast<int64_t>(height) * static_cast<int64_t>(past - start);
  if (area > bestArea) {
    bestArea = area;
    best.x = static_cast<int32_t>(x0 + start);
    best.y = static_cast<int32_t>(y0 + r + 1 - height);
    best.w = static_cast<int32_t>(past - start);
    best.h = height;
  }
}

// The match bytes of row r of the screen part.
void MatchScreenRow(const PixelImage& image, const ColorMatcher& matcher, int64_t x0, int64_t y,
                    size_t cw, uint8_t* out) {
  const int32_t c0 = ImageColumn(image, x0);
  matcher.MatchRow(ScreenRow(image, y), c0, c0 + static_cast<int32_t>(cw) - 1, out);
}

// LargestSolidBlock with heights of type H: 16 bits (eight columns a step)
// whenever the rows fit, else 32 bits (four). A run's column after its
// first pops only the column before it, a rectangle narrower than the one
// the run's last column pops later with the same left edge: it is never the
// largest, and the largest of the run's comes after it, so leaving those
// out keeps the rectangle that is kept.
template <typename H>
SolidBlock LargestSolidBlockOf(const PixelImage& image, const ColorMatcher& matcher, int64_t x0,
                               int64_t y0, size_t cw, size_t ch) {
  SolidBlock best;
  std::vector<uint8_t> match(cw);
  std::vector<H> height(cw + 1, 0);
  struct Bar {
    int32_t height;
    size_t last;  // the run's last column
  };
  std::vector<Bar> stack;
  std::vector<size_t> starts;
  int64_t bestArea = 0;
  for (size_t r = 0; r < ch; ++r) {
    MatchScreenRow(image, matcher, x0, y0 + static_cast<int64_t>(r), cw, match.data());
    // The new heights, and the columns where a run of equal heights starts.
    starts.clear();
    NextHeights(height.data(), match.data(), cw, starts);
    starts.push_back(cw);
    stack.clear();
    for (size_t k = 0; k < starts.size(); ++k) {
      const size_t c = starts[k];
      const int32_t h = c < cw ? static_cast<int32_t>(height[c]) : 0;
      const size_t last = c < cw ? starts[k + 1] - 1 : c;
      while (!stack.empty() && stack.back().height >= h) {
        const int32_t top = stack.back().height;
        stack.pop_back();
        Consider(best, bestArea, top, stack.empty() ? 0 : stack.back().last + 1, c, x0, y0, r);
      }
      if (c < cw) stack.push_back(Bar{h, last});
    }
  }
  return best;
}

}  // namespace

// Row by row, the height of the run of matches ending at each column, and
// the largest rectangle under those heights: each column pushed on a stack
// of rising heights, and every rectangle it ends popped and measured.
SolidBlock LargestSolidBlockPlain(const PixelImage& image, const ColorMatcher& matcher,
                                  int64_t x0, int64_t y0, size_t cw, size_t ch) {
  SolidBlock best;
  std::vector<uint8_t> match(cw);
  std::vector<int32_t> height(cw + 1, 0);
  std::vector<size_t> stack;
  int64_t bestArea = 0;
  for (size_t r = 0; r < ch; ++r) {
    MatchScreenRow(image, matcher, x0, y0 + static_cast<int64_t>(r), cw, match.data());
    for (size_t c = 0; c < cw; ++c) height[c] = match[c] ? height[c] + 1 : 0;
    stack.clear();
    for (size_t c = 0; c <= cw; ++c) {
      const int32_t h = c < cw ? height[c] : 0;
      while (!stack.empty() && height[stack.back()] >= h) {
        const int32_t top = height[stack.back()];
        stack.pop_back();
        Consider(best, bestArea, top, stack.empty() ? 0 : stack.back() + 1, c, x0, y0, r);
      }
      if (c < cw) stack.push_back(c);
    }
  }
  return best;
}

SolidBlock LargestSolidBlock(const PixelImage& image, const ColorMatcher& matcher, int64_t x0,
                             int64_t y0, size_t cw, size_t ch) {
  return ch <= 32767 ? LargestSolidBlockOf<uint16_t>(image, matcher, x0, y0, cw, ch)
                     : LargestSolidBlockOf<int32_t>(image, matcher, x0, y0, cw, ch);
}

// The best over all anchors of the least similarity in the anchor's block,
// on the screen part (x0, y0, cw x ch) of the rectangle: each row's runs of
// bw pixels, then the columns' runs of bh rows.
double BestBlockByFilter(const PixelImage& image, const ColorTarget& target, int32_t bw,
                         int32_t bh, int64_t x0, int64_t y0, size_t cw, size_t ch) {
  // Across each row: the least similarity of every run of bw pixels.
  const size_t aw = cw - bw + 1;
  std::vector<double> across(aw * ch), row(cw), ahead, behind;
  for (size_t r = 0; r < ch; ++r) {
    const uint8_t* previous = nullptr;
    for (size_t c = 0; c < cw; ++c) {
      const uint8_t* px =
          PixelAt(image, static_cast<int32_t>(x0 + c), static_cast<int32_t>(y0 + r));
      // A run of one color repeats its first pixel's similarity.
      row[c] = previous && px[0] == previous[0] && px[1] == previous[1] && px[2] == previous[2]
                   ? row[c - 1]
                   : ColorSimilarity(target.bytes, px);
      previous = px;
    }
    SlidingMin(row.data(), cw, bw, &across[r * aw], ahead, behind);
  }
  // Down the columns the same way, a whole row at a time (in memory order):
  // `down` from each block of bh rows' first row, `up` from its last; the
  // least similarity of the block anchored at row r is the smaller of up
  // at r and down at r + bh - 1.
  std::vector<double> down(aw * ch), up(aw);
  for (size_t r = 0, phase = 0; r < ch; ++r, phase = phase + 1 == static_cast<size_t>(bh) ? 0 : phase + 1) {
    double* d = &down[r * aw];
    const double* v = &across[r * aw];
    if (phase == 0) {
      std::copy(v, v + aw, d);
    } else {
      const double* above = d - aw;
      for (size_t c = 0; c < aw; ++c) d[c] = std::min(above[c], v[c]);
    }
  }
  double best = -2.0;
  for (size_t r = ch; r-- > 0;) {
    const double* v = &across[r * aw];
    if ((r + 1) % bh == 0 || r + 1 == ch) {
      std::copy(v, v + aw, up.begin());
    } else {
      for (size_t c = 0; c < aw; ++c) up[c] = std::min(up[c], v[c]);
    }
    if (r + bh <= ch) {
      const double* d = &down[(r + bh - 1) * aw];
      for (size_t c = 0; c < aw; ++c) best = std::max(best, std::min(up[c], d[c]));
    }
  }
  return best;
}

// The same figure found with the search itself: the similarities that the
// pixels of the screen part have, and the largest at which FindColorBlock's
// own walk finds a block (it finds one at every lower threshold too). False
// when the pixels have too many different similarities for a short search.
bool BestBlockBySearch(const PixelImage& image, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, const ColorTarget& target, int32_t bw, int32_t bh,
                       int32_t order, int64_t x0, int64_t y0, size_t cw, size_t ch,
                       double& best, FoundPoint* at) {
  constexpr size_t kMostSums = 4096;
  std::vector<uint32_t> sums;  // S1 << 18 | S2 of every run's first pixel
  const uint8_t* t = target.bytes;
  // The sums added lately, by a hash of the sum: a run of a color seen
  // just before adds nothing new (the set of sums is the same either way).
  uint32_t recent[256] = {};  // sum + 1; 0 for none
  const auto add = [&](const uint32_t* pixel) {
    const uint8_t* px = reinterpret_cast<const uint8_t*>(pixel);
    const int32_t d0 = std::abs(px[0] - t[0]), d1 = std::abs(px[1] - t[1]),
                  d2 = std::abs(px[2] - t[2]);
    const uint32_t key = static_cast<uint32_t>(d0 + d1 + d2) << 18 |
                         static_cast<uint32_t>(d0 * d0 + d1 * d1 + d2 * d2);
    uint32_t& slot = recent[(key * 2654435761u) >> 24];
    if (slot == key + 1) return;
    slot = key + 1;
    sums.push_back(key);
  };
  for (size_t r = 0; r < ch; ++r) {
    const uint32_t* row = ScreenRow(image, y0 + static_cast<int64_t>(r)) + ImageColumn(image, x0);
    add(row);
    size_t c = 1;
    // Sixteen pixels at a time, only those of another color than the one before.
    for (; c + 16 <= cw; c += 16) {
      for (unsigned bits = ColorChangeBits16(row + c); bits != 0; bits &= bits - 1) {
        add(row + c + static_cast<size_t>(__builtin_ctz(bits)));
      }
    }
    for (; c < cw; ++c) {
      if (((row[c] ^ row[c - 1]) & 0x00FFFFFFu) != 0) add(row + c);
    }
    if (sums.size() > 16 * kMostSums) {
      std::sort(sums.begin(), sums.end());
      sums.erase(std::unique(sums.begin(), sums.end()), sums.end());
      if (sums.size() > kMostSums) return false;
    }
  }
  std::sort(sums.begin(), sums.end());
  sums.erase(std::unique(sums.begin(), sums.end()), sums.end());
  if (sums.size() > kMostSums) return false;
  std::vector<double> sims;
  for (uint32_t key : sums) {
    sims.push_back(SimilarityOfSums(static_cast<int32_t>(key >> 18),
                                    static_cast<int32_t>(key & 0x3FFFFu)));
  }
  std::sort(sims.begin(), sims.end(), std::greater<double>());
  sims.erase(std::unique(sims.begin(), sims.end()), sims.end());
  // found(i): a block passes at the threshold of sims[i]; false for small i,
  // true from some i on (the least similarity of the best block). The walk
  // of the last index found is kept: the explanation asks it again.
  FoundPoint walked;
  size_t walkedAt = SIZE_MAX;
  auto found = [&](size_t i) {
    const FoundPoint p = FindColorBlockInImage(image, left, top, right, bottom, target, bw,
                                               bh, order, LargestThresholdFor(sims[i]));
    if (p.found) walked = p, walkedAt = i;
    return p.found;
  };
  if (sims.empty()) return false;
  // found(hi) is taken for granted until a walk shows it; when none does,
  // the last index is walked at the end: when it finds nothing, no index
  // does, and every walk before found nothing too.
  size_t lo = 0, hi = sims.size() - 1;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (!found(mid)) {
      lo = mid + 1;
      continue;
    }
    hi = mid;
    // The block found passes at the threshold of its own least similarity
    // too, which may be a smaller index still.
    const double least = LeastInBlock(image, target, walked.x, walked.y, bw, bh);
    const size_t index = static_cast<size_t>(
        std::lower_bound(sims.begin(), sims.end(), least, std::greater<double>()) - sims.begin());
    if (index < hi && sims[index] == least) hi = std::max(index, lo);
  }
  if (walkedAt == SIZE_MAX && !found(hi)) return false;
  if (at != nullptr && walkedAt == hi) *at = walked;
  best = sims[hi];
  return true;
}

FindColorBlockEvidence ExplainFindColorBlock(const PixelImage& image,
                                             const FindColorBlockCall& call) {
  FindColorBlockEvidence e;
  e.captured = true;
  const int32_t left = call.left, top = call.top, right = call.right, bottom = call.bottom;
  const int32_t bw = call.width, bh = call.height;
  e.empty = EmptyWalkOf(left, top, right, bottom, call.direct);
  if (e.empty == EmptyWalk::kNone && (bw < 1 || bh < 1)) e.empty = EmptyWalk::kBlockBelowOne;
  if (e.empty == EmptyWalk::kNone &&
      (static_cast<int64_t>(right) - left + 1 < bw || static_cast<int64_t>(bottom) - top + 1 < bh)) {
    e.empty = EmptyWalk::kBlockLargerThanRect;
  }
  if (e.empty != EmptyWalk::kNone) return e;
  const ColorTarget target = ParseColorTarget(call.color.c_str());
  // The screen part of the rectangle, which the image holds.
  const int64_t x0 = std::max<int64_t>(left, 0);
  const int64_t x1 = std::min<int64_t>(right, static_cast<int64_t>(image.originX) + image.width - 1);
  const int64_t y0 = std::max<int64_t>(top, 0);
  const int64_t y1 = std::min<int64_t>(bottom, static_cast<int64_t>(image.originY) + image.height - 1);
  if (x0 > x1 || y0 > y1) {
    e.empty = EmptyWalk::kNoScreenPixel;
    return e;
  }
  const size_t cw = static_cast<size_t>(x1 - x0 + 1), ch = static_cast<size_t>(y1 - y0 + 1);
  try {
    e.largest = LargestSolidBlock(image, ColorMatcher(target, call.similarity), x0, y0, cw, ch);
    // The similarity at which a block of the asked size passes: for every
    // anchor the least similar pixel of its block, and the best of those.
    if (static_cast<size_t>(bw) > cw || static_cast<size_t>(bh) > ch) return e;
    const int32_t order = ScanOrderOf(call.direct);
    double best = -2.0;
    FoundPoint searched;  // the search's own walk at the best threshold, when it made one
    if (!BestBlockBySearch(image, left, top, right, bottom, target, bw, bh, order, x0, y0, cw,
                           ch, best, &searched)) {
      best = BestBlockByFilter(image, target, bw, bh, x0, y0, cw, ch);
    }
    e.at = searched.found ? searched
                          : FindColorBlockInImage(image, left, top, right, bottom, target, bw,
                                                  bh, order, LargestThresholdFor(best));
    if (!e.at.found) return e;
    e.reachable = true;
    e.threshold = LargestThresholdFor(LeastInBlock(image, target, e.at.x, e.at.y, bw, bh));
  } catch (const std::bad_alloc&) {
    e.reachable = false;
  }
  return e;
}

}  // namespace vesk
