#include "snapshot/bit_rows.h"

#include <algorithm>

#include "snapshot/pixel_kernels.h"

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
  if (shift == 0) {
    for (size_t i = 0; i < words; ++i) left |= dst[i] &= s[i];
  } else {
    for (size_t i = 0; i < words; ++i) {
      left |= dst[i] &= (s[i] >> shift) | (s[i + 1] << (64 - shift));
    }
  }
  return left != 0;
}


BandBits::BandBits(const uint32_t* pixels, int32_t pixelCount, int32_t width)
    : pixels_(pixels), pixelCount_(pixelCount), width_(width),
      rows_((static_cast<int64_t>(pixelCount) + width - 1) / width), words_(WordsOf(width)) {}

void BandBits::Mark(const uint32_t* pixels, size_t n, const OffsetTest& test, uint64_t* bits) {
  if (test.box) {
    MarkBoxPixels(pixels, n, test.colorWord, test.tolerance, test.far, bits);
  } else {
    MarkNearPixels(pixels, n, test.colorWord, test.tolerance, test.far, bits);
  }
}

int64_t BandBits::RowLength(int64_t r) const {
  const int64_t left = static_cast<int64_t>(pixelCount_) - r * width_;
  return left < width_ ? left : width_;
}

char BandBits::MakeRow(int64_t r, const OffsetTest& test) {
  const size_t n = static_cast<size_t>(RowLength(r));
  uint64_t* row = mask_.Row(r);
  Mark(pixels_ + r * width_, n, test, row);
  uint64_t any = 0, all = ~uint64_t{0};
  for (size_t i = 0; i < n / 64; ++i) {
    any |= row[i];
    all &= row[i];
  }
  if (n % 64 != 0) {
    const uint64_t tail = row[n / 64], used = (uint64_t{1} << (n % 64)) - 1;
    any |= tail;
    if (tail != used) all = 0;
  }
  if (any == 0) return kEmpty;
  // A short row is not full: the columns past its end are outside.
  return all == ~uint64_t{0} && n == static_cast<size_t>(width_) ? kFull : kSome;
}

bool BandBits::ClearOutside(uint64_t* row, int64_t dx) const {
  const int64_t from = dx > 0 ? width_ - dx : 0, to = dx > 0 ? width_ : -dx;
  uint64_t cleared = 0;
  for (int64_t w = from / 64; from < to && w <= (to - 1) / 64; ++w) {
    const int64_t a = std::max(from, 64 * w) - 64 * w, b = std::min(to, 64 * w + 64) - 64 * w;
    const uint64_t bits = (b - a == 64 ? ~uint64_t{0} : ((uint64_t{1} << (b - a)) - 1)) << a;
    cleared |= row[w] & bits;
    row[w] &= ~bits;
  }
  if (cleared == 0) return true;  // the row had candidates and keeps them
  for (size_t i = 0; i < words_; ++i) {
    if (row[i] != 0) return true;
  }
  return false;
}

bool BandBits::Keep(int64_t r0, int64_t r1, const std::vector<OffsetTest>& tests,
                    int64_t* firstCount) {
  alive_.Reset(r0, r1 - r0, words_, 0);
  live_.clear();
  // Every candidate of the band to begin with; a first test at its own
  // point is marked straight in.
  const bool own = !tests.empty() && tests[0].dx == 0 && tests[0].dy == 0;
  for (int64_t r = r0; r < r1; ++r) {
    uint64_t* row = alive_.Row(r);
    const size_t n = static_cast<size_t>(RowLength(r));
    if (own) {
      Mark(pixels_ + r * width_, n, tests[0], row);
    } else {
      for (size_t i = 0; i < n / 64; ++i) row[i] = ~uint64_t{0};
      if (n % 64 != 0) row[n / 64] = (uint64_t{1} << (n % 64)) - 1;
    }
    bool any = false;
    for (size_t i = 0; i < words_ && !any; ++i) any = row[i] != 0;
    if (any) live_.push_back(r);
  }
  if (own && firstCount != nullptr) {
    *firstCount = 0;
    for (const int64_t r : live_) {
      for (size_t i = 0; i < words_; ++i) *firstCount += BitCount(alive_.Row(r)[i]);
    }
  }
  // Each distinct test's rows of bits, for all its tests at once.
  std::vector<char> done(tests.size(), 0);
  std::vector<size_t> group;  // the tests of one kind
  for (size_t k = own ? 1 : 0; k < tests.size() && !live_.empty(); ++k) {
    if (done[k]) continue;
    const OffsetTest& kind = tests[k];
    group.clear();
    int64_t dyLow = kind.dy, dyHigh = kind.dy, reach = 0;
    for (size_t j = k; j < tests.size(); ++j) {
      const OffsetTest& t = tests[j];
      if (done[j] || t.colorWord != kind.colorWord || t.tolerance != kind.tolerance ||
          t.far != kind.far || t.box != kind.box) {
        continue;
      }
      done[j] = 1;
      group.push_back(j);
      dyLow = std::min<int64_t>(dyLow, t.dy);
      dyHigh = std::max<int64_t>(dyHigh, t.dy);
      reach = std::max<int64_t>(reach, t.dx < 0 ? -static_cast<int64_t>(t.dx) : t.dx);
    }
    // A point a whole row or column away from every candidate lies outside.
    const int64_t lo = std::max<int64_t>(live_.front() + dyLow, 0);
    const int64_t hi = std::min<int64_t>(live_.back() + dyHigh, rows_ - 1);
    if (reach >= width_ || lo > hi) {
      live_.clear();
      break;
    }
    mask_.Reset(lo, hi - lo + 1, words_, PadFor(reach));
    made_.assign(static_cast<size_t>(hi - lo + 1), kNotMade);
    size_t kept = 0;
    for (const int64_t r : live_) {
      uint64_t* row = alive_.Row(r);
      // Where the test holds at every pixel of the point's row, it takes
      // away only the candidates whose points lie past the row's ends: the
      // widest such reach to the left and to the right, cleared once.
      int64_t left = 0, right = 0;
      bool alive = true;
      for (const size_t j : group) {
        const int64_t source = r + tests[j].dy;
        if (source < 0 || source >= rows_) {  // the point lies outside
          alive = false;
          break;
        }
        char& made = made_[static_cast<size_t>(source - lo)];
        if (made == kNotMade) made = MakeRow(source, kind);
        if (made == kFull) {
          left = std::max<int64_t>(left, -static_cast<int64_t>(tests[j].dx));
          right = std::max<int64_t>(right, tests[j].dx);
        } else if (made == kEmpty || !AndShifted(row, mask_.Row(source), tests[j].dx, words_)) {
          alive = false;
          break;
        }
      }
      if (alive && left > 0) alive = ClearOutside(row, -left);
      if (alive && right > 0) alive = ClearOutside(row, right);
      if (alive) live_[kept++] = r;
    }
    live_.resize(kept);
  }
  return !live_.empty();
}

int64_t BandBits::First(bool forward) const {
  if (live_.empty()) return -1;
  const int64_t r = forward ? live_.front() : live_.back();
  const uint64_t* row = alive_.Row(r);
  if (forward) {
    size_t i = 0;
    while (row[i] == 0) ++i;
    return r * width_ + 64 * static_cast<int64_t>(i) + __builtin_ctzll(row[i]);
  }
  size_t i = words_ - 1;
  while (row[i] == 0) --i;
  return r * width_ + 64 * static_cast<int64_t>(i) + (63 - __builtin_clzll(row[i]));
}

}  // namespace vesk
