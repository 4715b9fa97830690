// The row kernels of the image searches: the columns of a screen row whose
// pixel lies within a tolerance of one color on every channel (the anchor
// of a search), and a run of picture pixels held against the screen pixels
// under it (whether all lie within the tolerance, how many do not).
//
// Each kernel has a plain twin (...Plain) that gives the same result on
// every input; the unit tests compare the two on random rows. Where SSE2 is
// built the kernels take four or sixteen pixels at a time; elsewhere each
// is its twin.
#pragma once

#include <algorithm>
#include <cstdint>

#include "color/tolerance.h"
#include "search/row_kernels.h"
#include "simd.h"

namespace vesk {

// A pixel word's blue, green and red as a color target's bytes.
inline ColorTarget TargetOfWord(uint32_t color) {
  ColorTarget target;
  target.bytes[0] = static_cast<uint8_t>(color);
  target.bytes[1] = static_cast<uint8_t>(color >> 8);
  target.bytes[2] = static_cast<uint8_t>(color >> 16);
  return target;
}

// Calls visit(c) for each column c from c0 to c1 (c0 <= c1) whose pixel has
// every channel within `tolerance` (0 to 255) of `color`, left to right
// when `forward`, else right to left, until visit returns true; returns
// whether it did.
template <class Visit>
bool VisitNearColumnsPlain(const uint32_t* row, int32_t c0, int32_t c1, bool forward,
                           uint32_t color, int32_t tolerance, const Visit& visit) {
  if (forward) {
    for (int32_t c = c0; c <= c1; ++c)
      if (ChannelsWithin(row[c], color, tolerance) && visit(c)) return true;
  } else {
    for (int32_t c = c1; c >= c0; --c)
      if (ChannelsWithin(row[c], color, tolerance) && visit(c)) return true;
  }
  return false;
}

template <class Visit>
bool VisitNearColumns(const uint32_t* row, int32_t c0, int32_t c1, bool forward, uint32_t color,
                      int32_t tolerance, const Visit& visit) {
#if defined(VESK_SSE2)
  const ChannelWindow near(TargetOfWord(color), tolerance);
  if (forward) {
    int32_t c = c0;
    for (; static_cast<int64_t>(c) + 16 <= static_cast<int64_t>(c1) + 1; c += 16) {
      int bits = Inside16(near, row + c);
      while (bits != 0) {
        const int i = __builtin_ctz(static_cast<unsigned>(bits));
        if (visit(c + i)) return true;
        bits &= bits - 1;
      }
    }
    return c <= c1 && VisitNearColumnsPlain(row, c, c1, true, color, tolerance, visit);
  }
  int32_t c = c1;  // the next chunk is c - 15 .. c
  for (; static_cast<int64_t>(c) - 15 >= c0; c -= 16) {
    unsigned bits = static_cast<unsigned>(Inside16(near, row + c - 15));
    while (bits != 0) {
      const int i = 31 - __builtin_clz(bits);
      if (visit(c - 15 + i)) return true;
      bits &= ~(1u << i);
    }
  }
  return c >= c0 && VisitNearColumnsPlain(row, c0, c, false, color, tolerance, visit);
#else
  return VisitNearColumnsPlain(row, c0, c1, forward, color, tolerance, visit);
#endif
}

// Whether each of the n screen pixels at `screen` has every channel within
// `tolerance` (0 to 255) of the picture color beside it in `colors`.
inline bool RunWithinPlain(const uint32_t* screen, const uint32_t* colors, int32_t n,
                           int32_t tolerance) {
  for (int32_t i = 0; i < n; ++i)
    if (!ChannelsWithin(screen[i], colors[i], tolerance)) return false;
  return true;
}

// How many of them do not.
inline int32_t RunMissesPlain(const uint32_t* screen, const uint32_t* colors, int32_t n,
                              int32_t tolerance) {
  int32_t misses = 0;
  for (int32_t i = 0; i < n; ++i) misses += ChannelsWithin(screen[i], colors[i], tolerance) ? 0 : 1;
  return misses;
}

#if defined(VESK_SSE2)
// Nonzero in the 32-bit lanes of the pixels that lie beyond the tolerance:
// each channel's distance |s - p| less the tolerance, saturated at 0; the
// fourth byte's allowance is 255.
inline __m128i BeyondTolerance(__m128i s, __m128i p, __m128i allowance) {
  const __m128i d = _mm_or_si128(_mm_subs_epu8(s, p), _mm_subs_epu8(p, s));
  return _mm_subs_epu8(d, allowance);
}
inline __m128i ToleranceAllowance(int32_t tolerance) {
  const uint32_t t = static_cast<uint32_t>(std::min(std::max(tolerance, 0), 255));
  return _mm_set1_epi32(static_cast<int32_t>(t | t << 8 | t << 16 | 0xFF000000u));
}
#endif

inline bool RunWithin(const uint32_t* screen, const uint32_t* colors, int32_t n,
                      int32_t tolerance) {
  int32_t i = 0;
#if defined(VESK_SSE2)
  const __m128i allowance = ToleranceAllowance(tolerance);
  for (; i + 4 <= n; i += 4) {
    const __m128i beyond = BeyondTolerance(LoadPixels4(screen + i), LoadPixels4(colors + i), allowance);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(beyond, _mm_setzero_si128())) != 0xFFFF) return false;
  }
#endif
  return RunWithinPlain(screen + i, colors + i, n - i, tolerance);
}

inline int32_t RunMisses(const uint32_t* screen, const uint32_t* colors, int32_t n,
                         int32_t tolerance) {
  int32_t i = 0, misses = 0;
#if defined(VESK_SSE2)
  const __m128i allowance = ToleranceAllowance(tolerance);
  for (; i + 4 <= n; i += 4) {
    const __m128i beyond = BeyondTolerance(LoadPixels4(screen + i), LoadPixels4(colors + i), allowance);
    const int within = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(beyond, _mm_setzero_si128())));
    misses += 4 - __builtin_popcount(static_cast<unsigned>(within));
  }
#endif
  return misses + RunMissesPlain(screen + i, colors + i, n - i, tolerance);
}

// How many of the n pixels at px have every channel within `tolerance` (0 to
// 255) of `color`.
inline int32_t CountNearPlain(const uint32_t* px, int32_t n, uint32_t color, int32_t tolerance) {
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i) count += ChannelsWithin(px[i], color, tolerance) ? 1 : 0;
  return count;
}

inline int32_t CountNear(const uint32_t* px, int32_t n, uint32_t color, int32_t tolerance) {
  int32_t i = 0, count = 0;
#if defined(VESK_SSE2)
  const ChannelWindow near(TargetOfWord(color), tolerance);
  for (; i + 16 <= n; i += 16) count += __builtin_popcount(static_cast<unsigned>(Inside16(near, px + i)));
#endif
  return count + CountNearPlain(px + i, n - i, color, tolerance);
}

}  // namespace vesk
