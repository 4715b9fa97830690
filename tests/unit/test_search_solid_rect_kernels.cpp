// The column kernels of FindColorBlock's row window against their plain
// twins, on random rows of every length up to a few SIMD widths, at every
// alignment, with counts at the ends of their range so that the wrapping
// arithmetic is compared too.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "search/solid_rect_kernels.h"

namespace vesk {
namespace {

struct Row {
  std::vector<uint16_t> counts;
  std::vector<uint8_t> in, out;
  std::vector<uint64_t> bits;
};

// n columns from offset `skew` of their buffers: counts mostly 0 and 1, some
// at the top of the 16-bit range; match bytes 0 and 1; bits already set at
// random.
Row RandomRow(std::mt19937& rng, size_t n, size_t skew) {
  Row r;
  r.counts.resize(n + skew);
  r.in.resize(n + skew);
  r.out.resize(n + skew);
  r.bits.resize(n / 64 + 2);
  for (uint16_t& c : r.counts) {
    const uint32_t pick = rng() % 8;
    c = pick < 4 ? 0 : pick < 6 ? 1 : pick == 6 ? 0xFFFF : static_cast<uint16_t>(rng());
  }
  for (uint8_t& m : r.in) m = rng() % 2;
  for (uint8_t& m : r.out) m = rng() % 2;
  for (uint64_t& w : r.bits) w = rng() % 4 == 0 ? (uint64_t{rng()} << 32 | rng()) : 0;
  return r;
}

TEST(BlockKernels, AgreeWithTheirPlainTwins) {
  std::mt19937 rng(20261224);
  for (int trial = 0; trial < 400; ++trial) {
    const size_t n = rng() % 200;
    const size_t skew = rng() % 16;
    const Row row = RandomRow(rng, n, skew);
    const uint8_t* in = row.in.data() + skew;
    const uint8_t* out = row.out.data() + skew;

    Row fast = row, plain = row;
    AddRow(fast.counts.data() + skew, in, n);
    AddRowPlain(plain.counts.data() + skew, in, n);
    ASSERT_EQ(fast.counts, plain.counts) << "AddRow, " << n << " columns from " << skew;

    fast = row, plain = row;
    SlideRow(fast.counts.data() + skew, in, out, n);
    SlideRowPlain(plain.counts.data() + skew, in, out, n);
    ASSERT_EQ(fast.counts, plain.counts) << "SlideRow, " << n << " columns from " << skew;

    fast = row, plain = row;
    MarkZeroCounts(row.counts.data() + skew, n, fast.bits.data());
    MarkZeroCountsPlain(row.counts.data() + skew, n, plain.bits.data());
    ASSERT_EQ(fast.bits, plain.bits) << "MarkZeroCounts, " << n << " columns from " << skew;
  }
}

}  // namespace
}  // namespace vesk
