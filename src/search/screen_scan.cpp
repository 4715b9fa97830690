#include "search/screen_scan.h"

#include <cstring>

#include "capture/screen_image.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define VESK_SEARCH_SSE2 1
#endif

namespace vesk {

ColorMatcher::ColorMatcher(const ColorTarget& target, float threshold)
    : target_(target), test_(threshold),
      maxDifference_(test_.maxChannelDifference()) {
  for (int i = 0; i < 3; ++i) {
    for (int v = 0; v < 256; ++v) {
      const int d = v > target.bytes[i] ? v - target.bytes[i] : target.bytes[i] - v;
      near_[i][v] = d <= maxDifference_;
    }
  }
}

namespace {

#if VESK_SEARCH_SSE2
// The 32-bit pixels of one 16-byte load whose every channel lies within the
// bound of the target: a byte mask (0xFF per byte of such a pixel).
struct NearTest {
  __m128i target, bound, channels, zero;
  NearTest(const ColorTarget& t, int32_t maxDifference) {
    const uint32_t word = static_cast<uint32_t>(t.bytes[0]) |
                          (static_cast<uint32_t>(t.bytes[1]) << 8) |
                          (static_cast<uint32_t>(t.bytes[2]) << 16);
    target = _mm_set1_epi32(static_cast<int32_t>(word));
    bound = _mm_set1_epi8(static_cast<char>(static_cast<uint8_t>(maxDifference)));
    channels = _mm_set1_epi32(0x00FFFFFF);
    zero = _mm_setzero_si128();
  }
  __m128i Near(const uint8_t* p) const {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i d = _mm_or_si128(_mm_subs_epu8(v, target), _mm_subs_epu8(target, v));
    const __m128i over = _mm_and_si128(_mm_subs_epu8(d, bound), channels);
    return _mm_cmpeq_epi32(over, zero);
  }
  // Any near pixel among the 16 pixels at p.
  bool Any16(const uint8_t* p) const {
    const __m128i n = _mm_or_si128(_mm_or_si128(Near(p), Near(p + 16)),
                                   _mm_or_si128(Near(p + 32), Near(p + 48)));
    return _mm_movemask_epi8(n) != 0;
  }
};
#endif

}  // namespace

int32_t ColorMatcher::FirstInRow(const uint8_t* row, uint32_t bytesPerPixel,
                                 int32_t c0, int32_t c1, bool forward) const {
  if (PassesNothing()) return -1;
  const auto at = [&](int32_t c) {
    return row + static_cast<uint32_t>(c) * bytesPerPixel;
  };
#if VESK_SEARCH_SSE2
  if (bytesPerPixel == 4) {
    const NearTest near(target_, maxDifference_);
    if (forward) {
      int32_t c = c0;
      for (; static_cast<int64_t>(c) + 16 <= static_cast<int64_t>(c1) + 1; c += 16) {
        if (!near.Any16(at(c))) continue;
        for (int32_t i = c; i < c + 16; ++i)
          if (Matches(at(i))) return i;
      }
      for (; c <= c1; ++c)
        if (Matches(at(c))) return c;
    } else {
      int32_t c = c1;  // the next chunk is c - 15 .. c
      for (; static_cast<int64_t>(c) - 15 >= c0; c -= 16) {
        if (!near.Any16(at(c - 15))) continue;
        for (int32_t i = c; i > c - 16; --i)
          if (Matches(at(i))) return i;
      }
      for (; c >= c0; --c)
        if (Matches(at(c))) return c;
    }
    return -1;
  }
#endif
  if (forward) {
    for (int32_t c = c0; c <= c1; ++c)
      if (Matches(at(c))) return c;
  } else {
    for (int32_t c = c1; c >= c0; --c)
      if (Matches(at(c))) return c;
  }
  return -1;
}

void ColorMatcher::MatchRow(const uint8_t* row, uint32_t bytesPerPixel,
                            int32_t c0, int32_t c1, uint8_t* out) const {
  const auto at = [&](int32_t c) {
    return row + static_cast<uint32_t>(c) * bytesPerPixel;
  };
  int32_t c = c0;
  if (PassesNothing()) {
    std::memset(out, 0, static_cast<size_t>(c1 - c0 + 1));
    return;
  }
#if VESK_SEARCH_SSE2
  if (bytesPerPixel == 4) {
    const NearTest near(target_, maxDifference_);
    for (; static_cast<int64_t>(c) + 16 <= static_cast<int64_t>(c1) + 1; c += 16) {
      uint8_t* o = out + (c - c0);
      if (!near.Any16(at(c))) {
        std::memset(o, 0, 16);
        continue;
      }
      for (int32_t i = 0; i < 16; ++i) o[i] = Matches(at(c + i)) ? 1 : 0;
    }
  }
#endif
  for (; c <= c1; ++c) out[c - c0] = Matches(at(c)) ? 1 : 0;
}

namespace {

bool SamePixel(const uint8_t* p, const uint8_t* q) {
  return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
}

// Columns x0..x1 of two rows of 32-bit pixels: blue, green and red equal,
// the fourth byte ignored.
bool SameRow32(const uint8_t* a, const uint8_t* b, int32_t x0, int32_t x1) {
  const uint8_t* pa = a + static_cast<size_t>(x0) * 4;
  const uint8_t* pb = b + static_cast<size_t>(x0) * 4;
  size_t n = static_cast<size_t>(x1 - x0) + 1;
#if VESK_SEARCH_SSE2
  const __m128i channels = _mm_set1_epi32(0x00FFFFFF);
  while (n >= 16) {
    __m128i diff = _mm_setzero_si128();
    for (int k = 0; k < 64; k += 16) {
      const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + k));
      const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + k));
      diff = _mm_or_si128(diff, _mm_xor_si128(va, vb));
    }
    diff = _mm_and_si128(diff, channels);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF)
      return false;
    pa += 64;
    pb += 64;
    n -= 16;
  }
