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


// One test of a candidate by a point (dx, dy) away from it: the point lies
// inside and its ColorDistance to `colorWord` is at most `tolerance` (or,
// with `far`, more than it); with `box`, every channel of the point within
// `tolerance` of the color's (ChannelsWithin) in place of the distance.
struct OffsetTest {
  int32_t dx, dy;
  uint32_t colorWord;
  int32_t tolerance;
  bool far;
  bool box = false;
};

// The candidates of a band of rows of a snapshot that pass every test of a
// list, as rows of bits: for each distinct (color, tolerance, far) of the
// list, the bits of where it holds on the rows its points reach, each read
// shifted by each of its tests' offsets and ANDed into the candidates. The
// cost is the band's pixels once for each distinct test and a word of bits
// for each test and 64 candidates, whatever the candidates pass.
class BandBits {
 public:
  BandBits(const uint32_t* pixels, int32_t pixelCount, int32_t width);

  // The candidates of rows [r0, r1) that pass every test; false when none
  // do. When the first test lies at the candidate's own point (0, 0) and
  // `firstCount` is not null, it gets how many pass that test. Throws
  // std::bad_alloc when the bits cannot be had.
  bool Keep(int64_t r0, int64_t r1, const std::vector<OffsetTest>& tests,
            int64_t* firstCount = nullptr);

  // After Keep: the rows that hold candidates, in order, and their bits.
  const std::vector<int64_t>& live() const { return live_; }
  const uint64_t* Row(int64_t r) const { return alive_.Row(r); }
  size_t words() const { return words_; }
  // The index of the first candidate left in scan order (forward: from the
  // top left; backward: from the bottom right), or -1.
  int64_t First(bool forward) const;

 private:
  // What a row of a test's bits holds once made.
  static constexpr char kNotMade = 0, kEmpty = 1, kSome = 2, kFull = 3;

  int64_t RowLength(int64_t r) const;
  static void Mark(const uint32_t* pixels, size_t n, const OffsetTest& test, uint64_t* bits);
  char MakeRow(int64_t r, const OffsetTest& test);
  bool ClearOutside(uint64_t* row, int64_t dx) const;

  const uint32_t* pixels_;
  int32_t pixelCount_, width_;
  int64_t rows_;
  size_t words_;
  BitRows alive_, mask_;
  std::vector<int64_t> live_;
  std::vector<char> made_;
};

}  // namespace vesk
