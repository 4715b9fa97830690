#include "pattern_builder.h"

#include <algorithm>
#include <new>

#include "capture/display_snapshot.h"
#include "color/color_text.h"
#include "explain.h"
#include "snapshot/bit_rows.h"
#include "snapshot/feature_string.h"
#include "snapshot/group_test.h"
#include "snapshot/multi_color.h"
#include "snapshot/pixel_kernels.h"
#include "thresholds.h"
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
  int32_t steady = 0;    // neighbours of its point within the tolerance of its color
  int32_t distinct = 0;  // its distance from the first color
};

// True when the offset is preferred over `other` at equal counts.
// First the points inside a patch of their own color (six or more of their
// eight neighbours share it: a one-pixel shift or a little noise keeps them),
// then among those the color that stands out most from the first point's.
bool Better(const Offset& a, const Offset& b) {
  const bool aSteady = a.steady >= 6, bSteady = b.steady >= 6;
  if (aSteady != bSteady) return aSteady;
  if (a.distinct != b.distinct) return a.distinct > b.distinct;
  if (a.steady != b.steady) return a.steady > b.steady;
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

BuiltPattern BuildPattern(Platform& platform, const PatternRequest& request) {
  BuiltPattern out;
  const int32_t sw = platform.ScreenWidth(), sh = platform.ScreenHeight();
  if (sw <= 0 || sh <= 0) {
    out.error = "the screen has no pixels";
    return out;
  }
  if (request.x < 0 || request.y < 0 || request.x >= sw || request.y >= sh) {
    out.error = "the point " + std::to_string(request.x) + "|" + std::to_string(request.y) +
                " lies off the screen (" + std::to_string(sw) + "x" + std::to_string(sh) + ")";
    return out;
  }
  if (request.radius < 1 || request.radius > 64) {
    out.error = "the radius must be 1 to 64";
    return out;
  }
  const int32_t tolerance = ToleranceFromSimilar(request.similarity);
  if (tolerance < 0) {
    out.error = "similarity " + FloatText(request.similarity) + " matches nothing";
    return out;
  }
  out.left = request.haveRect ? request.left : 0;
  out.top = request.haveRect ? request.top : 0;
  out.right = request.haveRect ? request.right : sw - 1;
  out.bottom = request.haveRect ? request.bottom : sh - 1;
  bool tooLarge = false;
  DisplaySnapshot s = WorkbenchSnapshot(platform, out.left, out.top, out.right, out.bottom, tooLarge);
  if (tooLarge) {
    out.error = "the rectangle lies far off the screen (the point is on it)";
    return out;
  }
  if (!s.grid.holds()) {
    out.error = "the rectangle could not be copied";
    return out;
  }
  if (request.x < s.left || request.x > s.right || request.y < s.top || request.y > s.bottom) {
    out.error = "the point " + std::to_string(request.x) + "|" + std::to_string(request.y) +
                " lies outside the rectangle " + std::to_string(s.left) + "," +
                std::to_string(s.top) + " to " + std::to_string(s.right) + "," +
                std::to_string(s.bottom);
    return out;
  }
  const uint32_t* px = s.grid.pixels.get();
  const int32_t w = s.width, n = s.gridCount();
  const int64_t p0 = static_cast<int64_t>(request.y - s.top) * w + (request.x - s.left);
  const uint32_t first = px[p0] & 0x00FFFFFFu;
  out.firstColor = FormatColorWord(first);

  try {
    // The places to rule out.
    std::vector<int64_t> candidates;
    for (int64_t p = 0; p < n; ++p) {
      if (p != p0 && ColorDistance(px[p], first) <= tolerance) candidates.push_back(p);
    }
    out.candidates = static_cast<int64_t>(candidates.size());

    // The possible groups: every offset whose point lies inside at (X, Y).
    std::vector<Offset> offsets;
    for (int32_t dy = -request.radius; dy <= request.radius; ++dy) {
      for (int32_t dx = -request.radius; dx <= request.radius; ++dx) {
        if (dx == 0 && dy == 0) continue;
        const int64_t q = OffsetIndex(p0, dx, dy, w, n);
        if (q < 0) continue;
        Offset o;
        o.dx = dx;
        o.dy = dy;
        o.value = ColorValueOf(px[q]);
        o.distinct = ColorDistance(px[q], first);
        for (int32_t ny = -1; ny <= 1; ++ny) {
          for (int32_t nx = -1; nx <= 1; ++nx) {
            const int64_t r = OffsetIndex(q, nx, ny, w, n);
            if ((nx || ny) && r >= 0 && GroupHolds(px[r], o.value, tolerance)) ++o.steady;
          }
        }
        offsets.push_back(o);
      }
    }

    // Which candidates each group rules out, one bit a candidate.
    const size_t words = (candidates.size() + 63) / 64;
    if (static_cast<uint64_t>(words) * 8 * (offsets.size() + 2) > kMaxBitsetBytes) {
      out.error = "the color of the point covers " + std::to_string(candidates.size()) +
                  " pixels of the rectangle: give a smaller rectangle or radius";
      return out;
    }
    std::vector<std::pair<int32_t, int32_t>> at;
    for (const Offset& o : offsets) at.emplace_back(o.dx, o.dy);
    const std::vector<uint64_t> rules = RuleOutBits(px, n, w, p0, candidates, at, tolerance);

    // Greedy choice, then drop what the others make needless.
    std::vector<uint64_t> left(words, ~uint64_t{0});
    if (candidates.size() % 64) left.back() = (uint64_t{1} << (candidates.size() % 64)) - 1;
    if (words == 0) left.clear();
    std::vector<size_t> chosen;
    auto remaining = [&]() {
      size_t count = 0;
      for (uint64_t v : left) count += Popcount(v);
      return count;
    };
    while (remaining() > 0 && chosen.size() < request.maxPoints) {
      size_t best = offsets.size(), bestCount = 0;
      for (size_t k = 0; k < offsets.size(); ++k) {
        size_t count = 0;
        const uint64_t* r = &rules[k * words];
        for (size_t i = 0; i < words; ++i) count += Popcount(r[i] & left[i]);
        if (count > bestCount || (count == bestCount && count > 0 && Better(offsets[k], offsets[best]))) {
          best = k;
          bestCount = count;
        }
      }
      if (bestCount == 0) break;
      chosen.push_back(best);
      for (size_t i = 0; i < words; ++i) left[i] &= ~rules[best * words + i];
    }
    auto covered = [&](size_t skip) {
      std::vector<uint64_t> all(words, 0);
      for (size_t j = 0; j < chosen.size(); ++j) {
        if (j == skip) continue;
        for (size_t i = 0; i < words; ++i) all[i] |= rules[chosen[j] * words + i];
      }
      return all;
    };
    const std::vector<uint64_t> full = covered(chosen.size());
    for (size_t j = chosen.size(); j-- > 0;) {
      if (covered(j) == full) chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(j));
    }

    std::vector<int32_t> values;
    for (size_t k : chosen) {
      const Offset& o = offsets[k];
      if (!out.features.empty()) out.features += ",";
      out.features += std::to_string(o.dx) + "|" + std::to_string(o.dy) + "|" +
                      FormatColorWord(GroupColorWord(o.value));
      values.insert(values.end(), {o.dx, o.dy, o.value});
    }
    out.points = chosen.size();

    // Where the pattern matches besides (X, Y), by the search's own tests.
    const size_t groups = values.size() / 3;
    for (int64_t p : candidates) {
      bool all = true;
      for (size_t g = 0; g < groups && all; ++g) {
        const int64_t q = OffsetIndex(p, values[3 * g], values[3 * g + 1], w, n);
        all = q >= 0 && GroupHolds(px[q], values[3 * g + 2], tolerance);
      }
      if (!all) continue;
      if (out.others.size() < kOthersShown) {
        out.others.emplace_back(static_cast<int32_t>(s.left + p % w), static_cast<int32_t>(s.top + p / w));
      }
      ++out.otherCount;
    }
  } catch (const std::bad_alloc&) {
    out.error = "not enough memory for the pattern search";
    return out;
  }
  s.grid.pixels.reset();

  // The check: the method itself, on a fresh copy of the rectangle.
  out.answer = FindMultiColorEx(platform, out.left, out.top, out.right, out.bottom,
                                out.firstColor, out.features, request.similarity, kScanForward);
  out.ok = true;
  return out;
}


