#include "pattern_builder.h"

#include <algorithm>
#include <new>

#include "capture/display_snapshot.h"
#include "color/color_text.h"
#include "explain.h"
#include "jpeg_like.h"
#include "snapshot/bit_rows.h"
#include "snapshot/feature_string.h"
#include "snapshot/group_test.h"
#include "snapshot/multi_color.h"
#include "snapshot/pixel_kernels.h"
#include "number_text.h"
#include "workbench.h"

namespace vesk::workbench {
namespace {

// The color value of a group asking for the color of a pixel word.
int32_t ColorValueOf(uint32_t word) {
  return static_cast<int32_t>(((word & 0xFFu) << 16) | (word & 0xFF00u) | ((word >> 16) & 0xFFu));
}

struct Offset {
  int32_t dx = 0, dy = 0;
  int32_t value = 0;     // the group's color value
  int32_t depth = 0;     // how deep inside a patch of its color its point lies (PatchDepth)
  int32_t margin = 0;    // the tolerance its test leaves on the blurred copy; below 0 it fails there
  int32_t distinct = 0;  // its distance from the first color
  // 0: deep in a patch that keeps its color on the blurred copy; 1: keeps
  // its color there; 2: does not.
  int tier() const { return margin < 0 ? 2 : depth < 2 ? 1 : 0; }
};
constexpr int kTiers = 3;
// Rows of bits, one a candidate, that the choice keeps besides the offsets'.
constexpr uint64_t kWorkRows = 8;

// True when the offset is preferred over `other` at equal counts: first the
// lower tier (a point deep in a flat patch survives a one-pixel shift, a
// blur, a JPEG copy; an edge or corner pixel does not), then the deeper
// point, the color that stands out most from the first point's, the larger
// margin, the nearer point.
bool Better(const Offset& a, const Offset& b) {
  if (a.tier() != b.tier()) return a.tier() < b.tier();
  if (a.depth != b.depth) return a.depth > b.depth;
  if (a.distinct != b.distinct) return a.distinct > b.distinct;
  if (a.margin != b.margin) return a.margin > b.margin;
  return std::abs(a.dx) + std::abs(a.dy) < std::abs(b.dx) + std::abs(b.dy);
}

size_t Popcount(uint64_t v) { return static_cast<size_t>(BitCount(v)); }

constexpr uint64_t kMaxBitsetBytes = uint64_t{256} << 20;
constexpr size_t kOthersShown = 8;

// Colors of the offsets' points up to which RuleOutBits keeps a row of bits
// of the whole rectangle for each.
constexpr size_t kMostColorRows = 16;

// a[i] bit j becomes a[j] bit i, for the 64 x 64 bits of a.
void Transpose64(uint64_t* a) {
  uint64_t m = 0x00000000FFFFFFFFull;
  for (int j = 32; j != 0; j >>= 1, m ^= m << j) {
    for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      const uint64_t t = ((a[k] >> j) ^ a[k | j]) & m;
      a[k] ^= t << j;
      a[k | j] ^= t;
    }
  }
}

// Where the window of `reach` around candidate p passes the test of each
// offset of the window around p0 (the pixels that far from either within
// the tolerance of each other, the candidate's inside): rows of bits of
// `lineWords` words, dy from -reach, dx from -reach at bit 0.
void CompareWindow(const uint32_t* px, int32_t n, int32_t w, int64_t p0, int64_t p,
                   int32_t reach, int32_t tolerance, size_t lineWords, uint64_t* into) {
  const int64_t x0 = p0 % w, y0 = p0 / w, x = p % w, y = p / w;
  for (int32_t dy = -reach; dy <= reach; ++dy) {
    uint64_t* line = into + static_cast<size_t>(dy + reach) * lineWords;
    const int64_t row = y + dy, row0 = y0 + dy;
    const int64_t rows = (static_cast<int64_t>(n) + w - 1) / w;
    if (row < 0 || row >= rows || row0 < 0 || row0 >= rows) continue;
    // The columns inside for both windows, as dx from lo to hi.
    const int64_t length = std::min<int64_t>(w, n - row * w), length0 = std::min<int64_t>(w, n - row0 * w);
    const int64_t lo = std::max<int64_t>({-reach, -x, -x0});
    const int64_t hi = std::min<int64_t>({reach, length - 1 - x, length0 - 1 - x0});
    const uint32_t* a = px + row * w + x;
    const uint32_t* b = px + row0 * w + x0;
    int64_t dx = lo;
#if defined(VESK_SSE2)
    for (; dx + 16 <= hi + 1; dx += 16) {
      const uint64_t bits = NearPairBits16(a + dx, b + dx, tolerance);
      const size_t at = static_cast<size_t>(dx + reach);
      line[at / 64] |= bits << (at % 64);
      if (at % 64 > 48) line[at / 64 + 1] |= bits >> (64 - at % 64);
    }
#endif
    for (; dx <= hi; ++dx) {
      if (ColorDistance(a[dx], b[dx]) <= tolerance) {
        const size_t at = static_cast<size_t>(dx + reach);
        line[at / 64] |= uint64_t{1} << (at % 64);
      }
    }
  }
}

// The 64 bits of a padded row of bits from column `column` on.
inline uint64_t BitsFrom(const uint64_t* row, int64_t column) {
  const int64_t word = column >= 0 ? column / 64 : -((-column + 63) / 64);
  const unsigned shift = static_cast<unsigned>(column - 64 * word);
  return shift == 0 ? row[word] : (row[word] >> shift) | (row[word + 1] << (64 - shift));
}

}  // namespace

