#include "search/screen_scan.h"

#include <cstring>

#include "capture/screen_image.h"
#include "simd.h"

namespace vesk {

ColorMatcher::ColorMatcher(const ColorTarget& target, float threshold)
    : target_(target), test_(threshold) {
  const int32_t bound = test_.maxChannelDifference();
  for (int i = 0; i < 3; ++i) {
    for (int v = 0; v < 256; ++v) {
      const int d = v > target.bytes[i] ? v - target.bytes[i] : target.bytes[i] - v;
      near_[i][v] = d <= bound;
    }
  }
}

namespace {

#if defined(VESK_SSE2)
inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// A bit for each of the 16 pixels at p that lies inside the window (bit i
// for pixel i). The signed packs keep a lane zero exactly when it was zero.
inline int Inside16(const ChannelWindow& w, const uint8_t* p) {
  const __m128i a = _mm_packs_epi32(w.Outside(Load(p)), w.Outside(Load(p + 16)));
  const __m128i b = _mm_packs_epi32(w.Outside(Load(p + 32)), w.Outside(Load(p + 48)));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_packs_epi16(a, b), _mm_setzero_si128()));
}
#endif

}  // namespace

int32_t ColorMatcher::FirstInRow(const uint32_t* row, int32_t c0, int32_t c1,
                                 bool forward) const {
  if (PassesNothing()) return -1;
  const auto at = [row](int32_t c) { return reinterpret_cast<const uint8_t*>(row + c); };
#if defined(VESK_SSE2)
  {
    // Chunks of 16 pixels without a pixel near the target are passed over;
    // the others are tested pixel by pixel, in the walk's direction.
    const ChannelWindow near(target_, test_.maxChannelDifference());
    if (forward) {
      int32_t c = c0;
      for (; static_cast<int64_t>(c) + 16 <= static_cast<int64_t>(c1) + 1; c += 16) {
        const int bits = Inside16(near, at(c));
        if (bits == 0) continue;
        for (int32_t i = 0; i < 16; ++i)
          if ((bits >> i & 1) && Matches(at(c + i))) return c + i;
      }
      for (; c <= c1; ++c)
        if (Matches(at(c))) return c;
    } else {
      int32_t c = c1;  // the next chunk is c - 15 .. c
      for (; static_cast<int64_t>(c) - 15 >= c0; c -= 16) {
        const int bits = Inside16(near, at(c - 15));
        if (bits == 0) continue;
        for (int32_t i = 15; i >= 0; --i)
          if ((bits >> i & 1) && Matches(at(c - 15 + i))) return c - 15 + i;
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

void ColorMatcher::MatchRow(const uint32_t* row, int32_t c0, int32_t c1, uint8_t* out) const {
  const auto at = [row](int32_t c) { return reinterpret_cast<const uint8_t*>(row + c); };
  int32_t c = c0;
  if (PassesNothing()) {
    std::memset(out, 0, static_cast<size_t>(c1 - c0 + 1));
    return;
  }
#if defined(VESK_SSE2)
  {
    // Sixteen pixels at a time: outside the near window they fail, inside
    // the sure window they pass, and between the two the test decides.
    const ChannelWindow near(target_, test_.maxChannelDifference());
    const bool anySure = test_.maxSureDifference() >= 0;
    const ChannelWindow sure(target_, anySure ? test_.maxSureDifference() : 0);
    const __m128i ones = _mm_set1_epi8(1);
    for (; static_cast<int64_t>(c) + 16 <= static_cast<int64_t>(c1) + 1; c += 16) {
      const uint8_t* p = at(c);
      const __m128i v0 = Load(p), v1 = Load(p + 16), v2 = Load(p + 32), v3 = Load(p + 48);
      // One byte a pixel, zero inside the window.
      const __m128i farOut = _mm_packs_epi16(
          _mm_packs_epi32(near.Outside(v0), near.Outside(v1)),
          _mm_packs_epi32(near.Outside(v2), near.Outside(v3)));
      const __m128i sureOut = anySure
          ? _mm_packs_epi16(_mm_packs_epi32(sure.Outside(v0), sure.Outside(v1)),
                            _mm_packs_epi32(sure.Outside(v2), sure.Outside(v3)))
          : _mm_set1_epi8(1);
      const __m128i zero = _mm_setzero_si128();
      const __m128i isSure = _mm_cmpeq_epi8(sureOut, zero);
      const __m128i isNear = _mm_cmpeq_epi8(farOut, zero);
      uint8_t* o = out + (c - c0);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_and_si128(isSure, ones));
      int open = _mm_movemask_epi8(_mm_andnot_si128(isSure, isNear));
      while (open != 0) {
        int i = 0;
        while (!(open >> i & 1)) ++i;
        o[i] = Matches(at(c + i)) ? 1 : 0;
        open &= open - 1;
      }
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
// the fourth byte ignored. The differences of a whole row are gathered
// before they are looked at.
bool SameRow32(const uint32_t* a, const uint32_t* b, int32_t x0, int32_t x1) {
  const uint8_t* pa = reinterpret_cast<const uint8_t*>(a + x0);
  const uint8_t* pb = reinterpret_cast<const uint8_t*>(b + x0);
  size_t n = static_cast<size_t>(x1 - x0) + 1;
#if defined(VESK_SSE2)
  __m128i d0 = _mm_setzero_si128(), d1 = _mm_setzero_si128();
  __m128i d2 = _mm_setzero_si128(), d3 = _mm_setzero_si128();
  for (; n >= 16; n -= 16, pa += 64, pb += 64) {
    d0 = _mm_or_si128(d0, _mm_xor_si128(Load(pa), Load(pb)));
    d1 = _mm_or_si128(d1, _mm_xor_si128(Load(pa + 16), Load(pb + 16)));
    d2 = _mm_or_si128(d2, _mm_xor_si128(Load(pa + 32), Load(pb + 32)));
    d3 = _mm_or_si128(d3, _mm_xor_si128(Load(pa + 48), Load(pb + 48)));
  }
  const __m128i diff = _mm_and_si128(_mm_or_si128(_mm_or_si128(d0, d1), _mm_or_si128(d2, d3)),
                                     _mm_set1_epi32(0x00FFFFFF));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF) return false;
#endif
  for (; n > 0; --n, pa += 4, pb += 4)
    if (!SamePixel(pa, pb)) return false;
  return true;
}

}  // namespace

bool SameOverScreenRect(const PixelImage& a, const PixelImage& b, int64_t x0,
                        int64_t y0, int64_t x1, int64_t y1) {
  // Columns both images hold read directly; beyond either one's first or
  // last column, each image clamps on its own.
  const int64_t directFrom =
      std::max<int64_t>(x0, std::max<int64_t>(a.originX, b.originX));
  const int64_t directTo = std::min<int64_t>(
      x1, std::min<int64_t>(static_cast<int64_t>(a.originX) + a.width,
                            static_cast<int64_t>(b.originX) + b.width) - 1);
  const bool anyDirect = directFrom <= directTo;
  for (int64_t y = y0; y <= y1; ++y) {
    const uint32_t* ra = RowAt(a, ScreenLineOf(y - a.originY, a.height));
    const uint32_t* rb = RowAt(b, ScreenLineOf(y - b.originY, b.height));
    const auto samePixel = [&](int64_t x) {
      return SamePixel(
          reinterpret_cast<const uint8_t*>(ra + ScreenLineOf(x - a.originX, a.width)),
          reinterpret_cast<const uint8_t*>(rb + ScreenLineOf(x - b.originX, b.width)));
    };
    if (anyDirect) {
      const uint32_t* pa = ra + (directFrom - a.originX);
      const uint32_t* pb = rb + (directFrom - b.originX);
      const int32_t n = static_cast<int32_t>(directTo - directFrom + 1);
      // Equal bytes are equal pixels; only rows whose bytes differ are
      // looked at again without the fourth bytes.
      if (std::memcmp(pa, pb, static_cast<size_t>(n) * 4) != 0 && !SameRow32(pa, pb, 0, n - 1))
        return false;
      for (int64_t x = x0; x < directFrom; ++x)
        if (!samePixel(x)) return false;
      for (int64_t x = directTo + 1; x <= x1; ++x)
        if (!samePixel(x)) return false;
    } else {
      for (int64_t x = x0; x <= x1; ++x)
        if (!samePixel(x)) return false;
    }
  }
  return true;
}

}  // namespace vesk
