// Rows of bits over a snapshot's pixels, one bit a pixel, and the one step
// that tests a group at every candidate of a row at once: the row of bits of
// where the group holds, read shifted by the group's offset, ANDed into the
// row of candidates still alive. A group (dx, dy, value) holds at candidate
// (column, row) exactly when its color test passes at (column + dx, row + dy)
// and that point lies inside, so one row of bits of the value's test serves
// every group of that value and every candidate of the row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesk {

// The 64-bit words of a row of `columns` bits.
inline size_t WordsOf(int64_t columns) { return static_cast<size_t>((columns + 63) / 64); }

// Rows [first, first + count) of `words` words each, column c at bit c % 64
// of word c / 64, with `pad` zero words on each side of every row, so that
// a row may be read shifted by up to 64 * (pad - 1) columns either way.
class BitRows {
 public:
  // Every bit clear. Throws std::bad_alloc when the rows cannot be had.
  void Reset(int64_t first, int64_t count, size_t words, size_t pad);

  uint64_t* Row(int64_t r) { return bits_.data() + Start(r); }
  const uint64_t* Row(int64_t r) const { return bits_.data() + Start(r); }
  int64_t first() const { return first_; }
  int64_t count() const { return count_; }
  size_t words() const { return words_; }

 private:
  size_t Start(int64_t r) const { return static_cast<size_t>(r - first_) * stride_ + pad_; }

  std::vector<uint64_t> bits_;
  int64_t first_ = 0, count_ = 0;
  size_t words_ = 0, pad_ = 0, stride_ = 0;
};

// dst[i] &= the 64 bits of src from column 64 i + dx on, for i in 0 .. words
// - 1; src is a row of BitRows whose pad covers dx. True when a bit of dst is
// left.
bool AndShifted(uint64_t* dst, const uint64_t* src, int64_t dx, size_t words);

// The pad a row needs to be read shifted by dx columns.
inline size_t PadFor(int64_t dx) {
  return static_cast<size_t>((dx < 0 ? -dx : dx) / 64 + 1);
}

}  // namespace vesk