namespace {

// A pixel's three channels 16 bits apart, so that sums of 16 of them add as one.
uint64_t SpreadChannels(uint32_t p) {
  return uint64_t{p & 0xFFu} | (uint64_t{(p >> 8) & 0xFFu} << 16) | (uint64_t{(p >> 16) & 0xFFu} << 32);
}

// Sums of weight 16 made a pixel word again, rounded.
uint32_t PixelOfSums(uint64_t sums) {
  constexpr uint64_t kHalf = uint64_t{8} | (uint64_t{8} << 16) | (uint64_t{8} << 32);
  const uint64_t v = (sums + kHalf) >> 4;
  return static_cast<uint32_t>((v & 0xFFu) | ((v >> 8) & 0xFF00u) | ((v >> 16) & 0xFF0000u));
}

}  // namespace

uint32_t BlurredPixel(const uint32_t* px, int32_t w, int32_t h, int32_t x, int32_t y) {
  uint64_t sums = 0;
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
      const int32_t cx = std::clamp(x + dx, 0, w - 1), cy = std::clamp(y + dy, 0, h - 1);
      const uint64_t weight = static_cast<uint64_t>((dx == 0 ? 2 : 1) * (dy == 0 ? 2 : 1));
      sums += weight * SpreadChannels(px[static_cast<size_t>(cy) * w + cx]);
    }
  }
  return PixelOfSums(sums);
}

std::vector<uint32_t> BlurredCopy(const uint32_t* px, int32_t w, int32_t h) {
  const size_t width = static_cast<size_t>(w);
  // Rows summed across, three at a time (row y in slot y % 3).
  std::vector<uint64_t> across(3 * width);
  auto sumAcross = [&](int32_t y) {
    const uint32_t* row = px + static_cast<size_t>(y) * width;
    uint64_t* into = &across[static_cast<size_t>(y % 3) * width];
    for (int32_t x = 0; x < w; ++x) {
      into[x] = SpreadChannels(row[x > 0 ? x - 1 : 0]) + 2 * SpreadChannels(row[x]) +
                SpreadChannels(row[x + 1 < w ? x + 1 : x]);
    }
  };
  std::vector<uint32_t> out(width * static_cast<size_t>(h));
  sumAcross(0);
  if (h > 1) sumAcross(1);
  for (int32_t y = 0; y < h; ++y) {
    if (y + 1 < h && y >= 1) sumAcross(y + 1);
    const uint64_t* up = &across[static_cast<size_t>((y > 0 ? y - 1 : 0) % 3) * width];
    const uint64_t* mid = &across[static_cast<size_t>(y % 3) * width];
    const uint64_t* down = &across[static_cast<size_t>((y + 1 < h ? y + 1 : y) % 3) * width];
    uint32_t* into = &out[static_cast<size_t>(y) * width];
    for (int32_t x = 0; x < w; ++x) into[x] = PixelOfSums(up[x] + 2 * mid[x] + down[x]);
  }
  return out;
}

std::vector<uint64_t> RuleOutBitsPlain(const uint32_t* px, int32_t n, int32_t w, int64_t p0,
                                       const std::vector<int64_t>& candidates,
                                       const std::vector<std::pair<int32_t, int32_t>>& offsets,
                                       int32_t tolerance) {
  const size_t words = (candidates.size() + 63) / 64;
  std::vector<uint64_t> rules(words * offsets.size(), 0);
  std::vector<int32_t> values;
  for (const auto& [dx, dy] : offsets) values.push_back(ColorValueOf(px[OffsetIndex(p0, dx, dy, w, n)]));
  for (size_t c = 0; c < candidates.size(); ++c) {
    const int64_t p = candidates[c];
    const int64_t column = p % w, row = p / w;
    for (size_t k = 0; k < offsets.size(); ++k) {
      const int64_t q = OffsetIndexAt(p, column, row, offsets[k].first, offsets[k].second, w, n);
      if (q < 0 || !GroupHolds(px[q], values[k], tolerance)) {
        rules[k * words + c / 64] |= uint64_t{1} << (c % 64);
      }
    }
  }
  return rules;
}

