// The row kernels of the whole-screen searches: the pixels of one image row
// tested against a color target (FindColor's first match, a row's match
// bytes, and as bits FindColorBlock's) and two rows compared
// (IsDisplayDead).
//
// Each kernel has a plain twin (...Plain) that gives the same result on every
// input; the unit tests compare the two on random rows. Where SSE2 is built
// the kernel passes over sixteen pixels at a time that lie outside the
// target's channel window; elsewhere it is its twin.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "color/similarity.h"
#include "simd.h"

namespace vesk {

#if defined(VESK_SSE2)
// Which 32-bit pixels of a 16-byte load have every channel within `bound`
// of the target: each channel inside [lo, hi] = [target - bound, target +
// bound] (saturated at 0 and 255), tested as (v - lo) mod 256 <= hi - lo;
// the fourth byte's window is 0..255.
class ChannelWindow {
 public:
  ChannelWindow(const ColorTarget& t, int32_t bound) {
    uint8_t lo[4], span[4];
    for (int i = 0; i < 3; ++i) {
      lo[i] = static_cast<uint8_t>(std::max(0, t.bytes[i] - bound));
      span[i] = static_cast<uint8_t>(std::min(255, t.bytes[i] + bound) - lo[i]);
    }
    lo[3] = 0;
    span[3] = 255;
    uint32_t l, s;
    std::memcpy(&l, lo, 4);
    std::memcpy(&s, span, 4);
    lo_ = _mm_set1_epi32(static_cast<int32_t>(l));
    span_ = _mm_set1_epi32(static_cast<int32_t>(s));
  }
  // 0xFFFFFFFF in the lanes of the pixels inside the window.
  __m128i Inside(__m128i v) const {
    return _mm_cmpeq_epi32(Outside(v), _mm_setzero_si128());
  }
  // Zero in the lanes of the pixels inside the window, nonzero elsewhere.
  __m128i Outside(__m128i v) const {
    return _mm_subs_epu8(_mm_sub_epi8(v, lo_), span_);
  }

 private:
  __m128i lo_, span_;
};

inline __m128i LoadPixels4(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// A bit for each of the 16 pixels at p that lies inside the window (bit i
// for pixel i). The signed packs keep a lane zero exactly when it was zero.
inline int Inside16(const ChannelWindow& w, const uint32_t* p) {
  const __m128i a = _mm_packs_epi32(w.Outside(LoadPixels4(p)), w.Outside(LoadPixels4(p + 4)));
  const __m128i b =
      _mm_packs_epi32(w.Outside(LoadPixels4(p + 8)), w.Outside(LoadPixels4(p + 12)));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_packs_epi16(a, b), _mm_setzero_si128()));
}
#endif

inline const uint8_t* PixelBytes(const uint32_t* row, int32_t c) {
  return reinterpret_cast<const uint8_t*>(row + c);
}

// The first column from c0 to c1 (c0 <= c1) of the row whose pixel passes
// `matches` (a test of its blue, green and red bytes), walking left to right
// when `forward`, right to left otherwise; -1 when none passes. The kernel
// takes it that no pixel with a channel farther than `nearBound` from the
// target's passes.
template <class Matches>
int32_t FirstMatchInRowPlain(const uint32_t* row, int32_t c0, int32_t c1, bool forward,
                             const Matches& matches) {
  if (forward) {
    for (int32_t c = c0; c <= c1; ++c)
      if (matches(PixelBytes(row, c))) return c;
  } else {
    for (int32_t c = c1; c >= c0; --c)
      if (matches(PixelBytes(row, c))) return c;
  }
  return -1;
}

template <class Matches>
int32_t FirstMatchInRow(const uint32_t* row, int32_t c0, int32_t c1, bool forward,
                        const ColorTarget& target, int32_t nearBound, const Matches& matches) {
#if defined(VESK_SSE2)
  // Chunks of 16 pixels without a pixel near the target are passed over;
  // the others are tested pixel by pixel, in the walk's direction.
  const ChannelWindow near(target, nearBound);
  if (forward) {
    int32_t c = c0;
    for (; static_cast<int64_t>(c) + 16 <= static_cast<int64_t>(c1) + 1; c += 16) {
      const int bits = Inside16(near, row + c);
      if (bits == 0) continue;
      for (int32_t i = 0; i < 16; ++i)
        if ((bits >> i & 1) && matches(PixelBytes(row, c + i))) return c + i;
    }
    return c <= c1 ? FirstMatchInRowPlain(row, c, c1, true, matches) : -1;
  }
  int32_t c = c1;  // the next chunk is c - 15 .. c
  for (; static_cast<int64_t>(c) - 15 >= c0; c -= 16) {
    const int bits = Inside16(near, row + c - 15);
    if (bits == 0) continue;
    for (int32_t i = 15; i >= 0; --i)
      if ((bits >> i & 1) && matches(PixelBytes(row, c - 15 + i))) return c - 15 + i;
  }
  return c >= c0 ? FirstMatchInRowPlain(row, c0, c, false, matches) : -1;
#else
  (void)target;
  (void)nearBound;
  return FirstMatchInRowPlain(row, c0, c1, forward, matches);
#endif
}

