// The per-pixel color tests of the multi-point methods on eight or sixteen
// pixels at once. Each kernel here has a plain test beside it that gives the
// same answer on every input (color/tolerance.h and the plain
// loops below); the unit tests compare the two on random and edge input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "color/tolerance.h"
#include "simd.h"

namespace vesk {

#if defined(VESK_SSE2)
// ColorDistance of eight pixels against one color, compared with a tolerance.
// Each pixel's distance comes out of one sum of absolute byte differences
// (psadbw) over a 64-bit lane that holds that pixel's three color bytes and
// zeros: the even pixels of four are kept in one copy, the odd in another.
class DistanceTest8 {
 public:
  DistanceTest8() = default;
  DistanceTest8(uint32_t colorWord, int32_t tolerance) {
    const int color = static_cast<int>(colorWord & 0x00FFFFFFu);
    // Distances lie in 0..765, so the tolerance bound to -1..765 decides alike
    // and fits a 16-bit lane.
    const int32_t t = tolerance < -1 ? -1 : (tolerance > 765 ? 765 : tolerance);
    evenMask_ = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    oddMask_ = _mm_set_epi32(0x00FFFFFF, 0, 0x00FFFFFF, 0);
    evenTarget_ = _mm_set_epi32(0, color, 0, color);
    oddTarget_ = _mm_set_epi32(color, 0, color, 0);
    tolerance_ = _mm_set1_epi16(static_cast<short>(t));
  }

  // Eight 16-bit lanes in pixel order: the ColorDistance of pixel i of
  // p[0..7] to the color.
  __m128i Distances(const uint32_t* p) const {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
    // 64-bit lanes: (d0, d2), (d1, d3), (d4, d6), (d5, d7).
    const __m128i ae = _mm_sad_epu8(_mm_and_si128(a, evenMask_), evenTarget_);
    const __m128i ao = _mm_sad_epu8(_mm_and_si128(a, oddMask_), oddTarget_);
    const __m128i be = _mm_sad_epu8(_mm_and_si128(b, evenMask_), evenTarget_);
    const __m128i bo = _mm_sad_epu8(_mm_and_si128(b, oddMask_), oddTarget_);
    // 16-bit lanes (d0, 0, d2, 0, d4, 0, d6, 0) and (d1, 0, d3, 0, ...), then
    // the odd ones moved into the gaps.
    const __m128i even = _mm_packs_epi32(ae, be);
    const __m128i odd = _mm_packs_epi32(ao, bo);
    return _mm_or_si128(even, _mm_slli_epi32(odd, 16));
  }

  // Eight 16-bit lanes in pixel order: all-ones where pixel i of p[0..7] is
  // farther than the tolerance from the color.
  __m128i Far(const uint32_t* p) const { return _mm_cmpgt_epi16(Distances(p), tolerance_); }

  // Bits 2i and 2i + 1 set when pixel i of p[0..7] is within the tolerance
  // (the byte mask of the eight 16-bit lanes).
  unsigned NearPairs(const uint32_t* p) const {
    return ~static_cast<unsigned>(_mm_movemask_epi8(Far(p))) & 0xFFFFu;
  }

  // Bit i set when pixel i of p[0..15] is within the tolerance.
  unsigned NearBits16(const uint32_t* p) const {
    const __m128i far = _mm_packs_epi16(Far(p), Far(p + 8));
    return ~static_cast<unsigned>(_mm_movemask_epi8(far)) & 0xFFFFu;
  }

 private:
  __m128i evenMask_, oddMask_, evenTarget_, oddTarget_, tolerance_;
};
// Bits 2i and 2i + 1 set when every color channel of a[i] lies within
// `tolerance` of the same channel of b[i], for i in 0..7.
inline unsigned SamePairs(const uint32_t* a, const uint32_t* b, int32_t tolerance) {
  if (tolerance < 0) return 0;
  if (tolerance >= 255) return 0xFFFFu;
  const __m128i t = _mm_set1_epi8(static_cast<char>(tolerance));
  const __m128i low24 = _mm_set1_epi32(0x00FFFFFF);
  const __m128i zero = _mm_setzero_si128();
  __m128i same[2];
  for (int half = 0; half < 2; ++half) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4 * half));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * half));
    const __m128i diff = _mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x));
    // A channel is within the tolerance when its difference minus the
    // tolerance saturates to 0.
    const __m128i over = _mm_and_si128(_mm_subs_epu8(diff, t), low24);
    same[half] = _mm_cmpeq_epi32(over, zero);
  }
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi32(same[0], same[1])));
}