std::vector<uint64_t> RuleOutBits(const uint32_t* px, int32_t n, int32_t w, int64_t p0,
                                  const std::vector<int64_t>& candidates,
                                  const std::vector<std::pair<int32_t, int32_t>>& offsets,
                                  int32_t tolerance) {
  // The offsets' colors, and how far the offsets reach.
  std::vector<uint32_t> colors;
  std::vector<size_t> colorOf(offsets.size());
  int32_t reach = 0;
  for (size_t k = 0; k < offsets.size(); ++k) {
    const auto [dx, dy] = offsets[k];
    const uint32_t color = px[OffsetIndex(p0, dx, dy, w, n)] & 0x00FFFFFFu;
    size_t v = std::find(colors.begin(), colors.end(), color) - colors.begin();
    if (v == colors.size()) colors.push_back(color);
    colorOf[k] = v;
    reach = std::max({reach, std::abs(dx), std::abs(dy)});
  }
  // Where each color holds, over the whole rectangle, for a few colors;
  // for more, each candidate's window compared with the point's.
  const bool byColor = colors.size() <= kMostColorRows;
  const int64_t rows = (static_cast<int64_t>(n) + w - 1) / w;
  const size_t rowWords = WordsOf(w);
  std::vector<BitRows> holds(byColor ? colors.size() : 0);
  for (size_t v = 0; v < holds.size(); ++v) {
    holds[v].Reset(0, rows, rowWords, PadFor(reach + 64));
    for (int64_t r = 0; r < rows; ++r) {
      MarkNearPixels(px + r * w, static_cast<size_t>(std::min<int64_t>(w, n - r * w)), colors[v],
                     tolerance, false, holds[v].Row(r));
    }
  }
  // A candidate's window of offsets as rows of bits (dy from -reach, dx
  // from -reach at bit 0), and each color's offsets in that layout.
  const int32_t side = 2 * reach + 1;
  const size_t lineWords = WordsOf(side), windowWords = static_cast<size_t>(side) * lineWords;
  std::vector<uint64_t> wanted(colors.size() * windowWords, 0);
  std::vector<std::vector<size_t>> inWord(windowWords);  // the offsets of each word
  for (size_t k = 0; k < offsets.size(); ++k) {
    const size_t bit = static_cast<size_t>(offsets[k].first + reach);
    const size_t at = static_cast<size_t>(offsets[k].second + reach) * lineWords + bit / 64;
    wanted[colorOf[k] * windowWords + at] |= uint64_t{1} << (bit % 64);
    inWord[at].push_back(k);
  }
  std::vector<uint64_t> wantedAll(windowWords, 0);
  for (size_t v = 0; v < colors.size(); ++v) {
    for (size_t i = 0; i < windowWords; ++i) wantedAll[i] |= wanted[v * windowWords + i];
  }
  const size_t words = (candidates.size() + 63) / 64;
  std::vector<uint64_t> rules(words * offsets.size(), 0);
  std::vector<uint64_t> window(64 * windowWords);
  uint64_t block[64];
  for (size_t chunk = 0; chunk < words; ++chunk) {
    // Where each of 64 candidates passes its offsets' tests.
    std::fill(window.begin(), window.end(), 0);
    const size_t inChunk = std::min<size_t>(64, candidates.size() - 64 * chunk);
    for (size_t j = 0; j < inChunk; ++j) {
      const int64_t p = candidates[64 * chunk + j];
      const int64_t x = p % w, y = p / w;
      uint64_t* into = &window[j * windowWords];
      if (!byColor) {
        CompareWindow(px, n, w, p0, p, reach, tolerance, lineWords, into);
        for (size_t i = 0; i < windowWords; ++i) into[i] &= wantedAll[i];
        continue;
      }
      for (int32_t line = 0; line < side; ++line) {
        const int64_t r = y + line - reach;
        if (r < 0 || r >= rows) continue;  // every point of the line lies outside
        for (size_t v = 0; v < colors.size(); ++v) {
          const uint64_t* want = &wanted[v * windowWords + static_cast<size_t>(line) * lineWords];
          const uint64_t* row = holds[v].Row(r);
          for (size_t i = 0; i < lineWords; ++i) {
            if (want[i] == 0) continue;
            window[j * windowWords + static_cast<size_t>(line) * lineWords + i] |=
                BitsFrom(row, x - reach + 64 * static_cast<int64_t>(i)) & want[i];
          }
        }
      }
    }
    // Turned around: for each offset, the 64 candidates it rules out.
    const uint64_t present = inChunk == 64 ? ~uint64_t{0} : (uint64_t{1} << inChunk) - 1;
    for (size_t b = 0; b < windowWords; ++b) {
      if (inWord[b].empty()) continue;
      for (size_t j = 0; j < 64; ++j) block[j] = window[j * windowWords + b];
      Transpose64(block);
      for (const size_t k : inWord[b]) {
        const size_t bit = static_cast<size_t>(offsets[k].first + reach) % 64;
        rules[k * words + chunk] = ~block[bit] & present;
      }
    }
  }
  return rules;
}

