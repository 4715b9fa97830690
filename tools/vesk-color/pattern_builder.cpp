#include "pattern_builder.h"

#include <algorithm>
#include <new>

#include "capture/display_snapshot.h"
#include "color/color_text.h"
#include "explain.h"
#include "pattern/feature_string.h"
#include "pattern/group_test.h"
#include "pattern/multi_color.h"
#include "pattern/pattern_methods.h"
#include "thresholds.h"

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

size_t Popcount(uint64_t v) { return static_cast<size_t>(__builtin_popcountll(v)); }

constexpr uint64_t kMaxBitsetBytes = uint64_t{256} << 20;
constexpr size_t kOthersShown = 8;

}  // namespace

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
  out.firstColor = ColorTextOfWord(first);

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
    std::vector<uint64_t> rules(words * offsets.size(), 0);
    for (size_t c = 0; c < candidates.size(); ++c) {
      const int64_t p = candidates[c];
      const int64_t column = p % w, row = p / w;
      for (size_t k = 0; k < offsets.size(); ++k) {
        const int64_t q = OffsetIndexAt(p, column, row, offsets[k].dx, offsets[k].dy, w, n);
        if (q < 0 || !GroupHolds(px[q], offsets[k].value, tolerance)) {
          rules[k * words + c / 64] |= uint64_t{1} << (c % 64);
        }
      }
    }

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
                      ColorTextOfWord(GroupColorWord(o.value));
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

namespace {

std::string ShellQuote(const std::string& text) {
  if (!text.empty() && text.find_first_not_of(
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./:=+,") == std::string::npos) {
    return text;
  }
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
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
