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
#if defined(VESK_PATTERN_SSE2)
  const __m128i target = _mm_set1_epi32(static_cast<int>(colorWord & 0x00FFFFFFu));
  const __m128i tol = _mm_set1_epi32(tolerance);
  // Each lane adds -1 for every pixel that is not similar. A lane sees at most
  // n / 8 pixels per accumulator, far below 2^31 for any snapshot.
  __m128i far0 = _mm_setzero_si128();
  __m128i far1 = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i + 4));
    far0 = _mm_add_epi32(far0, FarMask4(a, target, tol));
    far1 = _mm_add_epi32(far1, FarMask4(b, target, tol));
  }
  alignas(16) int32_t lanes[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), far0);
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 4), far1);
  int64_t far = 0;
  for (int32_t lane : lanes) far -= lane;
  int64_t count = static_cast<int64_t>(i) - far;
  return count + CountSimilarPlain(pixels + i, n - i, colorWord, tolerance);
#else
  return CountSimilarPlain(pixels, n, colorWord, tolerance);
#endif
}

}  // namespace vesk