namespace {

// The quality of the JPEG-like copy, a usual one for screenshots.
constexpr int kJpegLikeQuality = 85;

// The largest radius that `pattern` widens to, and the steps it takes.
constexpr int32_t kWiderRadii[] = {16, 32, 64};

// How deep inside a patch of the group color `value` the point q lies: 2
// when every point of the 5 x 5 square around it lies inside and passes the
// group's test, 1 when those of the 3 x 3 square do, else 0.
int32_t PatchDepth(const uint32_t* px, int32_t n, int32_t w, int64_t q, int32_t value, int32_t tolerance) {
  int32_t depth = 0;
  for (int32_t ring = 1; ring <= 2; ++ring) {
    for (int32_t dy = -ring; dy <= ring; ++dy) {
      for (int32_t dx = -ring; dx <= ring; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
        const int64_t r = OffsetIndex(q, dx, dy, w, n);
        if (r < 0 || !GroupHolds(px[r], value, tolerance)) return depth;
      }
    }
    depth = ring;
  }
  return depth;
}

// Every offset within `radius` whose point lies inside at p0, as a group
// asking for the color found there.
std::vector<Offset> OffsetsWithin(const uint32_t* px, int32_t n, int32_t w, int64_t p0, int32_t radius,
                                  int32_t tolerance, const JpegLikePart& jpeg) {
  std::vector<Offset> offsets;
  for (int32_t dy = -radius; dy <= radius; ++dy) {
    for (int32_t dx = -radius; dx <= radius; ++dx) {
      if (dx == 0 && dy == 0) continue;
      const int64_t q = OffsetIndex(p0, dx, dy, w, n);
      if (q < 0) continue;
      Offset o;
      o.dx = dx;
      o.dy = dy;
      o.value = ColorValueOf(px[q]);
      o.depth = PatchDepth(px, n, w, q, o.value, tolerance);
      const int32_t x = static_cast<int32_t>(q % w), y = static_cast<int32_t>(q / w);
      o.margin = tolerance - ColorDistance(BlurredPixel(px, w, n / w, x, y), GroupColorWord(o.value));
      if (jpeg.Holds(x, y)) {
        o.margin = std::min(o.margin, tolerance - ColorDistance(jpeg.At(x, y), GroupColorWord(o.value)));
      }
      o.distinct = ColorDistance(px[q], px[p0]);
      offsets.push_back(o);
    }
  }
  return offsets;
}

// Rows of `words` bits, one a candidate, for the choice of groups.
using Bits = std::vector<uint64_t>;

size_t CountOf(const Bits& bits) {
  size_t count = 0;
  for (const uint64_t v : bits) count += Popcount(v);
  return count;
}

// The candidates that the groups `chosen` rule out together.
Bits RuledOut(const std::vector<uint64_t>& rules, size_t words, const std::vector<size_t>& chosen) {
  Bits all(words, 0);
  for (const size_t k : chosen) {
    for (size_t i = 0; i < words; ++i) all[i] |= rules[k * words + i];
  }
  return all;
}

Bits And(Bits a, const Bits& b) {
  for (size_t i = 0; i < a.size(); ++i) a[i] &= b[i];
  return a;
}

Bits AndNot(Bits a, const Bits& b) {
  for (size_t i = 0; i < a.size(); ++i) a[i] &= ~b[i];
  return a;
}

// Adds to `chosen` groups among the offsets of tier `maxTier` and below,
// each time the one that rules out the most candidates of `left` (ties to
// the Better one), until none rules out any or `chosen` holds `maxPoints`;
// `left` keeps those that none rules out.
void ChooseGroups(const std::vector<uint64_t>& rules, size_t words, const std::vector<Offset>& offsets,
                  int maxTier, size_t maxPoints, Bits& left, std::vector<size_t>& chosen) {
  while (CountOf(left) > 0 && chosen.size() < maxPoints) {
    size_t best = offsets.size(), bestCount = 0;
    for (size_t k = 0; k < offsets.size(); ++k) {
      if (offsets[k].tier() > maxTier) continue;
      size_t count = 0;
      const uint64_t* r = &rules[k * words];
      for (size_t i = 0; i < words; ++i) count += Popcount(r[i] & left[i]);
      if (count > bestCount || (count == bestCount && count > 0 && Better(offsets[k], offsets[best]))) {
        best = k;
        bestCount = count;
      }
    }
    if (bestCount == 0) return;
    chosen.push_back(best);
    for (size_t i = 0; i < words; ++i) left[i] &= ~rules[best * words + i];
  }
}

// Drops, the latest first, each group of `chosen` without which the others
// still rule out every candidate of `target` that all of them do.
void DropNeedless(const std::vector<uint64_t>& rules, size_t words, const Bits& target,
                  std::vector<size_t>& chosen) {
  const Bits full = And(RuledOut(rules, words, chosen), target);
  for (size_t j = chosen.size(); j-- > 0;) {
    std::vector<size_t> without = chosen;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(j));
    if (And(RuledOut(rules, words, without), target) == full) chosen = std::move(without);
  }
}

// The pattern built with the offsets within one radius.
struct Attempt {
  bool tooLarge = false;  // its bits of which candidates each offset rules out would not fit
  int32_t radius = 0;
  std::vector<Offset> groups;
  size_t corePoints = 0;  // the first groups, which tell the point from all but the pixels beside it
  PatternPlaces clean, blurred, blurredCore, jpegLike, jpegLikeCore;
};

