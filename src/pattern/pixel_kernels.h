// The per-pixel color test of the multi-point methods on four pixels at once.
// Each kernel here has a plain loop beside it that gives the same answer on
// every input; the unit tests compare the two on random buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#define VESK_PATTERN_SSE2 1
#endif

namespace vesk {

#if defined(VESK_PATTERN_SSE2)
// Lanes all-ones where ColorDistance(pixel, colorWord) > tolerance, for the
// four pixels of `pixels`. `target` holds colorWord & 0x00FFFFFF in each lane,
// `tolerance` the tolerance in each lane.
inline __m128i FarMask4(__m128i pixels, __m128i target, __m128i tolerance) {
  const __m128i low24 = _mm_set1_epi32(0x00FFFFFF);
  const __m128i evenBytes = _mm_set1_epi32(0x00FF00FF);
  const __m128i a = _mm_and_si128(pixels, low24);
  // Per-byte absolute differences; byte 3 is 0 on both sides.
  const __m128i diff = _mm_or_si128(_mm_subs_epu8(a, target), _mm_subs_epu8(target, a));
  // 16-bit lanes: (blue + green, red + 0), then their sum in each 32-bit lane.
  const __m128i pairs = _mm_add_epi16(_mm_and_si128(diff, evenBytes),
                                      _mm_and_si128(_mm_srli_epi32(diff, 8), evenBytes));
  const __m128i sum = _mm_add_epi32(_mm_and_si128(pairs, _mm_set1_epi32(0xFFFF)),
                                    _mm_srli_epi32(pairs, 16));
  return _mm_cmpgt_epi32(sum, tolerance);
}
#endif

// The number of the n pixels whose ColorDistance to colorWord is at most
// `tolerance`. CountSimilarPlain is the reference loop.
int64_t CountSimilarPlain(const uint32_t* pixels, size_t n, uint32_t colorWord,
                          int32_t tolerance);
int64_t CountSimilar(const uint32_t* pixels, size_t n, uint32_t colorWord,
                     int32_t tolerance);

}  // namespace vesk