// out[i] = 1 when the pixel of column c0 + i (c0 <= c1) passes `matches`,
// else 0. The kernel takes it that no pixel with a channel farther than
// `nearBound` from the target's passes, and that every pixel whose channels
// are all within `sureBound` (-1: none is sure) passes.
template <class Matches>
void MatchRowPlain(const uint32_t* row, int32_t c0, int32_t c1, const Matches& matches,
                   uint8_t* out) {
  for (int32_t c = c0; c <= c1; ++c) out[c - c0] = matches(PixelBytes(row, c)) ? 1 : 0;
}

#if defined(VESK_SSE2)
// MatchRow's chunks of sixteen pixels from c0 on, with a sure window or
// (kAnySure false) none; answers the first column it left.
template <bool kAnySure, class Matches>
int32_t MatchRow16(const uint32_t* row, int32_t c0, int32_t c1, const ChannelWindow& near,
                   const ChannelWindow& sure, const Matches& matches, uint8_t* out) {
  const __m128i ones = _mm_set1_epi8(1);
  int32_t c = c0;
  for (; static_cast<int64_t>(c) + 16 <= static_cast<int64_t>(c1) + 1; c += 16) {
    const uint32_t* p = row + c;
    const __m128i v0 = LoadPixels4(p), v1 = LoadPixels4(p + 4), v2 = LoadPixels4(p + 8),
                  v3 = LoadPixels4(p + 12);
    // One byte a pixel, zero inside the window.
    const __m128i farOut = _mm_packs_epi16(_mm_packs_epi32(near.Outside(v0), near.Outside(v1)),
                                           _mm_packs_epi32(near.Outside(v2), near.Outside(v3)));
    const __m128i sureOut =
        kAnySure ? _mm_packs_epi16(_mm_packs_epi32(sure.Outside(v0), sure.Outside(v1)),
                                   _mm_packs_epi32(sure.Outside(v2), sure.Outside(v3)))
                 : ones;
    const __m128i zero = _mm_setzero_si128();
    const __m128i isSure = _mm_cmpeq_epi8(sureOut, zero);
    const __m128i isNear = _mm_cmpeq_epi8(farOut, zero);
    uint8_t* o = out + (c - c0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_and_si128(isSure, ones));
    int open = _mm_movemask_epi8(_mm_andnot_si128(isSure, isNear));
    while (open != 0) {
      int i = 0;
      while (!(open >> i & 1)) ++i;
      o[i] = matches(PixelBytes(row, c + i)) ? 1 : 0;
      open &= open - 1;
    }
  }
  return c;
}
#endif

template <class Matches>
void MatchRow(const uint32_t* row, int32_t c0, int32_t c1, const ColorTarget& target,
              int32_t nearBound, int32_t sureBound, const Matches& matches, uint8_t* out) {
  int32_t c = c0;
#if defined(VESK_SSE2)
  // Sixteen pixels at a time: outside the near window they fail, inside
  // the sure window they pass, and between the two the test decides.
  const ChannelWindow near(target, nearBound);
  const ChannelWindow sure(target, sureBound >= 0 ? sureBound : 0);
  c = sureBound >= 0 ? MatchRow16<true>(row, c0, c1, near, sure, matches, out)
                     : MatchRow16<false>(row, c0, c1, near, sure, matches, out);
#else
  (void)target;
  (void)nearBound;
  (void)sureBound;
#endif
  if (c <= c1) MatchRowPlain(row, c, c1, matches, out + (c - c0));
}

// Words of bits that hold n columns.
constexpr size_t BitWordsFor(size_t n) { return (n + 63) / 64; }

