// The four-pixel searches, their row scans and the count against loops
// written out from the rules and against their plain twins, on random
// buffers: the answers must be the same on every input.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "snapshot/feature_string.h"
#include "snapshot/group_test.h"
#include "snapshot/multi_color.h"
#include "snapshot/pattern_kernels.h"
#include "snapshot/pixel_kernels.h"
#include "snapshot/shape.h"

namespace vesk {
namespace {

int64_t RefOffset(int64_t p, int32_t dx, int32_t dy, int32_t width, int32_t n) {
  const int64_t column = p % width;
  const int64_t row = p / width;
  const int64_t q = p + static_cast<int64_t>(dy) * width + dx;
  if (q >= n || q < 0 || column + dx < 0 || row + dy < 0 || column + dx >= width)
    return -1;
  return q;
}

int Channel(uint32_t pixel, int i) { return static_cast<int>((pixel >> (8 * i)) & 0xFF); }

// Distance of a pixel to a color value (blue bits 16..23, red bits 0..7).
int RefDistance(uint32_t pixel, uint32_t value) {
  const int b = static_cast<int>((value >> 16) & 0xFF);
  const int g = static_cast<int>((value >> 8) & 0xFF);
  const int r = static_cast<int>(value & 0xFF);
  return std::abs(Channel(pixel, 0) - b) + std::abs(Channel(pixel, 1) - g) +
         std::abs(Channel(pixel, 2) - r);
}

int64_t RefMulti(const std::vector<uint32_t>& px, int32_t n, int32_t width,
                 uint32_t firstValue, const std::vector<int32_t>& v, int32_t t,
                 int32_t iType) {
  if (iType != 0 && iType != 1) return -1;
  for (int64_t k = 0; k < n; ++k) {
    const int64_t p = iType == 1 ? k : n - 1 - k;
    if (RefDistance(px[p], firstValue) > t) continue;
    bool ok = true;
    for (size_t g = 0; g + 3 <= v.size() && ok; g += 3) {
      const int64_t q = RefOffset(p, v[g], v[g + 1], width, n);
      if (q < 0) {
        ok = false;
        break;
      }
      const int32_t c = v[g + 2];
      const uint32_t magnitude =
          c < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(c)) : static_cast<uint32_t>(c);
      const int d = RefDistance(px[q], magnitude);
      ok = c >= 0 ? d <= t : d > t;
    }
    if (ok) return p;
  }
  return -1;
}

int64_t RefShape(const std::vector<uint32_t>& px, int32_t n, int32_t width,
                 const std::vector<int32_t>& v, int32_t t) {
  for (int64_t p = 0; p < n; ++p) {
    bool ok = true;
    for (size_t g = 0; g + 3 <= v.size() && ok; g += 3) {
      const int64_t q = RefOffset(p, v[g], v[g + 1], width, n);
      if (q < 0) {
        ok = false;
        break;
      }
      bool same = true;
      for (int i = 0; i < 3; ++i) {
        if (std::abs(Channel(px[q], i) - Channel(px[p], i)) > t) same = false;
      }
      ok = (v[g + 2] == 1) ? same : !same;
    }
    if (ok) return p;
  }
  return -1;
}

struct Random {
  std::mt19937 rng{20261222u};
  int32_t Between(int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  }
  uint32_t Word() { return static_cast<uint32_t>(rng()); }
  bool OneIn(int k) { return Between(0, k - 1) == 0; }

