// The kernels of the PNG reader: a row's filter undone in place, and the
// check value (Adler-32) of the inflated image data.
//
// UnfilterPngRowPlain is the filter as the format describes it, byte by
// byte; UnfilterPngRow gives the same bytes on every input (the unit tests
// compare the two on random rows). It carries each channel's left and
// upper-left bytes in registers and chooses Paeth's predictor without a
// branch; where SSE2 is built, the Paeth filter of 3- and 4-byte pixels
// (RGB and RGBA, 8 bits a sample: screenshots) takes a whole pixel a step.
//
// Adler32Plain is the sum as zlib's format defines it, a byte a step;
// Adler32 gives the same value (compared on random data of every length),
// taking the modulo once in each run of bytes that cannot overflow and,
// where SSE2 is built, 16 bytes a step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "simd.h"

namespace vesk {

// Filter types: 0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth. `row` holds `n`
// bytes, whole pixels of `step` bytes (1 to 8); `prior` is the row above,
// unfiltered, zeros above the first row of a pass. A type past 4 leaves the
// row as it is.
inline void UnfilterPngRowPlain(unsigned filter, uint8_t* row, const uint8_t* prior, size_t n,
                                size_t step) {
  for (size_t i = 0; i < n; ++i) {
    const int a = i >= step ? row[i - step] : 0;
    const int b = prior[i];
    const int c = i >= step ? prior[i - step] : 0;
    int predicted = 0;
    switch (filter) {
      case 1: predicted = a; break;
      case 2: predicted = b; break;
      case 3: predicted = (a + b) / 2; break;
      case 4: {
        const int p = a + b - c;
        const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        break;
      }
      default: break;
    }
    row[i] = static_cast<uint8_t>(row[i] + predicted);
  }
}

namespace png_kernels {

// Bytes added pairwise, eight at a time, each wrapping on its own.
inline uint64_t AddBytes(uint64_t x, uint64_t y) {
  const uint64_t high = 0x8080808080808080ull;
  return ((x & ~high) + (y & ~high)) ^ ((x ^ y) & high);
}

inline void Up(uint8_t* row, const uint8_t* prior, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, row + i, 8);
    std::memcpy(&y, prior + i, 8);
    x = AddBytes(x, y);
    std::memcpy(row + i, &x, 8);
  }
  for (; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
}

// Sub, Average and Paeth, Step bytes a pixel: each channel's left (a) and
// upper-left (c) bytes go along in registers, not through the row just
// written.
template <size_t Step>
void Unfilter(unsigned filter, uint8_t* row, const uint8_t* prior, size_t n) {
  uint8_t a[Step] = {}, c[Step] = {};
  switch (filter) {
    case 1:
      for (size_t i = 0; i < n; i += Step) {
#pragma GCC unroll 8
        for (size_t k = 0; k < Step; ++k) a[k] = row[i + k] = static_cast<uint8_t>(row[i + k] + a[k]);
      }
      break;
    case 2:
      Up(row, prior, n);
      break;
    case 3:
      for (size_t i = 0; i < n; i += Step) {
#pragma GCC unroll 8
        for (size_t k = 0; k < Step; ++k) {
          a[k] = row[i + k] = static_cast<uint8_t>(row[i + k] + ((a[k] + prior[i + k]) >> 1));
        }
      }
      break;
    case 4:
      for (size_t i = 0; i < n; i += Step) {
#pragma GCC unroll 8
        for (size_t k = 0; k < Step; ++k) {
          // The choice follows the picture, which no branch predictor
          // guesses: masks, not branches.
          const int pa = a[k], pb = prior[i + k], pc = c[k];
          const int da = std::abs(pb - pc), db = std::abs(pa - pc), dc = std::abs(pa + pb - 2 * pc);
          const int takeA = -static_cast<int>((da <= db) & (da <= dc));
          const int takeB = -static_cast<int>(db <= dc) & ~takeA;
          const int predicted = (pa & takeA) | (pb & takeB) | (pc & ~(takeA | takeB));
          a[k] = row[i + k] = static_cast<uint8_t>(row[i + k] + predicted);
          c[k] = static_cast<uint8_t>(pb);
        }
      }
      break;
    default:
      break;
  }
}

#if defined(VESK_SSE2)
// A pixel of Step (3 or 4) bytes into the low 16-bit lanes of a vector,
// and back; the bytes past it are neither read nor written.
// (Composed in registers: bytes put in memory and read back as a word
// would wait for each other.)
template <size_t Step>
__m128i LoadPixel(const uint8_t* p) {
  uint32_t v;
  if (Step == 4) {
    std::memcpy(&v, p, 4);
  } else {
    v = p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
  }
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), _mm_setzero_si128());
}
template <size_t Step>
void StorePixel(uint8_t* p, __m128i lanes) {
  const uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes)));
  if (Step == 4) {
    std::memcpy(p, &v, 4);
  } else {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
  }
}

