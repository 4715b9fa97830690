/*
 * Counts pixels near a color. With SSE2, CountSimilar tallies the far pixels of whole blocks of
 * eight, subtracts them from the pixels covered and leaves the tail to the plain loop, which
 * otherwise does all the work.
 */
#include "pattern/pixel_kernels.h"

#include "pattern/feature_string.h"

namespace vesk {

int64_t CountSimilarPlain(const uint32_t* pixels, size_t n, uint32_t colorWord,
                          int32_t tolerance) {
  int64_t count = 0;
  for (size_t i = 0; i < n; ++i) {
    if (ColorDistance(pixels[i], colorWord) <= tolerance) ++count;
  }
  return count;
}

int64_t CountSimilar(const uint32_t* pixels, size_t n, uint32_t colorWord,
                     int32_t tolerance) {
#if defined(VESK_SSE2)
  const DistanceTest8 test(colorWord, tolerance);
  const __m128i ones = _mm_set1_epi16(1);
  int64_t far = 0;
  size_t i = 0;
  // Each 16-bit lane adds -1 for every far pixel, at most once per block of
  // eight; it is emptied into 64 bits before it could reach -32768.
  constexpr size_t kBlocksPerRound = 16384;
  while (i + 8 <= n) {
    __m128i lanes = _mm_setzero_si128();
    size_t blocks = (n - i) / 8;
    if (blocks > kBlocksPerRound) blocks = kBlocksPerRound;
    for (size_t b = 0; b < blocks; ++b, i += 8) {
      lanes = _mm_add_epi16(lanes, test.Far(pixels + i));
    }
    // Multiplying by one adds neighboring lanes into 32-bit sums, so even two lanes at -16384 fit.
    alignas(16) int32_t sums[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), _mm_madd_epi16(lanes, ones));
    // The sums are zero or negative, so subtracting them raises far.
    far -= static_cast<int64_t>(sums[0]) + sums[1] + sums[2] + sums[3];
  }
  // For 20 pixels with 3 far among the first 16, this is 13 plus the plain count of the last 4.
  return static_cast<int64_t>(i) - far +
         CountSimilarPlain(pixels + i, n - i, colorWord, tolerance);
#else
  return CountSimilarPlain(pixels, n, colorWord, tolerance);
#endif
}

}  // namespace vesk