Attempt PatternWithin(const uint32_t* px, int32_t n, int32_t w, int64_t p0, bool steadyPoint,
                      const JpegLikePart& jpeg, const std::vector<int64_t>& candidates, int32_t radius,
                      int32_t tolerance, size_t maxPoints) {
  Attempt a;
  a.radius = radius;
  const std::vector<Offset> offsets = OffsetsWithin(px, n, w, p0, radius, tolerance, jpeg);
  const size_t words = (candidates.size() + 63) / 64;
  if (static_cast<uint64_t>(words) * 8 * (offsets.size() + kWorkRows) > kMaxBitsetBytes) {
    a.tooLarge = true;
    return a;
  }
  std::vector<std::pair<int32_t, int32_t>> at;
  for (const Offset& o : offsets) at.emplace_back(o.dx, o.dy);
  const std::vector<uint64_t> rules = RuleOutBits(px, n, w, p0, candidates, at, tolerance);
  Bits all(words, ~uint64_t{0}), near(words, 0);
  if (candidates.size() % 64) all.back() = (uint64_t{1} << (candidates.size() % 64)) - 1;
  const int64_t x0 = p0 % w, y0 = p0 / w;
  for (size_t c = 0; c < candidates.size(); ++c) {
    if (std::abs(candidates[c] % w - x0) <= 1 && std::abs(candidates[c] / w - y0) <= 1) {
      near[c / 64] |= uint64_t{1} << (c % 64);
    }
  }
  std::vector<size_t> everyOffset(offsets.size());
  for (size_t k = 0; k < offsets.size(); ++k) everyOffset[k] = k;
  std::vector<size_t> chosen;
  // Where the point itself keeps its color on the blurred copy
  // (steadyPoint), the core tells it from the places farther than a pixel
  // from it, with the most robust tier first; then the pins tell it from
  // the pixels beside it, which in a flat patch only edge points can.
  if (steadyPoint && RuledOut(rules, words, everyOffset) == all) {
    const Bits far = AndNot(all, near);
    Bits left = far;
    for (int tier = 0; tier < kTiers; ++tier) ChooseGroups(rules, words, offsets, tier, maxPoints, left, chosen);
    DropNeedless(rules, words, far, chosen);
    const Bits beside = AndNot(near, RuledOut(rules, words, chosen));
    std::vector<size_t> pins;
    Bits pinsLeft = beside;
    ChooseGroups(rules, words, offsets, kTiers - 1, maxPoints - std::min(maxPoints, chosen.size()),
                 pinsLeft, pins);
    DropNeedless(rules, words, beside, pins);
    if (CountOf(left) == 0 && CountOf(pinsLeft) == 0) {
      a.corePoints = chosen.size();
      chosen.insert(chosen.end(), pins.begin(), pins.end());
    } else {
      chosen.clear();
    }
  }
  if (chosen.empty()) {
    // No unique pattern within the points allowed, or none that a blur could
    // keep: the fewest points that rule out most.
    Bits left = all;
    ChooseGroups(rules, words, offsets, kTiers - 1, maxPoints, left, chosen);
    DropNeedless(rules, words, all, chosen);
    a.corePoints = chosen.size();
  }
  for (const size_t k : chosen) a.groups.push_back(offsets[k]);
  return a;
}

// The first test of the pattern that fails where `read(dx, dy, pixel)`
// reads the pixels around a place (false: that point lies outside), by the
// search's own tests: 0 the first color, g group g; -1 when all hold.
// `pixel` is then the one that test read.
template <typename Read>
int FirstFailing(const Read& read, uint32_t first, const std::vector<Offset>& groups, int32_t tolerance,
                 uint32_t& pixel) {
  if (!read(0, 0, pixel) || ColorDistance(pixel, first) > tolerance) return 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    if (!read(groups[g].dx, groups[g].dy, pixel) || !GroupHolds(pixel, groups[g].value, tolerance)) {
      return static_cast<int>(g) + 1;
    }
  }
  return -1;
}

// Whether the pattern holds at the point, read by `read` as above, and if
// not, which test fails there first.
template <typename Read>
PatternPlaces AtPoint(const Read& read, uint32_t first, const std::vector<Offset>& groups, int32_t tolerance) {
  PatternPlaces out;
  uint32_t pixel = 0;
  const int failing = FirstFailing(read, first, groups, tolerance, pixel);
  out.atPoint = failing < 0;
  if (failing >= 0) {
    out.failDx = failing > 0 ? groups[static_cast<size_t>(failing) - 1].dx : 0;
    out.failDy = failing > 0 ? groups[static_cast<size_t>(failing) - 1].dy : 0;
    out.wanted = failing > 0 ? GroupColorWord(groups[static_cast<size_t>(failing) - 1].value) : first;
    out.read = pixel & 0x00FFFFFFu;
  }
  return out;
}

// Where the groups hold with the first color, on `px`; positions on the
// screen from the rectangle's corner. `among`, when given, lists every
// place other than p0 that can pass the first test.
PatternPlaces PlacesOf(const uint32_t* px, int32_t n, int32_t w, int64_t p0, uint32_t first,
                       const std::vector<Offset>& groups, int32_t tolerance, int32_t left, int32_t top,
                       const std::vector<int64_t>* among) {
  auto around = [&](int64_t p) {
    return [&, p](int32_t dx, int32_t dy, uint32_t& pixel) {
      const int64_t q = OffsetIndex(p, dx, dy, w, n);
      if (q >= 0) pixel = px[q];
      return q >= 0;
    };
  };
  PatternPlaces out = AtPoint(around(p0), first, groups, tolerance);
  auto count = [&](int64_t p) {
    uint32_t pixel = 0;
    if (p == p0 || FirstFailing(around(p), first, groups, tolerance, pixel) >= 0) return;
    if (out.others.size() < kOthersShown) {
      out.others.emplace_back(static_cast<int32_t>(left + p % w), static_cast<int32_t>(top + p / w));
    }
    ++out.otherCount;
    if (std::abs(p % w - p0 % w) > 1 || std::abs(p / w - p0 / w) > 1) ++out.fartherCount;
  };
  if (among != nullptr) {
    for (const int64_t p : *among) count(p);
  } else {
    for (int64_t p = 0; p < n; ++p) count(p);
  }
  return out;
}

