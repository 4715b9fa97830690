// The color target of the whole-screen methods, the similarity test, its
// table-driven form and the color matcher of the searches built on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "color/similarity.h"
#include "search/row_kernels.h"
#include "search/screen_scan.h"

namespace vesk {
namespace {

TEST(ParseColorTargetTest, ReadsTheLastSixCharacters) {
  struct Case {
    const char* text;
    uint8_t b0, b1, b2;
  };
  const Case cases[] = {
      {"2050FF", 0x20, 0x50, 0xFF},
      {"#2050FF", 0x20, 0x50, 0xFF},
      {"0x2050ff", 0x20, 0x50, 0xFF},
      {"AB2050FF", 0x20, 0x50, 0xFF},
      {"zzzz2050FF", 0x20, 0x50, 0xFF},
      {"50FF", 0, 0, 0},
      {"FFFFF", 0, 0, 0},
      {"", 0, 0, 0},
      {"2050GF", 0x20, 0x50, 0},
      {"201G34", 0x20, 0x01, 0},
      {"G01234", 0, 0, 0},
      {"ff00zz", 0xFF, 0x00, 0},
      {"abcdef", 0xAB, 0xCD, 0xEF},
      // As the formatted input does: white space before a field is skipped,
      // a field may be one digit, a sign belongs to the field.
      {" 1 2 3", 0x01, 0x02, 0x03},
      {"-1-2-3", 0xFF, 0xFE, 0xFD},
      {"+1+2+3", 0x01, 0x02, 0x03},
      {"0x0x0x", 0, 0, 0},
      {"\xC0\xC1\xC2\xC3\xC4\xC5", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const ColorTarget t = ParseColorTarget(c.text);
    EXPECT_EQ(t.bytes[0], c.b0) << '"' << c.text << '"';
    EXPECT_EQ(t.bytes[1], c.b1) << '"' << c.text << '"';
    EXPECT_EQ(t.bytes[2], c.b2) << '"' << c.text << '"';
  }
}

TEST(ColorSimilarityTest, MatchesTheTableExactly) {
  struct Case {
    uint8_t a[3], b[3];
    double similarity;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 1.0},
      {{0, 0, 0}, {1, 0, 0}, 0.9373776003509636},
      {{0, 0, 0}, {1, 1, 1}, 0.9373775794768409},
      {{0, 0, 0}, {2, 0, 0}, 0.9114385309676368},
      {{0, 0, 0}, {3, 0, 0}, 0.8915347859609445},
      {{0, 0, 0}, {5, 5, 5}, 0.8599719921242422},
      {{0, 0, 0}, {10, 0, 0}, 0.8019704954505082},
      {{100, 100, 100}, {110, 100, 100}, 0.8019704954505082},
      {{0, 0, 0}, {11, 0, 0}, 0.7923049024856732},
      {{16, 32, 48}, {18, 32, 45}, 0.8990243742522837},
      {{0, 0, 0}, {128, 0, 0}, 0.29150807338572504},
      {{0, 0, 0}, {254, 0, 0}, 0.0019626828830265897},
      {{0, 0, 0}, {255, 0, 0}, -2.760870687623651e-8},
      {{0, 0, 0}, {255, 255, 255}, -2.891589656606186e-8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorSimilarity(c.a, c.b), c.similarity)
        << int(c.b[0]) << "," << int(c.b[1]) << "," << int(c.b[2]);
    EXPECT_EQ(ColorSimilarity(c.b, c.a), c.similarity);  // either order
  }
}

TEST(ColorSimilarityTest, ThresholdBoundaries) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    uint8_t b[3];
    float threshold;
    bool similar;
  };
  const Case cases[] = {
      {{10, 0, 0}, 0.8f, true},  {{0, 10, 0}, 0.8f, true},
      {{0, 0, 10}, 0.8f, true},  {{11, 0, 0}, 0.8f, false},
      {{0, 0, 11}, 0.8f, false}, {{2, 0, 0}, 0.9f, true},
      {{0, 2, 0}, 0.9f, true},   {{3, 0, 0}, 0.9f, false},
      {{1, 0, 0}, 0.95f, false}, {{0, 0, 0}, 0.95f, true},
      // 0.9373776f widens to 0.93737757..., just below the similarity of a
      // one-step difference; the next float up lies above it.
      {{1, 0, 0}, 0.9373776f, true},
      {{1, 0, 0}, 0.93737763f, false},
      {{1, 1, 1}, 0.9373776f, true},
      {{0, 0, 0}, 1.0f, true},   {{1, 0, 0}, 1.0f, false},
      {{0, 0, 1}, 1.0f, false},  {{0, 0, 0}, 1.0000001f, false},
      {{0, 0, 0}, 2.0f, false},  {{0, 0, 0}, kNaN, false},
      {{255, 255, 255}, kNaN, false},
      {{254, 0, 0}, 0.0f, true}, {{255, 255, 254}, 0.0f, true},
      {{255, 0, 0}, 0.0f, false}, {{0, 0, 255}, 0.0f, false},
      {{255, 255, 255}, 0.0f, false}, {{255, 255, 255}, -1.0f, true},
      {{255, 255, 255}, -2.9e-8f, true}, {{255, 255, 255}, -2.8e-8f, false},
  };
  const uint8_t black[3] = {0, 0, 0};
  for (const Case& c : cases) {
    EXPECT_EQ(IsColorSimilar(black, c.b, c.threshold), c.similar)
        << int(c.b[0]) << "," << int(c.b[1]) << "," << int(c.b[2]) << " at "
        << c.threshold;
    EXPECT_EQ(SimilarityTest(c.threshold).Passes(black, c.b), c.similar);
  }
}

