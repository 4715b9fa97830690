// The kernels of what came closest in a whole-screen search (the evidence
// --explain words): the pixels worth measuring for FindColor's most similar
// pixel, the pixels whose color differs from the one before (the distinct
// similarities of FindColorBlock's pixels), and the heights of the runs of
// matching pixels that end in a row (the largest solid block).
//
// Each kernel has a plain twin (...Plain) that gives the same result on every
// input; the unit tests compare the two on random rows. Where SSE2 is built
// the kernels take sixteen pixels (or eight or four heights) at a time;
// elsewhere each is its twin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "color/similarity.h"
#include "search/row_kernels.h"
#include "simd.h"

namespace vesk {

// Calls measure(c) for every column c of c0..c1 (c0 <= c1) of the row, in
// order, whose pixel has every channel within `bound` (0..255) of the
// target's and another blue, green and red than the pixel word `skip`.
template <class Measure>
void MeasureNearOthersPlain(const uint32_t* row, int32_t c0, int32_t c1,
                            const ColorTarget& target, int32_t bound, uint32_t skip,
                            const Measure& measure) {
  for (int32_t c = c0; c <= c1; ++c) {
    const uint8_t* p = PixelBytes(row, c);
    bool near = (row[c] & 0x00FFFFFFu) != skip;
    for (int i = 0; i < 3 && near; ++i) {
      const int d = p[i] > target.bytes[i] ? p[i] - target.bytes[i] : target.bytes[i] - p[i];
      near = d <= bound;
    }
    if (near) measure(c);
  }
}

template <class Measure>
void MeasureNearOthers(const uint32_t* row, int32_t c0, int32_t c1, const ColorTarget& target,
                       int32_t bound, uint32_t skip, const Measure& measure) {
  int64_t c = c0;
#if defined(VESK_SSE2)
  const ChannelWindow near(target, bound);
  const __m128i color = _mm_set1_epi32(static_cast<int32_t>(skip));
  const __m128i low24 = _mm_set1_epi32(0x00FFFFFF);
  for (; c + 16 <= static_cast<int64_t>(c1) + 1; c += 16) {
    const uint32_t* p = row + c;
    __m128i open[4];
    for (int k = 0; k < 4; ++k) {
      const __m128i v = LoadPixels4(p + 4 * k);
      open[k] = _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(v, low24), color), near.Inside(v));
    }
    int bits = _mm_movemask_epi8(_mm_packs_epi16(_mm_packs_epi32(open[0], open[1]),
                                                 _mm_packs_epi32(open[2], open[3])));
    for (; bits != 0; bits &= bits - 1) {
      measure(static_cast<int32_t>(c) + __builtin_ctz(static_cast<unsigned>(bits)));
    }
  }
#endif
  if (c <= c1) {
    MeasureNearOthersPlain(row, static_cast<int32_t>(c), c1, target, bound, skip, measure);
  }
}

// Bit i set when pixel i of the sixteen at p differs in blue, green or red
// from the pixel before it (p[-1] for the first, which must be readable).
inline unsigned ColorChangeBits16Plain(const uint32_t* p) {
  unsigned bits = 0;
  for (int i = 0; i < 16; ++i) {
    if (((p[i] ^ p[i - 1]) & 0x00FFFFFFu) != 0) bits |= 1u << i;
  }
  return bits;
}

inline unsigned ColorChangeBits16(const uint32_t* p) {
#if defined(VESK_SSE2)
  const __m128i low24 = _mm_set1_epi32(0x00FFFFFF);
  __m128i same[4];
  for (int k = 0; k < 4; ++k) {
    const __m128i v = LoadPixels4(p + 4 * k);
    const __m128i before = LoadPixels4(p + 4 * k - 1);
    same[k] = _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(v, before), low24), _mm_setzero_si128());
  }
  const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(same[0], same[1]),
                                        _mm_packs_epi32(same[2], same[3]));
  return ~static_cast<unsigned>(_mm_movemask_epi8(bytes)) & 0xFFFFu;
#else
  return ColorChangeBits16Plain(p);
#endif
}

// One row of the histogram of matching runs: heights[c] becomes
// heights[c] + 1 where match[c] is set and 0 where it is not, for c in
// 0 .. n - 1, and `starts` gets (appended, in order) every column c at
// which a run of equal heights starts (c == 0 or heights[c] !=
// heights[c - 1]). Heights of 16 bits (rows below 32768) or of 32.
template <typename H>
void NextHeightsPlain(H* heights, const uint8_t* match, size_t n, std::vector<size_t>& starts,
                      size_t from = 0) {
  for (size_t c = from; c < n; ++c) {
    heights[c] = match[c] ? static_cast<H>(heights[c] + 1) : H{0};
    if (c == 0 || heights[c] != heights[c - 1]) starts.push_back(c);
  }
}

template <typename H>
void NextHeights(H* heights, const uint8_t* match, size_t n, std::vector<size_t>& starts) {
  size_t c = 0;
#if defined(VESK_SSE2)
  const __m128i zero = _mm_setzero_si128();
  __m128i before = _mm_set1_epi32(-1);  // column -1: no height
  if constexpr (sizeof(H) == 2) {
    const __m128i one = _mm_set1_epi16(1);
    for (; c + 8 <= n; c += 8) {
      const __m128i flags = _mm_unpacklo_epi8(
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(match + c)), zero);
      const __m128i matched = _mm_cmpeq_epi16(_mm_cmpeq_epi16(flags, zero), zero);
      __m128i* at = reinterpret_cast<__m128i*>(heights + c);
      const __m128i h = _mm_and_si128(_mm_add_epi16(_mm_loadu_si128(at), one), matched);
      _mm_storeu_si128(at, h);
      // Each column's height beside the one before it.
      const __m128i previous = _mm_or_si128(_mm_slli_si128(h, 2), _mm_srli_si128(before, 14));
      before = h;
      unsigned differs =
          ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(h, previous))) & 0x5555u;
      for (; differs != 0; differs &= differs - 1) starts.push_back(c + (__builtin_ctz(differs) >> 1));
    }
  } else {
    const __m128i one = _mm_set1_epi32(1);
    for (; c + 4 <= n; c += 4) {
      int32_t flags;
      std::memcpy(&flags, match + c, 4);
      const __m128i matched = _mm_cmpeq_epi32(
          _mm_cmpeq_epi32(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(flags), zero), zero),
                          zero),
          zero);
      __m128i* at = reinterpret_cast<__m128i*>(heights + c);
      const __m128i h = _mm_and_si128(_mm_add_epi32(_mm_loadu_si128(at), one), matched);
      _mm_storeu_si128(at, h);
      const __m128i previous = _mm_or_si128(_mm_slli_si128(h, 4), _mm_srli_si128(before, 12));
      before = h;
      int differs = ~_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(h, previous))) & 0xF;
      for (; differs != 0; differs &= differs - 1) {
        starts.push_back(c + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(differs))));
      }
    }
  }
#endif
  NextHeightsPlain(heights, match, n, starts, c);
}

}  // namespace vesk