// Whether the pattern holds at the point (x, y of the rectangle) on the
// JPEG-like copy of the part around it.
PatternPlaces AtPointOn(const JpegLikePart& part, int32_t x, int32_t y, uint32_t first,
                        const std::vector<Offset>& groups, int32_t tolerance) {
  return AtPoint(
      [&](int32_t dx, int32_t dy, uint32_t& pixel) {
        if (!part.Holds(x + dx, y + dy)) return false;
        pixel = part.At(x + dx, y + dy);
        return true;
      },
      first, groups, tolerance);
}

// Whether a pattern's places on the blurred copy find the point, or a
// pixel beside it, and nothing farther.
bool FindsNear(const PatternPlaces& p) {
  return (p.atPoint || p.otherCount > p.fartherCount) && p.fartherCount == 0;
}

// The order of attempts: unique on the screen first, then found on the
// blurred copy (the whole pattern, or its core within a pixel), then the
// whole pattern unique there too.
int Score(const Attempt& a) {
  const bool found = (a.blurred.atPoint && a.blurred.fartherCount == 0) || FindsNear(a.blurredCore);
  return (a.clean.otherCount == 0 ? 4 : 0) + (found ? 2 : 0) +
         (a.blurred.atPoint && a.blurred.otherCount == 0 ? 1 : 0);
}

// The radii to try: the asked one, and, when it may widen, the wider steps.
std::vector<int32_t> RadiiFor(const PatternRequest& request) {
  std::vector<int32_t> radii{request.radius};
  if (request.widen) {
    for (const int32_t r : kWiderRadii) {
      if (r > request.radius) radii.push_back(r);
    }
  }
  return radii;
}

// What makes a request unbuildable before any pixel is read; empty when none.
std::string RequestError(Platform& platform, const PatternRequest& request, int32_t tolerance) {
  const int32_t sw = platform.ScreenWidth(), sh = platform.ScreenHeight();
  if (sw <= 0 || sh <= 0) return "the screen has no pixels";
  if (request.x < 0 || request.y < 0 || request.x >= sw || request.y >= sh) {
    return "the point " + std::to_string(request.x) + "|" + std::to_string(request.y) +
           " lies off the screen (" + std::to_string(sw) + "x" + std::to_string(sh) + ")";
  }
  if (request.radius < 1 || request.radius > kWiderRadii[std::size(kWiderRadii) - 1]) {
    return "the radius must be 1 to 64";
  }
  if (tolerance < 0) return "similarity " + FloatText(request.similarity) + " matches nothing";
  return "";
}

// The rectangle's snapshot, as the method takes it, holding the point; sets
// out's rectangle, or its error.
bool RectangleWithPoint(Platform& platform, const PatternRequest& request, BuiltPattern& out,
                        DisplaySnapshot& s) {
  out.left = request.haveRect ? request.left : 0;
  out.top = request.haveRect ? request.top : 0;
  out.right = request.haveRect ? request.right : platform.ScreenWidth() - 1;
  out.bottom = request.haveRect ? request.bottom : platform.ScreenHeight() - 1;
  if (FarOffScreen(platform, out.left, out.top, out.right, out.bottom)) {
    out.error = "the rectangle lies far off the screen (the point is on it)";
    return false;
  }
  // Margins as large as the rectangle: its grid is the whole rectangle.
  s = TakeDisplaySnapshot(platform, out.left, out.top, out.right, out.bottom, INT32_MAX, INT32_MAX);
  if (!s.grid.holds()) {
    out.error = "the rectangle could not be copied";
  } else if (request.x < s.left || request.x > s.right || request.y < s.top || request.y > s.bottom) {
    out.error = "the point " + std::to_string(request.x) + "|" + std::to_string(request.y) +
                " lies outside the rectangle " + std::to_string(s.left) + "," +
                std::to_string(s.top) + " to " + std::to_string(s.right) + "," +
                std::to_string(s.bottom);
  }
  return out.error.empty();
}

}  // namespace

