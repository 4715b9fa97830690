#include "snapshot/pixel_kernels.h"

#include "snapshot/feature_string.h"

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

void MarkNearPixelsPlain(const uint32_t* pixels, size_t n, uint32_t colorWord,
                         int32_t tolerance, bool far, uint64_t* bits) {
  for (size_t w = 0; w < (n + 63) / 64; ++w) bits[w] = 0;
  for (size_t i = 0; i < n; ++i) {
    if ((ColorDistance(pixels[i], colorWord) <= tolerance) != far) {
      bits[i / 64] |= uint64_t{1} << (i % 64);
    }
  }
}

void MarkNearPixels(const uint32_t* pixels, size_t n, uint32_t colorWord,
                    int32_t tolerance, bool far, uint64_t* bits) {
#if defined(VESK_SSE2)
  const DistanceTest8 exact(colorWord, tolerance);
  const uint64_t flip = far ? ~uint64_t{0} : 0;
  size_t w = 0;
  for (; 64 * w + 64 <= n; ++w) {
    const uint32_t* p = pixels + 64 * w;
    const uint64_t word = static_cast<uint64_t>(exact.NearBits16(p)) |
                          static_cast<uint64_t>(exact.NearBits16(p + 16)) << 16 |
                          static_cast<uint64_t>(exact.NearBits16(p + 32)) << 32 |
                          static_cast<uint64_t>(exact.NearBits16(p + 48)) << 48;
    bits[w] = word ^ flip;
  }
  if (64 * w < n) MarkNearPixelsPlain(pixels + 64 * w, n - 64 * w, colorWord, tolerance, far, bits + w);
#else
  MarkNearPixelsPlain(pixels, n, colorWord, tolerance, far, bits);
#endif
}

}  // namespace vesk