// Eight 16-bit lanes: ColorDistance(a[i], b[i]) for i in 0..7, by the sums
// of DistanceTest8 with the second pixel of each pair as the color.
inline __m128i PairDistances8(const uint32_t* a, const uint32_t* b) {
  const __m128i even = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
  const __m128i odd = _mm_set_epi32(0x00FFFFFF, 0, 0x00FFFFFF, 0);
  __m128i sums[2][2];
  for (int half = 0; half < 2; ++half) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4 * half));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * half));
    sums[half][0] = _mm_sad_epu8(_mm_and_si128(x, even), _mm_and_si128(y, even));
    sums[half][1] = _mm_sad_epu8(_mm_and_si128(x, odd), _mm_and_si128(y, odd));
  }
  const __m128i evens = _mm_packs_epi32(sums[0][0], sums[1][0]);
  const __m128i odds = _mm_packs_epi32(sums[0][1], sums[1][1]);
  return _mm_or_si128(evens, _mm_slli_epi32(odds, 16));
}

// Bit i set when ColorDistance(a[i], b[i]) is at most `tolerance`, for i
// in 0..15.
inline unsigned NearPairBits16(const uint32_t* a, const uint32_t* b, int32_t tolerance) {
  // Distances lie in 0..765: the tolerance bound to -1..765 decides alike.
  const __m128i t = _mm_set1_epi16(
      static_cast<short>(tolerance < -1 ? -1 : (tolerance > 765 ? 765 : tolerance)));
  const __m128i far = _mm_packs_epi16(_mm_cmpgt_epi16(PairDistances8(a, b), t),
                                      _mm_cmpgt_epi16(PairDistances8(a + 8, b + 8), t));
  return ~static_cast<unsigned>(_mm_movemask_epi8(far)) & 0xFFFFu;
}

// Eight 16-bit lanes: MaxChannelDifference(a[i], b[i]) for i in 0..7.
inline __m128i MaxDifferences8(const uint32_t* a, const uint32_t* b) {
  const __m128i low24 = _mm_set1_epi32(0x00FFFFFF);
  const __m128i low8 = _mm_set1_epi32(0xFF);
  __m128i largest[2];
  for (int half = 0; half < 2; ++half) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4 * half));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * half));
    const __m128i diff =
        _mm_and_si128(_mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x)), low24);
    // Byte 0 of each pixel: the largest of its three channel differences.
    const __m128i m = _mm_max_epu8(_mm_max_epu8(diff, _mm_srli_epi32(diff, 8)),
                                   _mm_srli_epi32(diff, 16));
    largest[half] = _mm_and_si128(m, low8);
  }
  return _mm_packs_epi32(largest[0], largest[1]);
}

// Bit i set for each pixel i of sixteen whose 32-bit lane of excess (four
// lanes in each of e0..e3, in pixel order) is 0. Every lane must lie in 0 ..
// 0xFFFFFF: the signed saturating packs then keep a 0 and make anything
// else at least 1, one byte a pixel.
inline unsigned ZeroBits16(__m128i e0, __m128i e1, __m128i e2, __m128i e3) {
  const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(e0, e1), _mm_packs_epi32(e2, e3));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
}

// Whether every color channel of four pixels lies within `reach` of the same
// channel of one color (ChannelsWithin of color/tolerance.h against that color):
// a box around the color that holds every pixel whose ColorDistance is at
// most `reach`, and only pixels within 3 * `reach`. A channel lies in
// [lo, lo + span] when its byte minus lo, wrapping, is at most span; byte 3
// has lo 0 and span 255, so it never decides.
class ChannelBox4 {
 public:
  ChannelBox4() = default;
  // `reach` of 0 or more (255 or more takes every pixel).
  ChannelBox4(uint32_t colorWord, int32_t reach) {
    uint32_t lo = 0, span = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      const int32_t c = static_cast<int32_t>((colorWord >> shift) & 0xFFu);
      const int32_t low = reach >= c ? 0 : c - reach;
      const int32_t high = reach >= 255 - c ? 255 : c + reach;
      lo |= static_cast<uint32_t>(low) << shift;
      span |= static_cast<uint32_t>(high - low) << shift;
    }
    lo_ = _mm_set1_epi32(static_cast<int>(lo));
    span_ = _mm_set1_epi32(static_cast<int>(span));
  }

  // Bit i set when pixel i of p[0..15] lies in the box.
  unsigned InsideBits16(const uint32_t* p) const {
    return ZeroBits16(Excess(p), Excess(p + 4), Excess(p + 8), Excess(p + 12));
  }

 private:
  // Per byte of p[0..3], how far it lies past its channel's range: 32-bit
  // lanes of 0 where the pixel lies in the box.
  __m128i Excess(const uint32_t* p) const {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_subs_epu8(_mm_sub_epi8(x, lo_), span_);
  }

  __m128i lo_, span_;
};