inline __m128i Abs16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

// Paeth a pixel a step. Of the predictor's three distances only the two
// that involve the left pixel a wait for it: |a - c| and |a + b - 2c|; the
// choice is made with masks in as few steps after them as can be.
template <size_t Step>
void PaethVector(uint8_t* row, const uint8_t* prior, size_t n) {
  const __m128i low = _mm_set1_epi16(0xFF);
  __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
  for (size_t i = 0; i < n; i += Step) {
    const __m128i b = LoadPixel<Step>(prior + i);
    const __m128i x = LoadPixel<Step>(row + i);
    const __m128i bc = _mm_sub_epi16(b, c);
    const __m128i da = Abs16(bc);
    const __m128i bOrC = _mm_xor_si128(b, c);
    const __m128i ac = _mm_sub_epi16(a, c);
    const __m128i db = Abs16(ac), dc = Abs16(_mm_add_epi16(bc, ac));
    // Not a: a distance nearer than a's; then c when nearer than b, else b.
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(da, db), _mm_cmpgt_epi16(da, dc));
    const __m128i bc2 = _mm_xor_si128(b, _mm_and_si128(bOrC, _mm_cmpgt_epi16(db, dc)));
    const __m128i predicted = _mm_xor_si128(a, _mm_and_si128(_mm_xor_si128(a, bc2), notA));
    a = _mm_and_si128(_mm_add_epi16(x, predicted), low);
    c = b;
    StorePixel<Step>(row + i, a);
  }
}
#endif

}  // namespace png_kernels

constexpr uint32_t kAdlerBase = 65521;

// The Adler-32 of n bytes at p, continuing from `adler` (1 for none yet).
inline uint32_t Adler32Plain(uint32_t adler, const uint8_t* p, size_t n) {
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  for (size_t i = 0; i < n; ++i) {
    a = (a + p[i]) % kAdlerBase;
    b = (b + a) % kAdlerBase;
  }
  return (b << 16) | a;
}

// The same value as Adler32Plain.
inline uint32_t Adler32(uint32_t adler, const uint8_t* p, size_t n) {
  // The most bytes whose sums cannot overflow 32 bits between two modulos.
  constexpr size_t kRun = 5552;
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (n > 0) {
    size_t run = n < kRun ? n : kRun;
    n -= run;
#if defined(VESK_SSE2)
    if (run >= 16) {
      const size_t blocks = run / 16;
      // Per 16 bytes: a's sum of them, b's 16 times a before them and the
      // bytes weighted 16 down to 1.
      const __m128i zero = _mm_setzero_si128();
      const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
      const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
      __m128i sumA = zero, before = zero, sumB = zero;
      for (size_t k = 0; k < blocks; ++k, p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        before = _mm_add_epi32(before, sumA);
        sumA = _mm_add_epi32(sumA, _mm_sad_epu8(v, zero));
        sumB = _mm_add_epi32(sumB, _mm_add_epi32(
                                       _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weightsLow),
                                       _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weightsHigh)));
      }
      alignas(16) uint32_t la[4], lp[4], lb[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(la), sumA);
      _mm_store_si128(reinterpret_cast<__m128i*>(lp), before);
      _mm_store_si128(reinterpret_cast<__m128i*>(lb), sumB);
      const uint64_t added = uint64_t{la[0]} + la[2];
      const uint64_t weighted = 16 * (uint64_t{lp[0]} + lp[2]) + lb[0] + lb[1] + lb[2] + lb[3];
      b = static_cast<uint32_t>((b + uint64_t{a} * 16 * blocks + weighted) % kAdlerBase);
      a = static_cast<uint32_t>((a + added) % kAdlerBase);
      run -= blocks * 16;
    }
#endif
    for (; run > 0; --run) {
      a += *p++;
      b += a;
    }
    a %= kAdlerBase;
    b %= kAdlerBase;
  }
  return (b << 16) | a;
}

// The same bytes as UnfilterPngRowPlain.
inline void UnfilterPngRow(unsigned filter, uint8_t* row, const uint8_t* prior, size_t n,
                           size_t step) {
  using namespace png_kernels;
#if defined(VESK_SSE2)
  if (filter == 4 && (step == 3 || step == 4)) {
    step == 3 ? PaethVector<3>(row, prior, n) : PaethVector<4>(row, prior, n);
    return;
  }
#endif
  switch (step) {
    case 1: Unfilter<1>(filter, row, prior, n); break;
    case 2: Unfilter<2>(filter, row, prior, n); break;
    case 3: Unfilter<3>(filter, row, prior, n); break;
    case 4: Unfilter<4>(filter, row, prior, n); break;
    case 6: Unfilter<6>(filter, row, prior, n); break;
    case 8: Unfilter<8>(filter, row, prior, n); break;
    default: UnfilterPngRowPlain(filter, row, prior, n, step); break;
  }
}

}  // namespace vesk
