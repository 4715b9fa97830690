// What every benchmark file shares: the 1920 x 1080 buffer size, buffers of
// 32-bit pixels (byte 0 blue, 1 green, 2 red), and BM_StreamingRead, the sum
// of the 32-bit words of such a buffer. Every figure reads as a ratio to it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "simd.h"

namespace vesk::bench {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;

// A small fixed-seed generator, so that every run measures the same pixels.
class Lcg {
 public:
  explicit Lcg(uint64_t seed) : state_(seed * 6364136223846793005ull + 1442695040888963407ull) {}
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state_ >> 32);
  }

 private:
  uint64_t state_;
};

// Random colors in every pixel; byte 3 random too, as a block copy may leave it.
inline std::vector<uint32_t> NoiseBuffer(uint64_t seed) {
  std::vector<uint32_t> px(kPixels);
  Lcg rng(seed);
  for (uint32_t& p : px) p = rng.Next();
  return px;
}

// The sum of the 32-bit words, wrapping at 32 bits: the memory-bound pace of
// one pass over the buffer.
inline uint32_t SumWords(const uint32_t* p, size_t n) {
  size_t i = 0;
  uint32_t sum = 0;
#if defined(VESK_SSE2)
  __m128i a = _mm_setzero_si128(), b = _mm_setzero_si128();
  __m128i c = _mm_setzero_si128(), d = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    a = _mm_add_epi32(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    b = _mm_add_epi32(b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 4)));
    c = _mm_add_epi32(c, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8)));
    d = _mm_add_epi32(d, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 12)));
  }
  alignas(16) uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes),
                  _mm_add_epi32(_mm_add_epi32(a, b), _mm_add_epi32(c, d)));
  sum = lanes[0] + lanes[1] + lanes[2] + lanes[3];
#endif
  for (const uint32_t* q = p + i; q != p + n; ++q) sum += *q;
  return sum;
}

// The streaming read as the body of a benchmark, on any buffer: a file whose
// own buffers differ from the noise of BM_StreamingRead reads its own too.
inline void StreamingRead(benchmark::State& state, const uint32_t* p, size_t n) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(SumWords(p, n));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(n * sizeof(uint32_t)));
}

inline void BM_StreamingRead(benchmark::State& state) {
  const std::vector<uint32_t> px = NoiseBuffer(1);
  StreamingRead(state, px.data(), px.size());
}

// Registered once for the whole executable, whichever files include this.
inline benchmark::internal::Benchmark* const kStreamingReadRegistration =
    benchmark::RegisterBenchmark("BM_StreamingRead", BM_StreamingRead);

// Bytes of one pass over a 1920 x 1080 buffer, for SetBytesProcessed.
inline void SetFramesProcessed(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kPixels * sizeof(uint32_t)));
}

}  // namespace vesk::bench