// Bit i set when every color channel of a[i] lies within `tolerance` of the
// same channel of b[i] (ChannelsWithin of color/tolerance.h), for i in 0..15:
// exactly, or (kExact false, for a tolerance of 0 to 127) as a cheaper
// filter before the exact test that sets it there and perhaps where some
// channel differs by 256 - tolerance or more. The filter takes a channel's
// difference plus the tolerance, wrapping at 256, which is at most twice the
// tolerance for every difference within it.
template <bool kExact>
class ChannelsWithin16 {
 public:
  explicit ChannelsWithin16(int32_t tolerance) : none_(tolerance < 0) {
    const uint32_t t = static_cast<uint32_t>(tolerance < 0 ? 0 : (tolerance > 255 ? 255 : tolerance));
    // Byte 3 may differ by anything.
    if (kExact) {
      bound_ = _mm_set1_epi32(static_cast<int>(0xFF000000u | 0x010101u * t));
    } else {
      tolerance_ = _mm_set1_epi32(static_cast<int>(0x010101u * t));
      bound_ = _mm_set1_epi32(static_cast<int>(0xFF000000u | 0x020202u * t));
    }
  }

  unsigned Bits(const uint32_t* a, const uint32_t* b) const {
    if (kExact && none_) return 0;
    return ZeroBits16(Excess(a, b), Excess(a + 4, b + 4), Excess(a + 8, b + 8),
                      Excess(a + 12, b + 12));
  }

 private:
  __m128i Excess(const uint32_t* a, const uint32_t* b) const {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i d = kExact ? _mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x))
                             : _mm_add_epi8(_mm_sub_epi8(x, y), tolerance_);
    return _mm_subs_epu8(d, bound_);
  }

  bool none_;
  __m128i tolerance_ = _mm_setzero_si128(), bound_;
};
using SameTest16 = ChannelsWithin16<true>;
using SameFilter16 = ChannelsWithin16<false>;

// The pair mask (bits 2i and 2i + 1 for pixel i) of a bit mask of eight pixels.
inline unsigned PairsOfBits8(unsigned bits) {
  unsigned x = bits & 0xFFu;
  x = (x | (x << 4)) & 0x0F0Fu;
  x = (x | (x << 2)) & 0x3333u;
  x = (x | (x << 1)) & 0x5555u;
  return x | (x << 1);
}

// The pixel of the lowest and of the highest pair of bits of a pair mask.
inline int FirstPair(unsigned pairs) { return __builtin_ctz(pairs) >> 1; }
inline int LastPair(unsigned pairs) { return (31 - __builtin_clz(pairs)) >> 1; }
#endif

// The number of set bits of a word (no popcount instruction is assumed).
inline int BitCount(uint64_t v) {
  v = v - ((v >> 1) & 0x5555555555555555ull);
  v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((v * 0x0101010101010101ull) >> 56);
}

// Bits of the n pixels by a test of one pixel (`holds`, against `far`), bit
// i % 64 of bits[i / 64] for pixel i: all (n + 63) / 64 words are written,
// with the bits past n clear. MarkWith takes the same test of sixteen
// pixels at once (`bits16`) for the whole words of 64 where SSE2 is built.
template <typename Holds>
inline void MarkPlain(const uint32_t* pixels, size_t n, bool far, uint64_t* bits, Holds holds) {
  for (size_t w = 0; w < (n + 63) / 64; ++w) bits[w] = 0;
  for (size_t i = 0; i < n; ++i) {
    if (holds(pixels[i]) != far) bits[i / 64] |= uint64_t{1} << (i % 64);
  }
}
template <typename Holds, typename Bits16>
inline void MarkWith(const uint32_t* pixels, size_t n, bool far, uint64_t* bits, Holds holds,
                     Bits16 bits16) {
  size_t w = 0;
#if defined(VESK_SSE2)
  const uint64_t flip = far ? ~uint64_t{0} : 0;
  for (; 64 * w + 64 <= n; ++w) {
    const uint32_t* p = pixels + 64 * w;
    bits[w] = (static_cast<uint64_t>(bits16(p)) | static_cast<uint64_t>(bits16(p + 16)) << 16 |
               static_cast<uint64_t>(bits16(p + 32)) << 32 |
               static_cast<uint64_t>(bits16(p + 48)) << 48) ^
              flip;
  }
#else
  (void)bits16;
#endif
  if (64 * w < n) MarkPlain(pixels + 64 * w, n - 64 * w, far, bits + w, holds);
}

// The n pixels whose ColorDistance to colorWord is at most `tolerance` (or,
// with `far`, more than it) as bits (MarkPlain). MarkNearPixelsPlain is the
// reference loop.
inline void MarkNearPixelsPlain(const uint32_t* pixels, size_t n, uint32_t colorWord,
                                int32_t tolerance, bool far, uint64_t* bits) {
  MarkPlain(pixels, n, far, bits,
            [&](uint32_t p) { return ColorDistance(p, colorWord) <= tolerance; });
}

