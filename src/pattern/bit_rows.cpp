/*
 * Lays out zeroed, padded bit rows in one block and ANDs a shifted row into another, reporting
 * whether any bit survived.
 */
#include "pattern/bit_rows.h"

namespace vesk {

void BitRows::Reset(int64_t first, int64_t count, size_t words, size_t pad) {
  first_ = first;
  count_ = count < 0 ? 0 : count;
  words_ = words;
  pad_ = pad;
  stride_ = words + 2 * pad;
  bits_.assign(static_cast<size_t>(count_) * stride_ + 2 * pad, 0);
}

bool AndShifted(uint64_t* dst, const uint64_t* src, int64_t dx, size_t words) {
  // Column 64 i + dx lies in word i + whole, from bit `shift` on.
  const int64_t whole = dx >= 0 ? dx / 64 : -((-dx + 63) / 64);
  const unsigned shift = static_cast<unsigned>(dx - 64 * whole);
  const uint64_t* s = src + whole;
  uint64_t left = 0;
  // Kept apart because the other branch would shift a 64-bit word by 64, which is undefined.
  if (shift == 0) {
    for (size_t i = 0; i < words; ++i) left |= dst[i] &= s[i];
  } else {
    for (size_t i = 0; i < words; ++i) {
      left |= dst[i] &= (s[i] >> shift) | (s[i + 1] << (64 - shift));
    }
  }
  return left != 0;
}

}  // namespace vesk