// MatchRow as bits: bit i % 64 of bits[i / 64] set when the pixel of column
// c0 + i passes `matches`, for i from 0 to c1 - c0; the bits of the last word
// past c1 are cleared. Nothing is written when c1 < c0. The kernel takes it,
// as MatchRow does, that no pixel with a channel farther than `nearBound`
// from the target's passes and that every pixel whose channels are all
// within `sureBound` (-1: none is sure) passes.
template <class Matches>
void MatchRowBitsPlain(const uint32_t* row, int32_t c0, int32_t c1, const Matches& matches,
                       uint64_t* bits) {
  if (c1 < c0) return;
  const size_t n = static_cast<size_t>(c1 - c0) + 1;
  for (size_t w = 0; w < BitWordsFor(n); ++w) bits[w] = 0;
  for (size_t i = 0; i < n; ++i)
    if (matches(PixelBytes(row, c0 + static_cast<int32_t>(i)))) bits[i / 64] |= uint64_t{1} << (i % 64);
}

template <class Matches>
void MatchRowBits(const uint32_t* row, int32_t c0, int32_t c1, const ColorTarget& target,
                  int32_t nearBound, int32_t sureBound, const Matches& matches, uint64_t* bits) {
  size_t i = 0;
#if defined(VESK_SSE2)
  // Sixty-four pixels at a time: outside the near window they fail, inside
  // the sure window they pass, and between the two the test decides. Where
  // the two windows are one, no pixel lies between them. Otherwise the
  // window that decided the last sixty-four is tried first: a stretch of the
  // color or of colors far from it costs one window test.
  const size_t n = c1 < c0 ? 0 : static_cast<size_t>(c1 - c0) + 1;
  const ChannelWindow near(target, nearBound);
  const ChannelWindow sure(target, sureBound < 0 ? 0 : sureBound);
  const bool oneWindow = sureBound == nearBound || sureBound < 0;
  const auto inside = [](const ChannelWindow& w, const uint32_t* p) {
    uint64_t word = 0;
    for (int q = 0; q < 4; ++q)
      word |= static_cast<uint64_t>(static_cast<uint32_t>(Inside16(w, p + 16 * q))) << (16 * q);
    return word;
  };
  // Clears the bits of the pixels between the windows that fail the test.
  const auto test = [&](uint64_t open, const uint32_t* p, uint64_t& word) {
    for (; open != 0; open &= open - 1) {
      const int32_t k = __builtin_ctzll(open);
      if (!matches(PixelBytes(p, k))) word &= ~(uint64_t{1} << k);
    }
  };
  constexpr uint64_t kAll = ~uint64_t{0};
  bool sureFirst = false;
  for (; i + 64 <= n; i += 64) {
    const uint32_t* p = row + c0 + i;
    uint64_t word;
    if (oneWindow) {
      // Where no pixel is sure, every pixel inside the near window is tested.
      word = inside(near, p);
      if (sureBound < 0) test(word, p, word);
    } else {
      uint64_t isSure = sureFirst ? inside(sure, p) : 0;
      if (sureFirst && isSure == kAll) {
        word = kAll;
      } else {
        word = inside(near, p);
        if (!sureFirst && word != 0) isSure = inside(sure, p);
        test(word & ~isSure, p, word);
        sureFirst = isSure == kAll;
      }
    }
    bits[i / 64] = word;
  }
#else
  (void)target;
  (void)nearBound;
  (void)sureBound;
#endif
  MatchRowBitsPlain(row, c0 + static_cast<int32_t>(i), c1, matches, bits + i / 64);
}

// Whether the n pixels of a and b have the same blue, green and red (the
// fourth bytes ignored).
inline bool SameColorsPlain(const uint32_t* a, const uint32_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (((a[i] ^ b[i]) & 0x00FFFFFFu) != 0) return false;
  return true;
}

// The same, the differences of sixteen pixels at a time gathered over the
// whole row before they are looked at.
inline bool SameColors(const uint32_t* a, const uint32_t* b, size_t n) {
  size_t i = 0;
#if defined(VESK_SSE2)
  __m128i d0 = _mm_setzero_si128(), d1 = _mm_setzero_si128();
  __m128i d2 = _mm_setzero_si128(), d3 = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    d0 = _mm_or_si128(d0, _mm_xor_si128(LoadPixels4(a + i), LoadPixels4(b + i)));
    d1 = _mm_or_si128(d1, _mm_xor_si128(LoadPixels4(a + i + 4), LoadPixels4(b + i + 4)));
    d2 = _mm_or_si128(d2, _mm_xor_si128(LoadPixels4(a + i + 8), LoadPixels4(b + i + 8)));
    d3 = _mm_or_si128(d3, _mm_xor_si128(LoadPixels4(a + i + 12), LoadPixels4(b + i + 12)));
  }
  const __m128i diff = _mm_and_si128(_mm_or_si128(_mm_or_si128(d0, d1), _mm_or_si128(d2, d3)),
                                     _mm_set1_epi32(0x00FFFFFF));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF) return false;
#endif
  return SameColorsPlain(a + i, b + i, n - i);
}

}  // namespace vesk