inline void MarkNearPixels(const uint32_t* pixels, size_t n, uint32_t colorWord,
                           int32_t tolerance, bool far, uint64_t* bits) {
  const auto holds = [&](uint32_t p) { return ColorDistance(p, colorWord) <= tolerance; };
#if defined(VESK_SSE2)
  const DistanceTest8 exact(colorWord, tolerance);
  MarkWith(pixels, n, far, bits, holds, [&](const uint32_t* p) { return exact.NearBits16(p); });
#else
  MarkPlain(pixels, n, far, bits, holds);
#endif
}

// The same with ChannelsWithin (every channel within `reach`) for the
// distance. MarkBoxPixelsPlain is the reference loop.
inline void MarkBoxPixelsPlain(const uint32_t* pixels, size_t n, uint32_t colorWord,
                               int32_t reach, bool far, uint64_t* bits) {
  MarkPlain(pixels, n, far, bits, [&](uint32_t p) { return ChannelsWithin(p, colorWord, reach); });
}

inline void MarkBoxPixels(const uint32_t* pixels, size_t n, uint32_t colorWord, int32_t reach,
                          bool far, uint64_t* bits) {
  const auto holds = [&](uint32_t p) { return ChannelsWithin(p, colorWord, reach); };
#if defined(VESK_SSE2)
  const ChannelBox4 box(colorWord, reach < 0 ? 0 : reach);
  MarkWith(pixels, n, far, bits, holds,
           [&](const uint32_t* p) { return reach < 0 ? 0u : box.InsideBits16(p); });
#else
  MarkPlain(pixels, n, far, bits, holds);
#endif
}

// How many of the n pixels from p on have the color colorWord exactly
// (bytes 0 to 2) before the first that has not. SameColorRunPlain is the
// reference loop.
inline size_t SameColorRunPlain(const uint32_t* p, size_t n, uint32_t colorWord) {
  size_t i = 0;
  while (i < n && ((p[i] ^ colorWord) & 0x00FFFFFFu) == 0) ++i;
  return i;
}

inline size_t SameColorRun(const uint32_t* p, size_t n, uint32_t colorWord) {
  size_t i = 0;
#if defined(VESK_SSE2)
  const __m128i color = _mm_set1_epi32(static_cast<int>(colorWord & 0x00FFFFFFu));
  const __m128i low24 = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 16 <= n; i += 16) {
    __m128i same = _mm_set1_epi32(-1);
    for (int k = 0; k < 4; ++k) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 4 * k));
      same = _mm_and_si128(same, _mm_cmpeq_epi32(_mm_and_si128(x, low24), color));
    }
    if (_mm_movemask_epi8(same) != 0xFFFF) break;
  }
#endif
  return i + SameColorRunPlain(p + i, n - i, colorWord);
}

// The number of the n pixels whose ColorDistance to colorWord is at most
// `tolerance`. CountSimilarPlain is the reference loop.
inline int64_t CountSimilarPlain(const uint32_t* pixels, size_t n, uint32_t colorWord,
                                 int32_t tolerance) {
  int64_t count = 0;
  for (size_t i = 0; i < n; ++i) {
    if (ColorDistance(pixels[i], colorWord) <= tolerance) ++count;
  }
  return count;
}

inline int64_t CountSimilar(const uint32_t* pixels, size_t n, uint32_t colorWord,
                            int32_t tolerance) {
#if defined(VESK_SSE2)
  // No distance is below 0 or above 765.
  if (tolerance < 0) return 0;
  if (tolerance >= 765) return static_cast<int64_t>(n);
  // Sixteen pixels a step, first against the box of every pixel within the
  // tolerance: most steps of most screens have no pixel in it and add
  // nothing. One pixel in it is measured alone. Where more are, the box of
  // a third of the tolerance (every channel that close, so the sum is too)
  // often takes them all, as on an area of the color; otherwise the sixteen
  // are measured.
  const ChannelBox4 box(colorWord, tolerance);
  const ChannelBox4 sure(colorWord, tolerance / 3);
  const DistanceTest8 exact(colorWord, tolerance);
  int64_t count = 0;
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const unsigned inBox = box.InsideBits16(pixels + i);
    if (__builtin_expect(inBox == 0, 1)) continue;
    if ((inBox & (inBox - 1)) == 0) {
      count += ColorDistance(pixels[i + __builtin_ctz(inBox)], colorWord) <= tolerance;
    } else if (sure.InsideBits16(pixels + i) == inBox) {
      count += BitCount(inBox);
    } else {
      count += BitCount((exact.NearPairs(pixels + i) << 16) | exact.NearPairs(pixels + i + 8)) / 2;
    }
  }
  return count + CountSimilarPlain(pixels + i, n - i, colorWord, tolerance);
#else
  return CountSimilarPlain(pixels, n, colorWord, tolerance);
#endif
}

}  // namespace vesk