BuiltPattern BuildPattern(Platform& platform, const PatternRequest& request) {
  BuiltPattern out;
  const int32_t tolerance = ToleranceFromSimilar(request.similarity);
  out.error = RequestError(platform, request, tolerance);
  DisplaySnapshot s;
  if (!out.error.empty() || !RectangleWithPoint(platform, request, out, s)) return out;
  const uint32_t* px = s.grid.pixels.get();
  const int32_t w = s.width, n = s.gridCount();
  const int64_t p0 = static_cast<int64_t>(request.y - s.top) * w + (request.x - s.left);
  const uint32_t first = px[p0] & 0x00FFFFFFu;
  out.firstColor = FormatColorWord(first);

  try {
    // The blurred copy: the whole of it only where the point itself keeps
    // its color there, since elsewhere no pattern is found on it.
    const uint32_t firstBlurred = BlurredPixel(px, w, n / w, request.x - s.left, request.y - s.top);
    const bool steadyPoint = ColorDistance(firstBlurred, first) <= tolerance;
    const std::vector<uint32_t> blurred = steadyPoint ? BlurredCopy(px, w, n / w) : std::vector<uint32_t>();
    // The JPEG-like copy of the part that the offsets reach, its blocks
    // where a screenshot's lie.
    const std::vector<int32_t> radii = RadiiFor(request);
    const int32_t reach = radii.back(), x0 = request.x - s.left, y0 = request.y - s.top;
    const JpegLikePart jpeg = JpegLikeCopy(px, w, n / w, x0 - reach, y0 - reach, x0 + reach, y0 + reach,
                                           -s.left, -s.top, kJpegLikeQuality);
    std::vector<int64_t> candidates;  // the places to rule out
    for (int64_t p = 0; p < n; ++p) {
      if (p != p0 && ColorDistance(px[p], first) <= tolerance) candidates.push_back(p);
    }
    out.candidates = static_cast<int64_t>(candidates.size());

    // The asked radius, and while no pattern within it is unique, wider.
    Attempt best;
    for (const int32_t radius : radii) {
      Attempt a = PatternWithin(px, n, w, p0, steadyPoint, jpeg, candidates, radius, tolerance,
                                request.maxPoints);
      if (a.tooLarge) {
        if (best.radius != 0) break;
        out.error = "the color of the point covers " + std::to_string(candidates.size()) +
                    " pixels of the rectangle: give a smaller rectangle or radius";
        return out;
      }
      a.clean = PlacesOf(px, n, w, p0, first, a.groups, tolerance, s.left, s.top, &candidates);
      if (steadyPoint) {
        a.blurred = PlacesOf(blurred.data(), n, w, p0, first, a.groups, tolerance, s.left, s.top, nullptr);
      } else {
        a.blurred.wanted = first;
        a.blurred.read = firstBlurred;
      }
      a.jpegLike = AtPointOn(jpeg, x0, y0, first, a.groups, tolerance);
      const std::vector<Offset> core(a.groups.begin(), a.groups.begin() + static_cast<std::ptrdiff_t>(a.corePoints));
      if (steadyPoint && !a.blurred.atPoint && a.corePoints < a.groups.size()) {
        a.blurredCore = PlacesOf(blurred.data(), n, w, p0, first, core, tolerance, s.left, s.top, nullptr);
      }
      if (!a.jpegLike.atPoint && a.corePoints < a.groups.size()) a.jpegLikeCore = AtPointOn(jpeg, x0, y0, first, core, tolerance);
      // A wider pattern replaces one that is not unique (it then rules out
      // at least as many); done at the first unique one.
      if (best.radius == 0 || Score(a) > Score(best) || (Score(a) == Score(best) && Score(a) < 4)) {
        best = std::move(a);
      }
      if (Score(best) >= 4) break;
    }
    for (size_t g = 0; g < best.groups.size(); ++g) {
      const Offset& o = best.groups[g];
      if (g == best.corePoints) out.coreFeatures = out.features;
      if (!out.features.empty()) out.features += ",";
      out.features += std::to_string(o.dx) + "|" + std::to_string(o.dy) + "|" +
                      FormatColorWord(GroupColorWord(o.value));
    }
    if (best.corePoints == best.groups.size()) out.coreFeatures = out.features;
    out.corePoints = best.corePoints;
    out.blurredCore = std::move(best.blurredCore);
    out.jpegLike = best.jpegLike;
    out.jpegLikeCore = best.jpegLikeCore;
    out.points = best.groups.size();
    out.radius = best.radius;
    out.others = best.clean.others;
    out.otherCount = best.clean.otherCount;
    out.blurred = std::move(best.blurred);
  } catch (const std::bad_alloc&) {
    out.error = "not enough memory for the pattern search";
    return out;
  }
  s.grid.pixels.reset();

  // The check: the method itself, on a fresh copy of the rectangle.
  const FindMultiColorCall call{out.left,       out.top,      out.right,          out.bottom,
                                out.firstColor, out.features, request.similarity, kScanForward};
  out.answer = RunFindMultiColor(platform, call).answer;
  out.ok = true;
  return out;
}