  // A few base colors with small noise, so that distances fall on both sides
  // of the tolerance; byte 3 random, as the block copy may leave it.
  std::vector<uint32_t> Pixels(size_t n, const std::vector<uint32_t>& palette) {
    std::vector<uint32_t> px(n);
    for (uint32_t& p : px) {
      uint32_t base = palette[Between(0, static_cast<int32_t>(palette.size()) - 1)];
      for (int i = 0; i < 3; ++i) {
        int c = Channel(base, i) + (OneIn(3) ? Between(-6, 6) : 0);
        c = c < 0 ? 0 : (c > 255 ? 255 : c);
        base = (base & ~(0xFFu << (8 * i))) | (static_cast<uint32_t>(c) << (8 * i));
      }
      p = (base & 0x00FFFFFFu) | (Word() & 0xFF000000u);
    }
    return px;
  }
  int32_t Tolerance() {
    switch (Between(0, 6)) {
      case 0: return Between(-3, -1);
      case 1: return Between(760, 770);
      case 2: return OneIn(2) ? INT_MIN : INT_MAX;
      case 3: return Between(250, 260);  // one channel's whole range
      default: return Between(0, 20);
    }
  }
  int32_t Offset() {
    if (OneIn(40)) {
      const int32_t extremes[] = {INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1, 100000};
      return extremes[Between(0, 4)];
    }
    return Between(-4, 4);
  }
};

// A color value of a pixel word (byte 0 blue) and back.
uint32_t ValueOf(uint32_t pixel) {
  return ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
}

// Every pixel made of the channel values at the ends and the middle of the
// byte range (byte 3 random), 512 of them (for the vector forms' tests).
[[maybe_unused]] std::vector<uint32_t> ExtremePixels(Random& r) {
  const int levels[] = {0, 1, 2, 127, 128, 253, 254, 255};
  std::vector<uint32_t> px;
  for (int b : levels)
    for (int g : levels)
      for (int red : levels)
        px.push_back(static_cast<uint32_t>(b) | (static_cast<uint32_t>(g) << 8) |
                     (static_cast<uint32_t>(red) << 16) | (r.Word() & 0xFF000000u));
  return px;
}

// Those pixels against every such color, at tolerances around each bound.
TEST(FastPaths, EightPixelTestsAgreeWithThePlainTests) {
#if defined(VESK_SSE2)
  Random r;
  const std::vector<uint32_t> px = ExtremePixels(r);
  std::vector<int32_t> tolerances = {INT_MIN, -2, -1, 500, INT_MAX};
  for (int t = 0; t <= 10; ++t) tolerances.push_back(t);
  for (int t = 250; t <= 260; ++t) tolerances.push_back(t);
  for (int t = 760; t <= 770; ++t) tolerances.push_back(t);
  for (int32_t t : tolerances) {
    for (uint32_t color : px) {
      const DistanceTest8 test(color, t);
      for (size_t i = 0; i < px.size(); i += 8) {
        const unsigned pairs = test.NearPairs(px.data() + i);
        alignas(16) int16_t distances[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(distances), test.Distances(px.data() + i));
        for (int k = 0; k < 8; ++k) {
          ASSERT_EQ(distances[k], RefDistance(px[i + k], ValueOf(color)));
          const bool near = ColorDistance(px[i + k], color) <= t;
          ASSERT_EQ((pairs >> (2 * k)) & 3u, near ? 3u : 0u)
              << std::hex << px[i + k] << " " << color << std::dec << " t " << t;
        }
      }
    }
    // Each pixel against the pixels of a rotated copy, for every rotation.
    for (size_t shift = 1; shift < px.size(); ++shift) {
      std::vector<uint32_t> other(px.size());
      for (size_t i = 0; i < px.size(); ++i) other[i] = px[(i + shift) % px.size()];
      for (size_t i = 0; i < px.size(); i += 16) {
        const unsigned near = NearPairBits16(other.data() + i, px.data() + i, t);
        for (int k = 0; k < 16; ++k) {
          ASSERT_EQ((near >> k) & 1u, ColorDistance(other[i + k], px[i + k]) <= t ? 1u : 0u)
              << std::hex << other[i + k] << " " << px[i + k] << std::dec << " t " << t;
        }
      }
      for (size_t i = 0; i < px.size(); i += 8) {
        const unsigned pairs = SamePairs(other.data() + i, px.data() + i, t);
        alignas(16) int16_t largest[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(largest),
                        MaxDifferences8(other.data() + i, px.data() + i));
        for (int k = 0; k < 8; ++k) {
          int reference = 0;
          for (int c = 0; c < 3; ++c) {
            reference = std::max(reference, std::abs(Channel(other[i + k], c) - Channel(px[i + k], c)));
          }
          ASSERT_EQ(largest[k], reference);
          ASSERT_EQ(largest[k], MaxChannelDifference(other[i + k], px[i + k]));
          bool same = true;
          for (int c = 0; c < 3; ++c) {
            if (std::abs(Channel(other[i + k], c) - Channel(px[i + k], c)) > t) same = false;
          }
          ASSERT_EQ((pairs >> (2 * k)) & 3u, same ? 3u : 0u)
              << std::hex << other[i + k] << " " << px[i + k] << std::dec << " t " << t;
        }
      }
    }
  }
#else
  GTEST_SKIP() << "no eight-pixel tests in this build";
#endif
}

// The sixteen-pixel filters on the same pixels: the box of a color, the
// same-color test of two pixels and its filter (which may let through a
// channel that differs by 256 - tolerance or more, and nothing else).
TEST(FastPaths, SixteenPixelTestsAgreeWithThePlainTests) {
#if defined(VESK_SSE2)
  Random r;
  const std::vector<uint32_t> px = ExtremePixels(r);
  std::vector<int32_t> reaches = {126, 127, 128, 500};
  for (int t = 0; t <= 10; ++t) reaches.push_back(t);
  for (int t = 250; t <= 260; ++t) reaches.push_back(t);
  for (int32_t reach : reaches) {
    for (uint32_t color : px) {
      const ChannelBox4 box(color ^ (r.Word() & 0xFF000000u), reach);
      for (size_t i = 0; i < px.size(); i += 16) {
        const unsigned bits = box.InsideBits16(px.data() + i);
        for (int k = 0; k < 16; ++k) {
          ASSERT_EQ((bits >> k) & 1u, ChannelsWithin(px[i + k], color, reach) ? 1u : 0u)
              << std::hex << px[i + k] << " " << color << std::dec << " reach " << reach;
        }
      }
    }
  }
  std::vector<int32_t> tolerances = reaches;
  tolerances.insert(tolerances.end(), {INT_MIN, -2, -1, INT_MAX});
  // Rows of bits of the box and of the distance, from any start and length.
  for (int round = 0; round < 3000; ++round) {
    const size_t start = static_cast<size_t>(r.Between(0, 100));
    const size_t n = static_cast<size_t>(r.Between(0, 300));
    const uint32_t color = px[r.Between(0, 511)];
    const int32_t t = tolerances[r.Between(0, static_cast<int32_t>(tolerances.size()) - 1)];
    const bool far = r.OneIn(2);
    std::vector<uint64_t> fast(5, 0x5A5A5A5A5A5A5A5Aull), plain(5, 0xA5A5A5A5A5A5A5A5ull);
    MarkBoxPixels(px.data() + start, n, color, t, far, fast.data());
    MarkBoxPixelsPlain(px.data() + start, n, color, t, far, plain.data());
    for (size_t w = 0; w < (n + 63) / 64; ++w) ASSERT_EQ(fast[w], plain[w]) << "box round " << round;
    std::vector<uint32_t> run(px.begin() + start, px.begin() + start + n);
    for (size_t i = 0; i < n && !r.OneIn(200); ++i) run[i] = (color & 0x00FFFFFFu) | (r.Word() << 24);
    ASSERT_EQ(SameColorRun(run.data(), n, color), SameColorRunPlain(run.data(), n, color));
    MarkNearPixels(px.data() + start, n, color, t, far, fast.data());
    MarkNearPixelsPlain(px.data() + start, n, color, t, far, plain.data());
    for (size_t w = 0; w < (n + 63) / 64; ++w) ASSERT_EQ(fast[w], plain[w]) << "near round " << round;
  }
  for (size_t shift = 1; shift < px.size(); ++shift) {
    std::vector<uint32_t> other(px.size());
    for (size_t i = 0; i < px.size(); ++i) other[i] = px[(i + shift) % px.size()];
    for (int32_t t : tolerances) {
      const SameTest16 same(t);
      const bool filtered = t >= 0 && t <= 127;
      const SameFilter16 filter(filtered ? t : 0);
      for (size_t i = 0; i < px.size(); i += 16) {
        const unsigned exact = same.Bits(other.data() + i, px.data() + i);
        const unsigned maybe = filtered ? filter.Bits(other.data() + i, px.data() + i) : 0;
        for (int k = 0; k < 16; ++k) {
          const bool within = ChannelsWithin(other[i + k], px[i + k], t);
          ASSERT_EQ((exact >> k) & 1u, within ? 1u : 0u)
              << std::hex << other[i + k] << " " << px[i + k] << std::dec << " t " << t;
          if (!filtered) continue;
          bool passes = true;  // every channel within t or at least 256 - t apart
          for (int c = 0; c < 3; ++c) {
            const int d = std::abs(Channel(other[i + k], c) - Channel(px[i + k], c));
            passes = passes && (d <= t || d >= 256 - t);
          }
          ASSERT_EQ((maybe >> k) & 1u, passes ? 1u : 0u)
              << std::hex << other[i + k] << " " << px[i + k] << std::dec << " t " << t;
        }
      }
    }
  }
  for (unsigned bits = 0; bits < 256; ++bits) {
    unsigned pairs = 0;
    for (int k = 0; k < 8; ++k) pairs |= ((bits >> k) & 1u) * (3u << (2 * k));
    ASSERT_EQ(PairsOfBits8(bits), pairs);
  }
  for (int round = 0; round < 1000; ++round) {
    const uint64_t v = (static_cast<uint64_t>(r.Word()) << 32 | r.Word()) &
                       (static_cast<uint64_t>(r.Word()) << 32 | r.Word());
    int reference = 0;
    for (int k = 0; k < 64; ++k) reference += static_cast<int>((v >> k) & 1u);
    ASSERT_EQ(BitCount(v), reference);
  }
  EXPECT_EQ(BitCount(~uint64_t{0}), 64);
#else
  GTEST_SKIP() << "no sixteen-pixel tests in this build";
#endif
}

TEST(FastPaths, CountSimilarMatchesThePlainLoop) {
  Random r;
  std::vector<uint32_t> palette = {0x00102030u, 0x00FFFFFFu, 0x00000000u, 0x00808080u};
  const std::vector<uint32_t> px = r.Pixels(4096, palette);
  for (int round = 0; round < 4000; ++round) {
    const size_t start = static_cast<size_t>(r.Between(0, 40));
    const size_t n = static_cast<size_t>(r.Between(0, round % 10 == 0 ? 4000 : 70));
    const uint32_t color = r.OneIn(4) ? r.Word() : palette[r.Between(0, 3)] ^ (r.Word() & 0x03030303u);
    const int32_t t = r.Tolerance();
    int64_t ref = 0;
    for (size_t i = 0; i < n; ++i) ref += RefDistance(px[start + i], ValueOf(color)) <= t;
    ASSERT_EQ(CountSimilarPlain(px.data() + start, n, color, t), ref);
    ASSERT_EQ(CountSimilar(px.data() + start, n, color, t), ref)
        << "start " << start << " n " << n << " color " << std::hex << color << std::dec
        << " t " << t;
  }
}

TEST(FastPaths, FindMultiColorMatchesThePlainSearch) {
  Random r;
  int found = 0;
  for (int round = 0; round < 6000; ++round) {
    std::vector<uint32_t> palette;
    for (int i = 0, k = r.Between(1, 4); i < k; ++i) palette.push_back(r.Word() & 0x00FFFFFFu);
    // Narrow rows test the edges of the eight-pixel blocks, wide ones their
    // insides.
    const int32_t width = round % 3 == 0 ? r.Between(9, 150) : r.Between(1, 37);
    const int32_t height = r.Between(1, 12);
    // Mostly whole rows, as a snapshot has; sometimes a short last row.
    const int32_t n = width * height - (r.OneIn(5) ? r.Between(0, width - 1) : 0);
    const std::vector<uint32_t> px = r.Pixels(static_cast<size_t>(n), palette);
    const uint32_t first = palette[r.Between(0, static_cast<int32_t>(palette.size()) - 1)];
    std::vector<int32_t> values;
    for (int i = 0, k = r.Between(0, 10); i < k; ++i) {
      const int32_t c = static_cast<int32_t>(ValueOf(palette[r.Between(0, static_cast<int32_t>(palette.size()) - 1)]));
      values.push_back(i % 3 == 2 ? (r.OneIn(3) ? -c : c) : r.Offset());
    }
    const int32_t t = r.Tolerance();
    const int32_t iType = r.OneIn(20) ? r.Between(-2, 3) : r.Between(0, 1);
    const int64_t ref = RefMulti(px, n, width, ValueOf(first), values, t, iType);
    const int32_t* v = values.empty() ? nullptr : values.data();
    ASSERT_EQ(FindMultiColorIndexPlain(px.data(), n, width, first, v, values.size(), t, iType), ref);
    ASSERT_EQ(FindMultiColorIndex(px.data(), n, width, first, v, values.size(), t, iType), ref)
        << "round " << round << " width " << width << " n " << n << " t " << t
        << " iType " << iType;
    ASSERT_EQ(FindMultiColorIndexByMasks(px.data(), n, width, first, v, values.size(), t, iType),
              ref)
        << "round " << round << " width " << width << " n " << n << " t " << t
        << " iType " << iType;
    found += ref >= 0;
    // The row scan against its plain twin, on bands of rows, both ways (the
    // search scans only at a tolerance of 0 or more).
    const MultiColorCall call{px.data(), n, width, first, v, values.size() / 3, t < 0 ? 0 : t};
    const int64_t rowCount = call.rows();
    for (int64_t r0 = 0; r0 < rowCount; r0 += 1 + r0 / 2) {
      const int64_t r1 = std::min<int64_t>(rowCount, r0 + r.Between(1, 5));
      ASSERT_EQ(ScanMultiColorRows<true>(call, r0, r1, -1), ScanMultiColorRowsPlain<true>(call, r0, r1))
          << "round " << round << " rows " << r0 << ".." << r1;
      ASSERT_EQ(ScanMultiColorRows<false>(call, r0, r1, -1),
                ScanMultiColorRowsPlain<false>(call, r0, r1))
          << "round " << round << " rows " << r0 << ".." << r1;
      // Over a budget the scan stops with kOverBudget or answers as before.
      const int64_t budgeted = ScanMultiColorRows<true>(call, r0, r1, 0);
      ASSERT_TRUE(budgeted == ScanMultiColorRowsPlain<true>(call, r0, r1) || budgeted == kOverBudget)
          << "round " << round;
    }
  }
  // The random cases must reach matches as well as misses to compare anything.
  EXPECT_GT(found, 1000);
  EXPECT_LT(found, 5000);
}

TEST(FastPaths, FindShapeMatchesThePlainSearch) {
  Random r;
  int found = 0;
  for (int round = 0; round < 6000; ++round) {
    std::vector<uint32_t> palette;
    for (int i = 0, k = r.Between(1, 3); i < k; ++i) palette.push_back(r.Word() & 0x00FFFFFFu);
    if (r.OneIn(4)) palette.push_back(0x00000000u);
    if (r.OneIn(4)) palette.push_back(0x00FFFFFFu);
    const int32_t width = round % 3 == 0 ? r.Between(9, 150) : r.Between(1, 30);
    const int32_t height = r.Between(1, 10);
    const int32_t n = width * height - (r.OneIn(5) ? r.Between(0, width - 1) : 0);
    const std::vector<uint32_t> px = r.Pixels(static_cast<size_t>(n), palette);
    std::vector<int32_t> values;
    for (int i = 0, k = r.Between(0, 10); i < k; ++i) {
      values.push_back(i % 3 == 2 ? r.Between(-1, 2) : r.Offset());
    }
    const int32_t t = r.Tolerance();
    const int64_t ref = RefShape(px, n, width, values, t);
    const int32_t* v = values.empty() ? nullptr : values.data();
    ASSERT_EQ(FindShapeIndexPlain(px.data(), n, width, v, values.size(), t), ref);
    ASSERT_EQ(FindShapeIndex(px.data(), n, width, v, values.size(), t), ref)
        << "round " << round << " width " << width << " n " << n << " t " << t;
    found += ref >= 0;
    const ShapeRows rows(px.data(), n, width, v, values.size() / 3, t);
    for (int64_t row = 0; row * width < n; ++row) {
      int64_t work = 0, plainWork = 0;
      const int64_t answer = rows.FirstInRowPlain(row, plainWork);
      ASSERT_EQ(rows.FirstInRow(row, work, -1), answer) << "round " << round << " row " << row;
      // Over a budget the scan stops with kOverBudget or answers as before.
      work = 0;
      const int64_t budgeted = rows.FirstInRow(row, work, 0);
      ASSERT_TRUE(budgeted == answer || budgeted == kOverBudget) << "round " << round;
    }
  }
  EXPECT_GT(found, 1000);
  EXPECT_LT(found, 5000);
}


// A lattice screen: a background with dots of another color (sometimes one
// step away from it) repeating in both directions, now and then one
// missing; with `oddOneIn`, a pixel in that many of any color. Byte 3
// random.
struct Lattice {
  Lattice(Random& r, int32_t mostWidth, int32_t mostHeight, int32_t mostPeriod, int oddOneIn)
      : background(r.Word() & 0x00FFFFFFu),
        dot(r.OneIn(4) ? background ^ 0x00010101u : r.Word() & 0x00FFFFFFu),
        width(r.Between(8, mostWidth)), height(r.Between(8, mostHeight)),
        periodX(r.Between(2, mostPeriod)), periodY(r.Between(2, mostPeriod)),
        n(width * height - (r.OneIn(6) ? r.Between(0, width - 1) : 0)),
        px(static_cast<size_t>(n)) {
    for (int32_t i = 0; i < n; ++i) {
      const bool onDot = (i % width) % periodX == 0 && (i / width) % periodY == 0;
      uint32_t c = onDot && !r.OneIn(30) ? dot : background;
      if (oddOneIn > 0 && r.OneIn(oddOneIn)) c ^= r.Word() & 0x00FFFFFFu;
      px[i] = c | (r.Word() & 0xFF000000u);
    }
  }
  uint32_t background, dot;
  int32_t width, height, periodX, periodY, n;
  std::vector<uint32_t> px;
};

// Lattice screens with patterns of every offset of a window, so that nearly
// every candidate passes the first color and many groups before one fails.
// The search turns to rows of bits there; it must answer as the plain
// search in either direction.
TEST(FastPaths, LatticeScreensMatchThePlainSearch) {
  Random r;
  int found = 0;
  const int rounds = 300;
  for (int round = 0; round < rounds; ++round) {
    const Lattice l(r, 300, 90, 24, 0);
    const uint32_t background = l.background, dot = l.dot;
    const int32_t width = l.width, height = l.height, periodX = l.periodX, periodY = l.periodY;
    const int32_t n = l.n;
    const std::vector<uint32_t>& px = l.px;
    // The window's offsets in list order, each asking for the background
    // (sometimes "not the dot"), now and then a group of the dot's color.
    std::vector<int32_t> values;
    const int32_t windowX = r.Between(1, periodX + 2), windowY = r.Between(1, periodY + 2);
    const int32_t fromX = r.Between(-2, 0), fromY = r.Between(-2, 0);
    const int32_t b = static_cast<int32_t>(ValueOf(background)), d = static_cast<int32_t>(ValueOf(dot));
    for (int32_t y = 0; y < windowY; ++y) {
      for (int32_t x = 0; x < windowX; ++x) {
        values.insert(values.end(), {fromX + x, fromY + y, r.OneIn(5) ? -d : r.OneIn(40) ? d : b});
      }
    }
    const int32_t t = r.OneIn(4) ? r.Between(0, 8) : 0;
    const uint32_t first = r.OneIn(8) ? dot : background;
    for (const int32_t iType : {kScanForward, kScanBackward}) {
      const int64_t ref = RefMulti(px, n, width, ValueOf(first), values, t, iType);
      ASSERT_EQ(FindMultiColorIndex(px.data(), n, width, first, values.data(), values.size(), t,
                                    iType),
                ref)
          << "round " << round << " " << width << "x" << height << " periods " << periodX << ","
          << periodY << " window " << windowX << "x" << windowY << " t " << t << " iType " << iType;
      ASSERT_EQ(FindMultiColorIndexByMasks(px.data(), n, width, first, values.data(),
                                           values.size(), t, iType),
                ref)
          << "round " << round;
      found += ref >= 0;
    }
  }
  EXPECT_GT(found, rounds / 5);
  EXPECT_LT(found, rounds * 9 / 5);
}

// FindShape on the same kind of lattice screens, with a shape of every
// offset of a window, mostly same-groups: a band of few colors is searched
// with rows of bits for each color's candidates.
TEST(FastPaths, ShapeOnLatticeScreensMatchesThePlainSearch) {
  Random r;
  int matches = 0;
  for (int round = 0; round < 300; ++round) {
    // Now and then a pixel of another color, so that some bands have many.
    const Lattice l(r, 200, 70, 16, 400);
    std::vector<int32_t> values;
    const int32_t windowX = r.Between(2, l.periodX + 2), windowY = r.Between(4, l.periodY + 4);
    for (int32_t y = 0; y < windowY; ++y) {
      for (int32_t x = 0; x < windowX; ++x) {
        values.insert(values.end(), {x - r.Between(0, 1), y - r.Between(0, 1), r.OneIn(12) ? 0 : 1});
      }
    }
    const int32_t t = r.OneIn(3) ? r.Tolerance() : 0;
    const int64_t ref = RefShape(l.px, l.n, l.width, values, t);
    ASSERT_EQ(FindShapeIndex(l.px.data(), l.n, l.width, values.data(), values.size(), t), ref)
        << "round " << round << " " << l.width << "x" << l.height << " periods " << l.periodX
        << "," << l.periodY << " window " << windowX << "x" << windowY << " t " << t;
    matches += ref >= 0;
  }
  EXPECT_GT(matches, 30);
  EXPECT_LT(matches, 270);
}

// Long patterns whose groups repeat (few offsets, few colors): the searches
// test each distinct group once, the rarest first, and must still give the
// plain search's answer in list order.
TEST(FastPaths, LongPatternsWithRepeatedGroupsMatchThePlainSearch) {
  Random r;
  int found = 0, rounds = 0;
  for (int round = 0; round < 3000; ++round, ++rounds) {
    std::vector<uint32_t> palette;
    // One color in half the rounds, so that long patterns match too.
    for (int i = 0, k = r.OneIn(2) ? 1 : r.Between(2, 3); i < k; ++i) {
      palette.push_back(r.Word() & 0x00FFFFFFu);
    }
    const int32_t width = r.OneIn(2) ? r.Between(9, 80) : r.Between(1, 20);
    const int32_t height = r.Between(1, 10);
    const int32_t n = width * height - (r.OneIn(5) ? r.Between(0, width - 1) : 0);
    const std::vector<uint32_t> px = r.Pixels(static_cast<size_t>(n), palette);
    const int32_t groups = r.Between(2, 40);
    std::vector<int32_t> values;
    const bool shape = round % 2 == 1;
    for (int g = 0; g < groups; ++g) {
      values.push_back(r.Between(-2, 2));
      values.push_back(r.Between(-2, 2));
      // On one color, mostly groups that can hold there.
      const bool rarely = palette.size() == 1 && !r.OneIn(12);
      if (shape) {
        values.push_back(rarely ? 1 : r.Between(-1, 2));
      } else {
        const int32_t c = static_cast<int32_t>(
            ValueOf(palette[r.Between(0, static_cast<int32_t>(palette.size()) - 1)]));
        values.push_back(!rarely && r.OneIn(4) ? -c : c);
      }
    }
    if (r.OneIn(3)) values.push_back(r.Between(-2, 2));  // a last group cut short
    const int32_t t = r.OneIn(8) ? r.Tolerance() : r.Between(0, 30);
    int64_t ref, fast;
    if (shape) {
      ref = RefShape(px, n, width, values, t);
      fast = FindShapeIndex(px.data(), n, width, values.data(), values.size(), t);
    } else {
      const uint32_t first = palette[r.Between(0, static_cast<int32_t>(palette.size()) - 1)];
      const int32_t iType = r.Between(0, 1);
      ref = RefMulti(px, n, width, ValueOf(first), values, t, iType);
      fast = FindMultiColorIndex(px.data(), n, width, first, values.data(), values.size(), t,
                                 iType);
    }
    ASSERT_EQ(fast, ref) << "round " << round << (shape ? " shape" : " color") << " width "
                         << width << " n " << n << " groups " << groups << " t " << t;
    found += ref >= 0;
  }
  EXPECT_GT(found, rounds / 10);
  EXPECT_LT(found, rounds * 9 / 10);
}

}  // namespace
}  // namespace vesk
