// The column kernels of FindColorBlock's row window, in which a solid
// rectangle of the color is sought (the connected blocks of CountBlockNum
// are blocks/'s). For each column of the
// searched span the window keeps the number of failing pixels among its rows
// (a pixel fails when it is not similar to the target): a row coming in adds
// its failures, a row going out takes its own away; the columns without a
// failing pixel are then read as bits. A row is given by its match bytes, 1
// for a pixel that passes, 0 for one that fails (ColorMatcher::MatchRow).
//
// Each kernel has a plain twin (...Plain) that gives the same result on every
// input, in the wrapping arithmetic of the count type; the unit tests compare
// the two on random rows. The SSE2 forms are those of 16-bit counts (a window
// of fewer than 65536 rows); for 32-bit counts each kernel is its twin.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simd.h"

namespace vesk {

// counts[c] += 1 - in[c]: row `in` comes into the window.
template <typename Count>
void AddRowPlain(Count* counts, const uint8_t* in, size_t n) {
  for (size_t c = 0; c < n; ++c) counts[c] = static_cast<Count>(counts[c] + 1u - in[c]);
}

// counts[c] -= 1 - out[c]: row `out` leaves the window.
template <typename Count>
void RemoveRowPlain(Count* counts, const uint8_t* out, size_t n) {
  for (size_t c = 0; c < n; ++c) counts[c] = static_cast<Count>(counts[c] - (1u - out[c]));
}

// counts[c] += out[c] - in[c]: row `in` comes in and row `out` leaves.
template <typename Count>
void SlideRowPlain(Count* counts, const uint8_t* in, const uint8_t* out, size_t n) {
  for (size_t c = 0; c < n; ++c) counts[c] = static_cast<Count>(counts[c] + out[c] - in[c]);
}

// Sets bit c % 64 of bits[c / 64] for every column c of from .. n - 1 whose
// count is 0; other bits are left as they are.
template <typename Count>
void MarkZeroCountsPlain(const Count* counts, size_t n, uint64_t* bits, size_t from = 0) {
  for (size_t c = from; c < n; ++c)
    if (counts[c] == 0) bits[c / 64] |= uint64_t{1} << (c % 64);
}

// Inline: called out of line they cost the window about a tenth of its time.
inline void AddRow(uint16_t* counts, const uint8_t* in, size_t n) {
  size_t c = 0;
#if defined(VESK_SSE2)
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi8(1);
  for (; c + 16 <= n; c += 16) {
    const __m128i fail =
        _mm_sub_epi8(ones, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + c)));
    __m128i* at = reinterpret_cast<__m128i*>(counts + c);
    _mm_storeu_si128(at, _mm_add_epi16(_mm_loadu_si128(at), _mm_unpacklo_epi8(fail, zero)));
    _mm_storeu_si128(at + 1,
                     _mm_add_epi16(_mm_loadu_si128(at + 1), _mm_unpackhi_epi8(fail, zero)));
  }
#endif
  AddRowPlain(counts + c, in + c, n - c);
}

inline void SlideRow(uint16_t* counts, const uint8_t* in, const uint8_t* out, size_t n) {
  size_t c = 0;
#if defined(VESK_SSE2)
  const __m128i zero = _mm_setzero_si128();
  for (; c + 16 <= n; c += 16) {
    // out - in: -1, 0 or 1 a column, widened with its sign.
    const __m128i d =
        _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + c)),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + c)));
    const __m128i sign = _mm_cmpgt_epi8(zero, d);
    __m128i* at = reinterpret_cast<__m128i*>(counts + c);
    _mm_storeu_si128(at, _mm_add_epi16(_mm_loadu_si128(at), _mm_unpacklo_epi8(d, sign)));
    _mm_storeu_si128(at + 1, _mm_add_epi16(_mm_loadu_si128(at + 1), _mm_unpackhi_epi8(d, sign)));
  }
#endif
  SlideRowPlain(counts + c, in + c, out + c, n - c);
}

inline void MarkZeroCounts(const uint16_t* counts, size_t n, uint64_t* bits) {
  size_t c = 0;
#if defined(VESK_SSE2)
  const __m128i zero = _mm_setzero_si128();
  for (; c + 16 <= n; c += 16) {
    const __m128i* f = reinterpret_cast<const __m128i*>(counts + c);
    const __m128i ok = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_loadu_si128(f), zero),
                                       _mm_cmpeq_epi16(_mm_loadu_si128(f + 1), zero));
    const uint64_t word = static_cast<uint32_t>(_mm_movemask_epi8(ok));
    bits[c / 64] |= word << (c % 64);
  }
#endif
  MarkZeroCountsPlain(counts, n, bits, c);
}

inline void AddRow(uint32_t* counts, const uint8_t* in, size_t n) {
  AddRowPlain(counts, in, n);
}
inline void SlideRow(uint32_t* counts, const uint8_t* in, const uint8_t* out, size_t n) {
  SlideRowPlain(counts, in, out, n);
}
inline void MarkZeroCounts(const uint32_t* counts, size_t n, uint64_t* bits) {
  MarkZeroCountsPlain(counts, n, bits);
}

// No faster form: a row leaves alone only while the window shrinks.
template <typename Count>
void RemoveRow(Count* counts, const uint8_t* out, size_t n) {
  RemoveRowPlain(counts, out, n);
}

}  // namespace vesk