#endif
  for (; n > 0; --n, pa += 4, pb += 4)
    if (!SamePixel(pa, pb)) return false;
  return true;
}

}  // namespace

bool SameOverScreenRect(const ScreenImage& a, const ScreenImage& b, int32_t x0,
                        int32_t y0, int32_t x1, int32_t y1) {
  // Columns both images hold read directly; beyond the narrower one, each
  // image clamps on its own.
  const int32_t direct = std::min(x1, std::min(a.width, b.width) - 1);
  for (int32_t y = y0; y <= y1; ++y) {
    const uint8_t* ra = RowAt(a, ClampToScreen(y, a.height));
    const uint8_t* rb = RowAt(b, ClampToScreen(y, b.height));
    if (x0 <= direct) {
      if (a.bytesPerPixel == 4 && b.bytesPerPixel == 4) {
        if (!SameRow32(ra, rb, x0, direct)) return false;
      } else if (a.bytesPerPixel == 3 && b.bytesPerPixel == 3) {
        const size_t from = static_cast<size_t>(x0) * 3;
        const size_t bytes = static_cast<size_t>(direct - x0 + 1) * 3;
        if (std::memcmp(ra + from, rb + from, bytes) != 0) return false;
      } else {
        for (int32_t x = x0; x <= direct; ++x)
          if (!SamePixel(ra + static_cast<size_t>(x) * a.bytesPerPixel,
                         rb + static_cast<size_t>(x) * b.bytesPerPixel))
            return false;
      }
    }
    for (int32_t x = std::max(x0, direct + 1); x <= x1; ++x) {
      const int32_t ca = ClampToScreen(x, a.width);
      const int32_t cb = ClampToScreen(x, b.width);
      if (!SamePixel(ra + static_cast<size_t>(ca) * a.bytesPerPixel,
                     rb + static_cast<size_t>(cb) * b.bytesPerPixel))
        return false;
    }
  }
  return true;
}

}  // namespace vesk