namespace {

std::string PlaceList(const std::vector<std::pair<int32_t, int32_t>>& shown, int64_t count) {
  std::string list;
  for (const auto& o : shown) list += " " + std::to_string(o.first) + "|" + std::to_string(o.second);
  if (count > static_cast<int64_t>(shown.size())) list += " ...";
  return list;
}

// The test that fails first at the point, and what it reads there.
std::string Failure(const PatternPlaces& p) {
  const std::string test = p.failDx == 0 && p.failDy == 0
                               ? "the point itself"
                               : "offset point " + std::to_string(p.failDx) + "|" + std::to_string(p.failDy);
  return test + " (" + FormatColorWord(p.wanted) + ") reads " + FormatColorWord(p.read) + " there";
}

std::string CoreName(size_t corePoints) {
  return corePoints == 0 ? "the first color"
                         : "the first " + std::to_string(corePoints) + " offset point" + (corePoints == 1 ? "" : "s");
}

// How far the pattern holds: on the blurred copy, found and unique or not,
// and where the whole is not found there, whether its core is; then at the
// point on the JPEG-like copy.
std::vector<std::string> NoiseLines(const PatternRequest& request, const BuiltPattern& built,
                                    const std::string& rect, const std::string& screenArgument) {
  const PatternPlaces& b = built.blurred;
  const std::string copy = "a blurred copy of the rectangle";
  std::vector<std::string> lines;
  if (b.atPoint && b.otherCount > 0) {
    lines.push_back("noise: found on " + copy + ", but not unique there: " + std::to_string(b.otherCount) +
                    " other place(s) match:" + PlaceList(b.others, b.otherCount));
  } else if (b.atPoint) {
    lines.push_back(built.otherCount == 0 ? "noise: still unique and found on " + copy
                                          : "noise: found on " + copy + ", the only place there");
  } else {
    lines.push_back("noise: not found on " + copy + ": " + Failure(b));
  }
  const std::string jpeg = "a JPEG-like copy (quality " + std::to_string(kJpegLikeQuality) + ")";
  if (built.jpegLike.atPoint) {
    lines.push_back("noise: it holds at the point on " + jpeg + " too");
  } else {
    const bool core = built.corePoints < built.points && built.jpegLikeCore.atPoint;
    lines.push_back("noise: on " + jpeg + " it does not hold at the point: " + Failure(built.jpegLike) +
                    (core ? "; " + CoreName(built.corePoints) + " alone hold there" : ""));
  }
  const PatternPlaces& core = built.blurredCore;
  if (!b.atPoint && built.corePoints < built.points && (core.atPoint || core.otherCount > core.fartherCount) &&
      core.fartherCount == 0) {
    lines.push_back("noise: " + CoreName(built.corePoints) +
                    " alone (the others only tell the point from the pixels beside it) find it on the "
                    "blurred copy, within a pixel, and nothing farther:");
    lines.push_back("vesk-color " + (screenArgument.empty() ? "" : screenArgument + " ") +
                    "FindMultiColorEx " + rect + " " + built.firstColor + " " +
                    ShellQuote(built.coreFeatures) + " " + FloatText(request.similarity) + " 1");
  }
  return lines;
}

}  // namespace

std::vector<std::string> PatternLines(const PatternRequest& request, const BuiltPattern& built,
                                      const std::string& screenArgument) {
  std::vector<std::string> lines;
  const std::string point = std::to_string(request.x) + "|" + std::to_string(request.y);
  const std::string rect = std::to_string(built.left) + " " + std::to_string(built.top) + " " +
                           std::to_string(built.right) + " " + std::to_string(built.bottom);
  const std::string sim = FloatText(request.similarity);
  const bool unique = built.otherCount == 0;
  const std::string widened = built.radius > request.radius
                                  ? " (widened from " + std::to_string(request.radius) + ")"
                                  : "";
  std::string summary = "pattern for " + point + " (color " + built.firstColor + ") at similarity " +
                        sim + ": " + std::to_string(built.points) + " offset point" +
                        (built.points == 1 ? "" : "s") + ", ";
  if (unique) {
    summary += built.candidates == 0 ? "the color alone is unique in the rectangle"
                                     : "ruling out " + std::to_string(built.candidates) +
                                           " other pixel(s) of that color";
    if (!widened.empty()) summary += ", within radius " + std::to_string(built.radius) + widened;
  } else {
    summary += "not unique: no pattern within radius " + std::to_string(built.radius) + widened +
               " tells it from " + std::to_string(built.otherCount) + " other place(s):" +
               PlaceList(built.others, built.otherCount);
  }
  lines.push_back(summary);
  std::string rectComma = rect;
  std::replace(rectComma.begin(), rectComma.end(), ' ', ',');
  lines.push_back("vesk-color " + (screenArgument.empty() ? "" : screenArgument + " ") +
                  "FindMultiColorEx " + rect + " " + built.firstColor + " " +
                  ShellQuote(built.features) + " " + sim + " 1");
  std::string vbsRect = rectComma;
  for (size_t i = 0; (i = vbsRect.find(',', i)) != std::string::npos; i += 2) vbsRect.replace(i, 1, ", ");
  lines.push_back("pos = vesk.FindMultiColorEx(" + vbsRect + ", \"" + built.firstColor + "\", \"" +
                  built.features + "\", " + sim + ", 1)   ' Set vesk = CreateObject(\"VeskPlugin.Color\")");
  if (built.answer == point) {
    lines.push_back(std::string("check: FindMultiColorEx answers ") + built.answer +
                    (unique ? ", and no other point of the rectangle matches" : ""));
  } else {
    lines.push_back("check: FindMultiColorEx answers " + built.answer +
                    ", another place of the pattern that comes first in forward order");
  }
  for (const std::string& line : NoiseLines(request, built, rect, screenArgument)) lines.push_back(line);
  return lines;
}

}  // namespace vesk::workbench
