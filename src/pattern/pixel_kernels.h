// The per-pixel color test of the multi-point methods on eight pixels at once.
// Each kernel here has a plain loop beside it that gives the same answer on
// every input; the unit tests compare the two on random buffers.
#pragma once

#include <cstddef>
#include <cstdint>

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

// The pixel of the lowest and of the highest pair of bits of a pair mask.
inline int FirstPair(unsigned pairs) { return __builtin_ctz(pairs) >> 1; }
inline int LastPair(unsigned pairs) { return (31 - __builtin_clz(pairs)) >> 1; }
#endif

// The number of the n pixels whose ColorDistance to colorWord is at most
// `tolerance`. CountSimilarPlain is the reference loop.
int64_t CountSimilarPlain(const uint32_t* pixels, size_t n, uint32_t colorWord,
                          int32_t tolerance);
int64_t CountSimilar(const uint32_t* pixels, size_t n, uint32_t colorWord,
                     int32_t tolerance);

}  // namespace vesk