std::vector<std::string> PatternLines(const PatternRequest& request, const BuiltPattern& built,
                                      const std::string& screenArgument) {
  std::vector<std::string> lines;
  const std::string point = std::to_string(request.x) + "|" + std::to_string(request.y);
  const std::string rect = std::to_string(built.left) + " " + std::to_string(built.top) + " " +
                           std::to_string(built.right) + " " + std::to_string(built.bottom);
  const std::string sim = FloatText(request.similarity);
  const bool unique = built.otherCount == 0;
  std::string summary = "pattern for " + point + " (color " + built.firstColor + ") at similarity " +
                        sim + ": " + std::to_string(built.points) + " offset point" +
                        (built.points == 1 ? "" : "s") + ", ";
  if (unique) {
    summary += built.candidates == 0 ? "the color alone is unique in the rectangle"
                                     : "ruling out " + std::to_string(built.candidates) +
                                           " other pixel(s) of that color";
  } else {
    summary += "not unique: no pattern within radius " + std::to_string(request.radius) +
               " tells it from " + std::to_string(built.otherCount) + " other place(s):";
    for (const auto& o : built.others) summary += " " + std::to_string(o.first) + "|" + std::to_string(o.second);
    if (built.otherCount > static_cast<int64_t>(built.others.size())) summary += " ...";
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
  return lines;
}

}  // namespace vesk::workbench
