// The PNG reader's kernels against their plain twins: every filter type
// (and one past them) on random rows of every pixel size, from one pixel to
// a few thousand, of random bytes and of bytes near 0 and 255 where the sums
// wrap and Paeth's distances tie; the check value on random and all-255
// data of every length around its runs, from any start, beside zlib's.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "capture/png_kernels.h"

namespace vesk {
namespace {

TEST(PngKernelsTest, UnfilterMatchesThePlainFilter) {
  std::mt19937 rng(3);
  const size_t steps[] = {1, 2, 3, 4, 6, 8};
  for (size_t step : steps) {
    for (unsigned filter = 0; filter <= 5; ++filter) {
      for (int round = 0; round < 40; ++round) {
        const size_t pixels = round == 0 ? 1 : 1 + rng() % (round % 5 == 0 ? 3000 : 17);
        const size_t n = pixels * step;
        std::vector<uint8_t> prior(n), row(n);
        const bool edges = round % 2 == 1;
        for (size_t i = 0; i < n; ++i) {
          prior[i] = edges ? static_cast<uint8_t>(rng() % 2 ? rng() % 3 : 253 + rng() % 3)
                           : static_cast<uint8_t>(rng());
          row[i] = edges ? static_cast<uint8_t>(rng() % 2 ? rng() % 3 : 253 + rng() % 3)
                         : static_cast<uint8_t>(rng());
        }
        if (round % 7 == 0) std::fill(prior.begin(), prior.end(), 0);  // a pass's first row
        std::vector<uint8_t> plain = row, fast = row;
        UnfilterPngRowPlain(filter, plain.data(), prior.data(), n, step);
        UnfilterPngRow(filter, fast.data(), prior.data(), n, step);
        ASSERT_EQ(fast, plain) << "filter " << filter << ", step " << step << ", " << pixels
                               << " pixels";
      }
    }
  }
}

TEST(PngKernelsTest, Adler32MatchesThePlainSum) {
  std::mt19937 rng(8);
  for (int round = 0; round < 300; ++round) {
    const size_t lengths[] = {0, 1, 15, 16, 17, 5551, 5552, 5553, 11104 + 7};
    const size_t n = round < 9 ? lengths[round] : rng() % 30000;
    std::vector<uint8_t> data(n);
    const bool full = round % 3 == 0;  // the largest sums
    for (uint8_t& b : data) b = full ? 255 : static_cast<uint8_t>(rng());
    const uint32_t start = round % 4 == 0 ? 1u : (rng() % 65521) | ((rng() % 65521) << 16);
    const uint32_t plain = Adler32Plain(start, data.data(), n);
    EXPECT_EQ(Adler32(start, data.data(), n), plain) << n;
    EXPECT_EQ(static_cast<uint32_t>(adler32(start, data.data(), static_cast<uInt>(n))), plain) << n;
  }
}

}  // namespace
}  // namespace vesk
