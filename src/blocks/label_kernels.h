// The kernels of the block labelling's scan: four pixels' grid cells from
// the last two colors looked up, and the cells the scan can pass over; and
// the kernels of the connected components: 64 pixels' match bits from the
// last two colors looked up, a row's grid cells packed to bits of its
// matching pixels, one a pixel.
//
// Each kernel has a plain twin (...Plain) that gives the same result on every
// input; the unit tests compare the two on random rows. Where SSE2 is built
// the kernel looks at several cells at once; elsewhere it is its twin.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simd.h"

namespace vesk {

// The last two colors (blue, green, red as a 24-bit key; the fourth byte
// ignored) that the labelling looked up and their grid cells, the last
// first. The two keys differ unless both are none (a key past 24 bits).
struct TwoColorCells {
  uint32_t lastKey;
  int32_t lastCell;
  uint32_t otherKey;
  int32_t otherCell;
};

// When each of the four pixels at p has one of the two colors, writes its
// cell and answers true; otherwise writes nothing and answers false.
inline bool CellsOfTwoColors4Plain(const uint32_t* p, const TwoColorCells& two, int32_t* out) {
  for (int i = 0; i < 4; ++i) {
    const uint32_t key = p[i] & 0x00FFFFFFu;
    if (key != two.lastKey && key != two.otherKey) return false;
  }
  for (int i = 0; i < 4; ++i) {
    out[i] = (p[i] & 0x00FFFFFFu) == two.lastKey ? two.lastCell : two.otherCell;
  }
  return true;
}

inline bool CellsOfTwoColors4(const uint32_t* p, const TwoColorCells& two, int32_t* out) {
#if defined(VESK_SSE2)
  const __m128i px = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                   _mm_set1_epi32(0x00FFFFFF));
  const __m128i isLast = _mm_cmpeq_epi32(px, _mm_set1_epi32(static_cast<int>(two.lastKey)));
  const __m128i isOther = _mm_cmpeq_epi32(px, _mm_set1_epi32(static_cast<int>(two.otherKey)));
  if (_mm_movemask_epi8(_mm_or_si128(isLast, isOther)) != 0xFFFF) return false;
  // The two keys differ, so every pixel is exactly one of them.
  const __m128i cells = _mm_or_si128(_mm_and_si128(isLast, _mm_set1_epi32(two.lastCell)),
                                     _mm_andnot_si128(isLast, _mm_set1_epi32(two.otherCell)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), cells);
  return true;
#else
  return CellsOfTwoColors4Plain(p, two, out);
#endif
}

// When each of the 64 pixels at p has one of the two colors, sets `bits` to
// their match bits (bit i set when pixel i's cell is 0, a matching pixel's)
// and answers true; otherwise leaves `bits` and answers false.
inline bool MatchBitsOfTwoColors64Plain(const uint32_t* p, const TwoColorCells& two,
                                        uint64_t& bits) {
  uint64_t word = 0;
  for (int i = 0; i < 64; ++i) {
    const uint32_t key = p[i] & 0x00FFFFFFu;
    if (key != two.lastKey && key != two.otherKey) return false;
    const int32_t cell = key == two.lastKey ? two.lastCell : two.otherCell;
    if (cell == 0) word |= uint64_t{1} << i;
  }
  bits = word;
  return true;
}

#if defined(VESK_SSE2)
// The match bits of 32 pixels in `bits`; false when one has neither color.
inline bool MatchBitsOfTwoColors32(const uint32_t* p, const TwoColorCells& two, uint32_t& bits) {
  const __m128i low24 = _mm_set1_epi32(0x00FFFFFF);
  const __m128i last = _mm_set1_epi32(static_cast<int>(two.lastKey));
  const __m128i other = _mm_set1_epi32(static_cast<int>(two.otherKey));
  const int lastMatches = two.lastCell == 0 ? 0xF : 0;
  const int otherMatches = two.otherCell == 0 ? 0xF : 0;
  uint32_t word = 0;
  for (int q = 0; q < 32; q += 4) {
    const __m128i px =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + q)), low24);
    const int isLast = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(px, last)));
    const int isOther = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(px, other)));
    if ((isLast | isOther) != 0xF) return false;
    // The two keys differ, so every pixel is exactly one of them.
    word |= static_cast<uint32_t>((isLast & lastMatches) | (isOther & otherMatches)) << q;
  }
  bits = word;
  return true;
}
#endif

inline bool MatchBitsOfTwoColors64(const uint32_t* p, const TwoColorCells& two, uint64_t& bits) {
#if defined(VESK_SSE2)
  uint32_t low = 0, high = 0;
  if (!MatchBitsOfTwoColors32(p, two, low) || !MatchBitsOfTwoColors32(p + 32, two, high))
    return false;
  bits = static_cast<uint64_t>(high) << 32 | low;
  return true;
#else
  return MatchBitsOfTwoColors64Plain(p, two, bits);
#endif
}

// The first column from `column` on, stepping four cells at a time while all
// four (columns column .. column + 3, before `end`) are nonzero: cells that
// the scan passes over (visited by a walk, or not matching). The cell there
// may be nonzero too; the scan looks at it.
inline int64_t SkipNonzeroCells4Plain(const int32_t* line, int64_t column, int64_t end) {
  while (column + 4 <= end && line[column] != 0 && line[column + 1] != 0 &&
         line[column + 2] != 0 && line[column + 3] != 0) {
    column += 4;
  }
  return column;
}

inline int64_t SkipNonzeroCells4(const int32_t* line, int64_t column, int64_t end) {
#if defined(VESK_SSE2)
  while (column + 4 <= end &&
         _mm_movemask_epi8(_mm_cmpeq_epi32(
             _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + column)),
             _mm_setzero_si128())) == 0) {
    column += 4;
  }
  return column;
#else
  return SkipNonzeroCells4Plain(line, column, end);
#endif
}

// Words of bits that hold n cells.
constexpr size_t WordsFor(size_t n) { return (n + 63) / 64; }

// Bit i % 64 of bits[i / 64] set when cells[i] is 0 and clear otherwise,
// for i < n; the bits of the last word past n are cleared.
inline void PackZeroCellsPlain(const int32_t* cells, size_t n, uint64_t* bits) {
  for (size_t w = 0; w < WordsFor(n); ++w) bits[w] = 0;
  for (size_t i = 0; i < n; ++i)
    if (cells[i] == 0) bits[i / 64] |= uint64_t{1} << (i % 64);
}

inline void PackZeroCells(const int32_t* cells, size_t n, uint64_t* bits) {
  size_t i = 0;
#if defined(VESK_SSE2)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 64 <= n; i += 64) {
    uint64_t word = 0;
    for (size_t q = 0; q < 64; q += 8) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i + q));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i + q + 4));
      // Cells as 16-bit lanes (saturated, so nonzero stays nonzero), then
      // one byte a cell.
      const __m128i isZero = _mm_cmpeq_epi16(_mm_packs_epi32(a, b), zero);
      const uint32_t eight = static_cast<uint32_t>(
          _mm_movemask_epi8(_mm_packs_epi16(isZero, isZero)) & 0xFF);
      word |= static_cast<uint64_t>(eight) << q;
    }
    bits[i / 64] = word;
  }
#endif
  PackZeroCellsPlain(cells + i, n - i, bits + i / 64);
}

}  // namespace vesk