// Thresholds at and around the places where answers change.
std::vector<float> Thresholds() {
  std::vector<float> t = {0.0f,       0.5f,       0.8f,      0.9f,
                          0.9373776f, 0.93737763f, 0.95f,     1.0f,
                          1.0000001f, 1.5f,       -1.0f,     -2.8e-8f,
                          -2.9e-8f,   0.29150807f, 0.0019626829f,
                          0.8019705f, 0.8019704f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  return t;
}

// Every triple of channel differences, at every threshold: the table form
// answers as the formula does, nothing beyond the near bound passes and
// everything within the sure bound does.
TEST(SimilarityTestTest, AgreesWithTheFormulaOnEveryDifference) {
  const uint8_t black[3] = {0, 0, 0};
  const ColorTarget blackTarget;
  for (float t : Thresholds()) {
    const SimilarityTest test(t);
    const ColorMatcher matcher(blackTarget, t);
    long mismatches = 0;
    for (int d0 = 0; d0 < 256; ++d0) {
      for (int d1 = 0; d1 < 256; ++d1) {
        for (int d2 = 0; d2 < 256; ++d2) {
          const uint8_t b[3] = {uint8_t(d0), uint8_t(d1), uint8_t(d2)};
          const bool plain = IsColorSimilar(black, b, t);
          if (test.PassesDifferences(d0, d1, d2) != plain) ++mismatches;
          if (matcher.Matches(b) != plain) ++mismatches;
          const int largest = std::max({d0, d1, d2});
          if (plain && largest > test.maxChannelDifference()) ++mismatches;
          if (!plain && largest <= test.maxSureDifference()) ++mismatches;
        }
      }
    }
    EXPECT_EQ(mismatches, 0) << "threshold " << t;
  }
}

// Each bound of the table is the one a plain binary search over every S2
// finds, at the listed thresholds and at random ones; the near and sure
// bounds are those their definitions give over that table: the largest m
// that some S1 of m..3m admits with S2 = m^2, and the largest m up to which
// every S1 of 0..3m admits S2 = m * S1.
TEST(SimilarityTestTest, TableBoundsAreThoseOfAPlainSearch) {
  std::mt19937 rng(20261227);
  std::vector<float> thresholds = Thresholds();
  for (int k = 0; k < 40; ++k) {
    thresholds.push_back(std::uniform_real_distribution<float>(-0.2f, 1.0f)(rng));
  }
  for (float t : thresholds) {
    const SimilarityTest test(t);
    int32_t table[SimilarityTest::kMaxSum + 1];
    for (int32_t s1 = 0; s1 <= SimilarityTest::kMaxSum; ++s1) {
      int32_t expected = -1;
      if (SimilarityOfSums(s1, 0) >= static_cast<double>(t)) {
        int32_t lo = 0, hi = 3 * 255 * 255;
        while (lo < hi) {
          const int32_t mid = lo + (hi - lo + 1) / 2;
          if (SimilarityOfSums(s1, mid) >= static_cast<double>(t)) lo = mid; else hi = mid - 1;
        }
        expected = lo;
      }
      ASSERT_EQ(test.maxSumOfSquares(s1), expected) << "threshold " << t << " S1 " << s1;
      table[s1] = expected;
    }
    int32_t nearBound = -1, sureBound = -1;
    for (int32_t m = 255; m >= 0 && nearBound < 0; --m)
      for (int32_t s1 = m; s1 <= 3 * m; ++s1)
        if (table[s1] >= m * m) nearBound = m;
    for (int32_t m = 0; m <= 255; ++m) {
      bool sure = true;
      for (int32_t s1 = 0; s1 <= 3 * m; ++s1) sure = sure && table[s1] >= m * s1;
      if (!sure) break;
      sureBound = m;
    }
    EXPECT_EQ(test.maxChannelDifference(), nearBound) << "threshold " << t;
    EXPECT_EQ(test.maxSureDifference(), sureBound) << "threshold " << t;
  }
}

TEST(SimilarityTestTest, AgreesOnRandomPairs) {
  std::mt19937 rng(20261222);
  for (float t : Thresholds()) {
    for (int k = 0; k < 50; ++k) {
      ColorTarget target;
      for (auto& v : target.bytes) v = static_cast<uint8_t>(rng());
      const ColorMatcher matcher(target, t);
      for (int i = 0; i < 2000; ++i) {
        uint8_t p[3];
        for (int c = 0; c < 3; ++c) {
          // Mostly near the target, where the answers change.
          const int spread = (i % 3 == 0) ? 256 : 12;
          const int v = target.bytes[c] + static_cast<int>(rng() % (2 * spread + 1)) - spread;
          p[c] = static_cast<uint8_t>(std::min(255, std::max(0, v)));
        }
        ASSERT_EQ(matcher.Matches(p), IsColorSimilar(target.bytes, p, t))
            << "threshold " << t;
      }
    }
  }
}

TEST(SimilarityTestTest, NothingPassesAboveOneOrAtNaN) {
  const float none[] = {1.0000001f, 2.0f, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity()};
  for (float t : none) EXPECT_TRUE(SimilarityTest(t).PassesNothing()) << t;
  const float some[] = {1.0f, 0.0f, -1.0f};
  for (float t : some) EXPECT_FALSE(SimilarityTest(t).PassesNothing()) << t;
  EXPECT_EQ(SimilarityTest(1.0f).maxChannelDifference(), 0);
  EXPECT_EQ(SimilarityTest(-1.0f).maxChannelDifference(), 255);
}

// The row kernels against a plain loop over the row, in both directions and
// on every span of short rows.
TEST(ColorMatcherTest, RowKernelsAgreeWithThePlainLoop) {
  std::mt19937 rng(7);
  const float thresholds[] = {0.0f, 0.5f, 0.8f, 0.9f, 1.0f, 1.5f};
  const uint32_t bpp = 4;
  {
    for (int trial = 0; trial < 600; ++trial) {
      const int32_t width = 1 + static_cast<int32_t>(rng() % 70);
      std::vector<uint32_t> words(static_cast<size_t>(width));
      uint8_t* const row = reinterpret_cast<uint8_t*>(words.data());
      ColorTarget target;
      for (auto& v : target.bytes) v = static_cast<uint8_t>(rng());
      for (size_t i = 0; i < words.size() * bpp; ++i) {
        const int c = static_cast<int>(i % bpp);
        if (c == 3 || rng() % 4 == 0) {
          row[i] = static_cast<uint8_t>(rng());
        } else {
          const int v = target.bytes[c] + static_cast<int>(rng() % 7) - 3;
          row[i] = static_cast<uint8_t>(std::min(255, std::max(0, v)));
        }
      }
      // Sprinkle exact copies of the target.
      for (int k = 0; k < 2; ++k) {
        const size_t at = (rng() % width) * bpp;
        for (int c = 0; c < 3; ++c) row[at + c] = target.bytes[c];
      }
      const float t = thresholds[trial % 6];
      const ColorMatcher matcher(target, t);
      const int32_t c0 = static_cast<int32_t>(rng() % width);
      const int32_t c1 = c0 + static_cast<int32_t>(rng() % (width - c0));
      const auto plain = [&](int32_t c) {
        return IsColorSimilar(target.bytes, row + static_cast<size_t>(c) * bpp, t);
      };
      int32_t first = -1, last = -1;
      for (int32_t c = c0; c <= c1; ++c) {
        if (plain(c)) {
          if (first < 0) first = c;
          last = c;
        }
      }
      EXPECT_EQ(matcher.FirstInRow(words.data(), c0, c1, true), first);
      EXPECT_EQ(matcher.FirstInRow(words.data(), c0, c1, false), last);
      std::vector<uint8_t> out(static_cast<size_t>(c1 - c0 + 1), 9);
      matcher.MatchRow(words.data(), c0, c1, out.data());
      for (int32_t c = c0; c <= c1; ++c)
        ASSERT_EQ(out[c - c0], plain(c) ? 1 : 0) << "column " << c;
      // The kernels against their plain twins, with the matcher's bounds.
      if (matcher.PassesNothing()) continue;
      const auto matches = [&](const uint8_t* p) { return matcher.Matches(p); };
      const int32_t nearBound = matcher.test().maxChannelDifference();
      const int32_t sureBound = matcher.test().maxSureDifference();
      for (bool forward : {true, false}) {
        EXPECT_EQ(FirstMatchInRow(words.data(), c0, c1, forward, target, nearBound, matches),
                  FirstMatchInRowPlain(words.data(), c0, c1, forward, matches));
      }
      std::vector<uint8_t> fast(out.size(), 7), slow(out.size(), 8);
      MatchRow(words.data(), c0, c1, target, nearBound, sureBound, matches, fast.data());
      MatchRowPlain(words.data(), c0, c1, matches, slow.data());
      EXPECT_EQ(fast, slow);
    }
  }
}

// The row's match bits (FindColorBlock's) against their plain twin, the
// matcher's form and the similarity formula, on random rows of every length
// up to a few SIMD widths, at every start column, with pixels in stretches
// of the target, of any color and of colors whose channels lie near the
// target, so that pixels and whole words of them fall outside the near
// window, inside the sure window and between the two, at thresholds where
// the two windows coincide and where they differ.
TEST(RowKernelsTest, MatchRowBitsAgreesWithItsPlainTwin) {
  std::mt19937 rng(20261224);
  const float thresholds[] = {1.0f, 0.95f, 0.9f, 0.85f, 0.8f, 0.5f, 0.0f, -1.0f, 1.5f,
                              std::numeric_limits<float>::quiet_NaN()};
  for (int trial = 0; trial < 3000; ++trial) {
    const int32_t width = 1 + static_cast<int32_t>(rng() % 300);
    ColorTarget target;
    for (uint8_t& b : target.bytes) b = rng() % 4 == 0 ? (rng() % 2 ? 0 : 255) : rng() & 0xFF;
    const int spread = 1 + static_cast<int>(rng() % 24);
    std::vector<uint32_t> row(static_cast<size_t>(width));
    int kind = 0;
    for (int32_t x = 0, left = 0; x < width; ++x, --left) {
      if (left == 0) {
        kind = static_cast<int>(rng() % 4);
        left = 1 + static_cast<int>(rng() % (rng() % 2 ? 8 : 200));
      }
      uint8_t* p = reinterpret_cast<uint8_t*>(row.data() + x);
      for (int c = 0; c < 4; ++c) {
        if (c == 3 || kind == 0) {
          p[c] = static_cast<uint8_t>(rng());  // the fourth byte, or any color
        } else if (kind == 1) {
          p[c] = target.bytes[c];
        } else {
          const int v = target.bytes[c] + static_cast<int>(rng() % (2 * spread + 1)) - spread;
          p[c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
        }
      }
    }
    const float t = thresholds[rng() % 10];
    const ColorMatcher matcher(target, t);
    const int32_t c0 = static_cast<int32_t>(rng() % width);
    const int32_t c1 = c0 + static_cast<int32_t>(rng() % (width - c0));
    const size_t words = BitWordsFor(static_cast<size_t>(c1 - c0) + 1);
    // Each writes exactly the words of the span; the one after is kept.
    const uint64_t guard = 0x5A5A5A5A5A5A5A5Aull;
    std::vector<uint64_t> viaMatcher(words + 1, guard), plain(words + 1, ~guard);
    plain.back() = guard;
    matcher.MatchRowBits(row.data(), c0, c1, viaMatcher.data());
    const auto matches = [&](const uint8_t* p) { return matcher.Matches(p); };
    MatchRowBitsPlain(row.data(), c0, c1, matches, plain.data());
    ASSERT_EQ(viaMatcher, plain) << "columns " << c0 << ".." << c1 << ", threshold " << t;
    if (!matcher.PassesNothing()) {
      std::vector<uint64_t> fast(words + 1, 0);
      fast.back() = guard;
      MatchRowBits(row.data(), c0, c1, target, matcher.test().maxChannelDifference(),
                   matcher.test().maxSureDifference(), matches, fast.data());
      ASSERT_EQ(fast, plain) << "columns " << c0 << ".." << c1 << ", threshold " << t;
    }
    for (int32_t c = c0; c <= c1; ++c) {
      const size_t i = static_cast<size_t>(c - c0);
      const bool similar =
          IsColorSimilar(target.bytes, reinterpret_cast<const uint8_t*>(row.data() + c), t);
      ASSERT_EQ((plain[i / 64] >> (i % 64)) & 1, similar ? 1u : 0u) << "column " << c;
    }
  }
}

// Two rows of random pixels that differ in a few places, or only in their
// fourth bytes: the row comparison answers as its plain twin and as the
// pixels themselves.
TEST(RowKernelsTest, SameColorsAgreesWithThePlainLoop) {
  std::mt19937 rng(29);
  for (int trial = 0; trial < 3000; ++trial) {
    const size_t n = rng() % 100;
    std::vector<uint32_t> a(n), b(n);
    for (size_t i = 0; i < n; ++i) a[i] = b[i] = rng();
    for (size_t i = 0; i < n; ++i) b[i] ^= (rng() & 0xFF) << 24;  // the fourth bytes
    bool same = true;
    if (n > 0 && trial % 2) {
      const size_t at = rng() % n;
      b[at] ^= 1u << (rng() % 24);
      same = false;
    }
    EXPECT_EQ(SameColorsPlain(a.data(), b.data(), n), same) << "n " << n;
    EXPECT_EQ(SameColors(a.data(), b.data(), n), same) << "n " << n;
  }
}

}  // namespace
}  // namespace vesk
