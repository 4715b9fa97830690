// The row kernels of the image searches: the columns of a screen row whose
// pixel lies within a tolerance of one color on every channel (the anchor
// of a search), and a run of picture pixels held against the screen pixels
// under it (the first that lies beyond the tolerance, how many do).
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

#if defined(VESK_SSE2)
// The first chunk of 16 pixels, from column c on in steps of 16 (forward)
// or from the chunk ending at column c down (backward), that holds a pixel
// inside the window: its first column, with a bit for each such pixel;
// `stop` (forward) or `stop - 16` (backward) when no chunk before it holds
// one. Kept out of line: inlined into a walk whose visit is large, the
// compiler keeps the window and the loads on the stack, and the scan, the
// bulk of a search, takes half as long again.
[[gnu::noinline]] inline int32_t NextNearChunk(const uint32_t* row, int32_t c, int32_t stop,
                                               const ChannelWindow& w, int& bits) {
  for (; c + 16 <= stop; c += 16) {
    bits = Inside16(w, row + c);
    if (bits != 0) return c;
  }
  return stop;
}
[[gnu::noinline]] inline int32_t PreviousNearChunk(const uint32_t* row, int32_t c, int32_t stop,
                                                   const ChannelWindow& w, int& bits) {
  for (; c - 15 >= stop; c -= 16) {
    bits = Inside16(w, row + c - 15);
    if (bits != 0) return c - 15;
  }
  return stop - 16;
}
#endif

template <class Visit>
bool VisitNearColumns(const uint32_t* row, int32_t c0, int32_t c1, bool forward, uint32_t color,
                      int32_t tolerance, const Visit& visit) {
#if defined(VESK_SSE2)
  const ChannelWindow near(TargetOfWord(color), tolerance);
  int bits = 0;
  if (forward) {
    const int32_t stop = c1 + 1 - (c1 + 1 - c0) % 16;  // past the last whole chunk
    for (int32_t c = c0;; c += 16) {
      c = NextNearChunk(row, c, stop, near, bits);
      if (c == stop) break;
      for (; bits != 0; bits &= bits - 1) {
        if (visit(c + __builtin_ctz(static_cast<unsigned>(bits)))) return true;
      }
    }
    if (stop > c1) return false;
    if (c1 - c0 < 15) return VisitNearColumnsPlain(row, stop, c1, true, color, tolerance, visit);
    // The last 16 columns, of which those from `stop` on are still to visit.
    const int32_t last = c1 - 15;
    bits = Inside16(near, row + last) & ~((1 << (stop - last)) - 1);
    for (; bits != 0; bits &= bits - 1) {
      if (visit(last + __builtin_ctz(static_cast<unsigned>(bits)))) return true;
    }
    return false;
  }
  const int32_t stop = c0 + (c1 + 1 - c0) % 16;  // the first column of the last whole chunk
  for (int32_t c = c1;; c -= 16) {
    const int32_t first = PreviousNearChunk(row, c, stop, near, bits);
    if (first == stop - 16) break;
    c = first + 15;
    for (unsigned b = static_cast<unsigned>(bits); b != 0; b &= ~(1u << (31 - __builtin_clz(b)))) {
      if (visit(first + 31 - __builtin_clz(b))) return true;
    }
  }
  if (stop == c0) return false;
  if (c1 - c0 < 15) return VisitNearColumnsPlain(row, c0, stop - 1, false, color, tolerance, visit);
  // The first 16 columns, of which those before `stop` are still to visit.
  for (unsigned b = static_cast<unsigned>(Inside16(near, row + c0)) & ((1u << (stop - c0)) - 1); b != 0;
       b &= ~(1u << (31 - __builtin_clz(b)))) {
    if (visit(c0 + 31 - __builtin_clz(b))) return true;
  }
  return false;
#else
  return VisitNearColumnsPlain(row, c0, c1, forward, color, tolerance, visit);
#endif
}

// The first of the n screen pixels at `screen` that has a channel farther
// than `tolerance` (0 to 255) from the picture color beside it in
// `colors`, or -1 when every one lies within it.
inline int32_t FirstBeyondPlain(const uint32_t* screen, const uint32_t* colors, int32_t n,
                                int32_t tolerance) {
  for (int32_t i = 0; i < n; ++i)
    if (!ChannelsWithin(screen[i], colors[i], tolerance)) return i;
  return -1;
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

inline int32_t FirstBeyond(const uint32_t* screen, const uint32_t* colors, int32_t n,
                           int32_t tolerance) {
  int32_t i = 0;
#if defined(VESK_SSE2)
  const __m128i allowance = ToleranceAllowance(tolerance);
  for (; i + 4 <= n; i += 4) {
    const __m128i beyond = BeyondTolerance(LoadPixels4(screen + i), LoadPixels4(colors + i), allowance);
    const int within = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(beyond, _mm_setzero_si128())));
    if (within != 0xF) return i + __builtin_ctz(static_cast<unsigned>(~within));
  }
#endif
  const int32_t rest = FirstBeyondPlain(screen + i, colors + i, n - i, tolerance);
  return rest < 0 ? -1 : i + rest;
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
  // Each lane counts down by one for each of its pixels inside the window
  // (an inside lane is all ones, -1): no bit count, which the SSE2 target
  // has no instruction for.
  const ChannelWindow near(TargetOfWord(color), tolerance);
  __m128i down = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) down = _mm_add_epi32(down, near.Inside(LoadPixels4(px + i)));
  alignas(16) int32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), down);
  count = -(lanes[0] + lanes[1] + lanes[2] + lanes[3]);
#endif
  return count + CountNearPlain(px + i, n - i, color, tolerance);
}

}  // namespace vesk
