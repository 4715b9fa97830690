#include "capture/inflate.h"

#include <algorithm>
#include <cstring>

#include "capture/png_kernels.h"

namespace vesk {
namespace {

// A table entry: bits 0-5 the bits of its code (of a link: the root bits),
// so that the bit buffer shifts by the entry's low byte as it is; 8-11 the
// extra bits that follow the code (of a link: its subtable's bits); 12-14
// its kind; 16-31 its value (a literal, a length or distance base, a
// subtable's start).
enum Kind : uint32_t { kLiteral = 0, kLength = 1, kEnd = 2, kLink = 3, kInvalid = 4 };

constexpr uint32_t MakeEntry(uint32_t value, Kind kind, uint32_t extra, uint32_t bits) {
  return (value << 16) | (static_cast<uint32_t>(kind) << 12) | (extra << 8) | bits;
}
// An invalid code still has its bits, which must be in the input before it
// is called invalid (zlib's tables give a code that the lengths leave out
// one bit, the fixed code's symbols past the alphabet their 8 or 5).
constexpr uint32_t InvalidEntry(uint32_t bits) { return MakeEntry(0, kInvalid, 0, bits); }
constexpr uint32_t kInvalidEntry = InvalidEntry(1);
inline uint32_t CodeBits(uint32_t e) { return e & 63; }
inline uint32_t ExtraBits(uint32_t e) { return (e >> 8) & 15; }
inline Kind KindOf(uint32_t e) { return static_cast<Kind>((e >> 12) & 7); }
inline uint32_t ValueOf(uint32_t e) { return e >> 16; }

constexpr int kLitRoot = 10, kDistRoot = 8, kPreRoot = 7;
// Room for every complete code of each alphabet (zlib counts 1332 entries
// for lengths with a 10-bit root; distances need fewer than 592).
constexpr size_t kLitTable = 2048, kDistTable = 1024;

const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

uint32_t LiteralEntry(int sym, uint32_t bits) {
  if (sym < 256) return MakeEntry(static_cast<uint32_t>(sym), kLiteral, 0, bits);
  if (sym == 256) return MakeEntry(0, kEnd, 0, bits);
  if (sym <= 285) return MakeEntry(kLengthBase[sym - 257], kLength, kLengthExtra[sym - 257], bits);
  return InvalidEntry(bits);  // 286 and 287 of the fixed code
}
uint32_t DistanceEntry(int sym, uint32_t bits) {
  if (sym < 30) return MakeEntry(kDistBase[sym], kLength, kDistExtra[sym], bits);
  return InvalidEntry(bits);  // 30 and 31 of the fixed code
}
uint32_t PrecodeEntry(int sym, uint32_t bits) {
  return MakeEntry(static_cast<uint32_t>(sym), kLiteral, 0, bits);
}

uint32_t Reversed(uint32_t code, int bits) {
  uint32_t r = 0;
  for (int i = 0; i < bits; ++i, code >>= 1) r = (r << 1) | (code & 1);
  return r;
}

enum class Built { kOk, kEmpty, kBad };

// The decoding table of a canonical code: `root` bits looked up at once,
// longer codes through subtables. As zlib builds its tables: an
// over-subscribed code is bad, so is an incomplete one, but where
// `singleAllowed` a code of one code of one bit (the other bit then
// invalid); a code of no codes is empty.
template <class EntryOf>
Built BuildTable(const uint8_t* lengths, int n, int root, bool singleAllowed, uint32_t* table,
                 size_t capacity, EntryOf entryOf) {
  int count[16] = {};
  for (int s = 0; s < n; ++s) ++count[lengths[s]];
  int max = 15;
  while (max > 0 && count[max] == 0) --max;
  if (max == 0) return Built::kEmpty;
  int left = 1;
  for (int len = 1; len <= 15; ++len) {
    left = (left << 1) - count[len];
    if (left < 0) return Built::kBad;  // over-subscribed
  }
  if (left > 0 && (!singleAllowed || max != 1)) return Built::kBad;  // incomplete
  uint32_t next[16] = {};
  uint32_t code = 0;
  for (int len = 1; len <= 15; ++len) {
    code = (code + static_cast<uint32_t>(count[len - 1] * (len > 1))) << 1;
    next[len] = code;
  }
  const size_t rootSize = size_t{1} << root;
  for (size_t i = 0; i < rootSize; ++i) table[i] = kInvalidEntry;
  size_t used = rootSize;
  // The long codes of one root prefix come one after another in canonical
  // order: a prefix's subtable is made at its first code, as large as the
  // codes still to come need (zlib's reckoning, with `remaining` the codes
  // of each length not yet placed).
  int remaining[16];
  std::memcpy(remaining, count, sizeof remaining);
  int64_t prefix = -1;
  size_t start = 0;
  int subBits = 0;
  // The symbols in canonical order: by length, then by symbol.
  int sorted[320];
  int at[16];
  at[1] = 0;
  for (int len = 1; len < 15; ++len) at[len + 1] = at[len] + count[len];
  for (int s = 0; s < n; ++s) {
    if (lengths[s] != 0) sorted[at[lengths[s]]++] = s;
  }
  const int codes = n - count[0];
  for (int k = 0; k < codes; ++k) {
    const int s = sorted[k];
    const int len = lengths[s];
    const uint32_t rev = Reversed(next[len]++, len);
    if (len <= root) {
      const uint32_t e = entryOf(s, static_cast<uint32_t>(len));
      for (size_t i = rev; i < rootSize; i += size_t{1} << len) table[i] = e;
    } else {
      const uint32_t p = rev & (static_cast<uint32_t>(rootSize) - 1);
      if (p != prefix) {
        subBits = len - root;
        int left = 1 << subBits;
        while (subBits + root < max) {
          left -= remaining[subBits + root];
          if (left <= 0) break;
          ++subBits;
          left <<= 1;
        }
        start = used;
        used += size_t{1} << subBits;
        if (used > capacity) return Built::kBad;
        for (size_t i = start; i < used; ++i) table[i] = kInvalidEntry;
        table[p] = MakeEntry(static_cast<uint32_t>(start), kLink, static_cast<uint32_t>(subBits),
                             static_cast<uint32_t>(root));
        prefix = p;
      }
      const uint32_t e = entryOf(s, static_cast<uint32_t>(len - root));
      for (size_t i = rev >> root; i < (size_t{1} << subBits); i += size_t{1} << (len - root)) {
        table[start + i] = e;
      }
    }
    --remaining[len];
  }
  return Built::kOk;
}

// The bits of the input, least significant first, fetched eight bytes at a
// time within a piece, a byte at a time across the pieces' ends, and as
// zeros past the last (which Overrun then tells).
class BitReader {
 public:
  BitReader(const InflateInput* pieces, size_t count) : pieces_(pieces), count_(count) {
    for (size_t i = 0; i < count; ++i) total_ += pieces[i].bytes;
    if (count > 0) Enter(0);
  }

  void Refill() {
    if (static_cast<size_t>(end_ - p_) >= 8) {
      uint64_t w;
      std::memcpy(&w, p_, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      w = __builtin_bswap64(w);
#endif
      buf_ |= w << bits_;
      p_ += (63 - bits_) >> 3;
      bits_ |= 56;
      return;
    }
    while (bits_ <= 56) {
      while (p_ == end_ && piece_ + 1 < count_) Enter(piece_ + 1);
      uint64_t byte = 0;
      if (p_ < end_) {
        byte = *p_++;
      } else {
        ++beyond_;
      }
      buf_ |= byte << bits_;
      bits_ += 8;
    }
  }
  uint64_t Peek() const { return buf_; }
  void Drop(unsigned n) {
    buf_ >>= n;
    bits_ -= n;
  }
  uint32_t Take(unsigned n) {
    const uint32_t v = static_cast<uint32_t>(buf_ & ((uint64_t{1} << n) - 1));
    Drop(n);
    return v;
  }
  // Bits were used that the input does not hold.
  bool Overrun() const { return Fetched() * 8 - bits_ > total_ * 8; }
  // Zeros were fetched past the input, so Overrun is worth asking.
  bool NearEnd() const { return beyond_ > 0; }
  void AlignToByte() { Drop(bits_ & 7); }

  // After AlignToByte: `n` whole bytes (the input holds them) copied to
  // `out`, the bits fetched beyond the last used byte let go.
  size_t BytesLeft() const { return static_cast<size_t>(total_ - (Fetched() - bits_ / 8)); }
  void CopyBytes(uint8_t* out, size_t n) {
    Seek(Fetched() - bits_ / 8);
    buf_ = 0;
    bits_ = 0;
    while (n > 0) {
      while (p_ == end_) Enter(piece_ + 1);
      const size_t take = std::min(n, static_cast<size_t>(end_ - p_));
      std::memcpy(out, p_, take);
      out += take;
      p_ += take;
      n -= take;
    }
  }

 private:
  uint64_t Fetched() const { return base_ + static_cast<uint64_t>(p_ - start_) + beyond_; }
  // To the first byte of `piece`, the one after the current one (or the
  // first, from none).
  void Enter(size_t piece) {
    base_ += static_cast<uint64_t>(end_ - start_);
    piece_ = piece;
    start_ = p_ = pieces_[piece].data;
    end_ = start_ + pieces_[piece].bytes;
  }
  // Back to stream offset `at`, within the input or at its end, a few
  // bytes before where the reader stands (so that many small pieces cost no
  // walk from the first).
  void Seek(uint64_t at) {
    beyond_ = 0;
    while (at < base_) {
      --piece_;
      start_ = pieces_[piece_].data;
      end_ = start_ + pieces_[piece_].bytes;
      base_ -= pieces_[piece_].bytes;
    }
    p_ = start_ + (at - base_);
  }

  const InflateInput* pieces_;
  size_t count_;
  uint64_t total_ = 0;
  size_t piece_ = 0;
  uint64_t base_ = 0;  // stream offset of the piece's first byte
  const uint8_t* start_ = nullptr;
  const uint8_t* p_ = nullptr;
  const uint8_t* end_ = nullptr;
  uint64_t beyond_ = 0;  // zeros fetched past the input
  uint64_t buf_ = 0;
  unsigned bits_ = 0;
};

struct FixedTables {
  uint32_t lit[kLitTable];
  uint32_t dist[kDistTable];
  FixedTables() {
    uint8_t lengths[288];
    for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    BuildTable(lengths, 288, kLitRoot, false, lit, kLitTable, LiteralEntry);
    uint8_t d[32];
    std::memset(d, 5, sizeof d);
    BuildTable(d, 32, kDistRoot, false, dist, kDistTable, DistanceEntry);
  }
};

const FixedTables& Fixed() {
  static const FixedTables tables;
  return tables;
}

class Inflater {
 public:
  Inflater(const InflateInput* pieces, size_t count, uint8_t* out, size_t room)
      : bits_(pieces, count), out_(out), o_(out), end_(out + room) {}

  Inflated Run() {
    bits_.Refill();
    const unsigned cmf = static_cast<unsigned>(bits_.Peek() & 0xFF);
    const unsigned flg = static_cast<unsigned>((bits_.Peek() >> 8) & 0xFF);
    bits_.Drop(16);
    if (bits_.Overrun()) return Done(InflateStatus::kInputEnded);
    if ((cmf * 256 + flg) % 31 != 0) return Fault("incorrect header check");
    if ((cmf & 15) != 8) return Fault("unknown compression method");
    if ((cmf >> 4) + 8 > 15) return Fault("invalid window size");
    if (flg & 0x20) {
      // zlib reads the dictionary's check value before it asks for one.
      bits_.Drop(32);
      return Fault("a preset dictionary, which no image has");
    }
    for (bool last = false; !last;) {
      bits_.Refill();
      if (bits_.Overrun()) return Done(InflateStatus::kInputEnded);
      last = bits_.Take(1) != 0;
      const uint32_t type = bits_.Take(2);
      Inflated r;
      bool ok;
      if (type == 0) {
        ok = Stored(r);
      } else if (type == 1) {
        ok = Codes(Fixed().lit, Fixed().dist, r);
      } else if (type == 2) {
        ok = Dynamic(r);
      } else {
        return Fault("invalid block type");
      }
      if (!ok) return r;
    }
    bits_.AlignToByte();
    bits_.Refill();
    uint32_t check = 0;
    for (int i = 0; i < 4; ++i) check = (check << 8) | bits_.Take(8);
    if (bits_.Overrun()) return Done(InflateStatus::kInputEnded);
    if (check != Adler32(1, out_, static_cast<size_t>(o_ - out_))) return Fault("incorrect data check");
    return Done(InflateStatus::kEnded);
  }

 private:
  Inflated Done(InflateStatus status) const {
    Inflated r;
    r.status = status;
    r.written = static_cast<size_t>(o_ - out_);
    return r;
  }
  // A fault found in bits past the input is the input's end.
  Inflated Fault(const char* error) const {
    Inflated r = Done(bits_.Overrun() ? InflateStatus::kInputEnded : InflateStatus::kCorrupt);
    if (r.status == InflateStatus::kCorrupt) r.error = error;
    return r;
  }
  bool Fail(Inflated& r, const char* error) const {
    r = Fault(error);
    return false;
  }
  bool Stop(Inflated& r, InflateStatus status) const {
    r = Done(status);
    return false;
  }

  bool Stored(Inflated& r) {
    bits_.AlignToByte();
    bits_.Refill();
    const uint32_t length = bits_.Take(16), inverse = bits_.Take(16);
    if (bits_.Overrun()) return Stop(r, InflateStatus::kInputEnded);
    if (length != (~inverse & 0xFFFFu)) return Fail(r, "invalid stored block lengths");
    const size_t have = bits_.BytesLeft(), room = static_cast<size_t>(end_ - o_);
    if (length > room && have > room) return Stop(r, InflateStatus::kOutputFull);
    // What the input holds of the block is written, as zlib writes it.
    const size_t copy = std::min<size_t>(length, have);
    bits_.CopyBytes(o_, copy);
    o_ += copy;
    if (copy < length) return Stop(r, InflateStatus::kInputEnded);
    return true;
  }

  bool Dynamic(Inflated& r) {
    bits_.Refill();
    const int nlen = static_cast<int>(bits_.Take(5)) + 257;
    const int ndist = static_cast<int>(bits_.Take(5)) + 1;
    const int ncode = static_cast<int>(bits_.Take(4)) + 4;
    if (nlen > 286 || ndist > 30) return Fail(r, "too many length or distance symbols");
    static const uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    uint8_t pre[19] = {};
    for (int i = 0; i < ncode; ++i) {
      bits_.Refill();
      if (bits_.Overrun()) return Stop(r, InflateStatus::kInputEnded);
      pre[kOrder[i]] = static_cast<uint8_t>(bits_.Take(3));
    }
    uint32_t preTable[1 << kPreRoot];
    const Built built = BuildTable(pre, 19, kPreRoot, false, preTable, 1 << kPreRoot, PrecodeEntry);
    if (built == Built::kBad) return Fail(r, "invalid code lengths set");
    if (built == Built::kEmpty) {
      // zlib reads every length of a code of no codes as 0, a bit each.
      for (uint32_t& e : preTable) e = PrecodeEntry(0, 1);
    }
    uint8_t lengths[286 + 30] = {};
    for (int have = 0; have < nlen + ndist;) {
      bits_.Refill();
      if (bits_.Overrun()) return Stop(r, InflateStatus::kInputEnded);
      const uint32_t e = preTable[bits_.Peek() & ((1u << kPreRoot) - 1)];
      bits_.Drop(CodeBits(e));
      const uint32_t sym = ValueOf(e);
      if (sym < 16) {
        lengths[have++] = static_cast<uint8_t>(sym);
        continue;
      }
      // The repeat's extra bits are read before it is judged.
      uint8_t len = 0;
      int copy;
      if (sym == 16) {
        copy = 3 + static_cast<int>(bits_.Take(2));
        if (have == 0) return Fail(r, "invalid bit length repeat");
        len = lengths[have - 1];
      } else if (sym == 17) {
        copy = 3 + static_cast<int>(bits_.Take(3));
      } else {
        copy = 11 + static_cast<int>(bits_.Take(7));
      }
      if (have + copy > nlen + ndist) return Fail(r, "invalid bit length repeat");
      while (copy-- > 0) lengths[have++] = len;
    }
    if (lengths[256] == 0) return Fail(r, "invalid code -- missing end-of-block");
    if (BuildTable(lengths, nlen, kLitRoot, true, lit_, kLitTable, LiteralEntry) != Built::kOk) {
      return Fail(r, "invalid literal/lengths set");
    }
    const Built d = BuildTable(lengths + nlen, ndist, kDistRoot, true, dist_, kDistTable, DistanceEntry);
    if (d == Built::kBad) return Fail(r, "invalid distances set");
    if (d == Built::kEmpty) {
      for (size_t i = 0; i < (size_t{1} << kDistRoot); ++i) dist_[i] = kInvalidEntry;
    }
    return Codes(lit_, dist_, r);
  }

  // The entry of the next code of `table` (root `root` bits): of its
  // subtable when it has one, whose root bits are then dropped.
  uint32_t Lookup(const uint32_t* table, int root) {
    uint32_t e = table[bits_.Peek() & ((1u << root) - 1)];
    if (KindOf(e) == kLink) {
      bits_.Drop(static_cast<unsigned>(root));
      e = table[ValueOf(e) + (bits_.Peek() & ((1u << ExtraBits(e)) - 1))];
    }
    return e;
  }

  // The symbols of a block, to its end. A refill holds at least 56 bits:
  // three literals (15 bits at most each) are taken from it before the next,
  // a length and its distance (48 bits at most) from one of their own. Near
  // the input's end (zeros fetched past it) each symbol is checked to lie in
  // the input before it writes, so that what is written is what zlib writes.
  bool Codes(const uint32_t* lit, const uint32_t* dist, Inflated& r) {
    const uint8_t* const begin = out_;
    uint8_t* o = o_;
    for (;;) {
      bits_.Refill();
      const bool nearEnd = bits_.NearEnd();
      if (nearEnd && bits_.Overrun()) break;
      uint32_t e = Lookup(lit, kLitRoot);
      if (KindOf(e) == kLiteral) {
        bits_.Drop(CodeBits(e));
        if (nearEnd && bits_.Overrun()) break;
        if (o == end_) break;
        *o++ = static_cast<uint8_t>(ValueOf(e));
        if (nearEnd) continue;
        e = Lookup(lit, kLitRoot);
        if (KindOf(e) == kLiteral) {
          bits_.Drop(CodeBits(e));
          if (o == end_) break;
          *o++ = static_cast<uint8_t>(ValueOf(e));
          e = Lookup(lit, kLitRoot);
          if (KindOf(e) == kLiteral) {
            bits_.Drop(CodeBits(e));
            if (o == end_) break;
            *o++ = static_cast<uint8_t>(ValueOf(e));
            continue;
          }
        }
        // Not a literal: its code's bits stay where they are while the
        // buffer fills up behind them.
        bits_.Refill();
        if (bits_.NearEnd() && bits_.Overrun()) break;
      }
      bits_.Drop(CodeBits(e));
      const Kind kind = KindOf(e);
      if (kind == kEnd) {
        o_ = o;
        return true;
      }
      if (kind != kLength) {
        o_ = o;
        return Fail(r, "invalid literal/length code");
      }
      const size_t length = ValueOf(e) + bits_.Take(ExtraBits(e));
      const uint32_t d = Lookup(dist, kDistRoot);
      bits_.Drop(CodeBits(d));
      if (KindOf(d) != kLength) {
        o_ = o;
        return Fail(r, "invalid distance code");
      }
      const size_t distance = ValueOf(d) + bits_.Take(ExtraBits(d));
      // A full room stops the copy before its distance is looked at, as in
      // zlib.
      if (o == end_) break;
      if (distance > static_cast<size_t>(o - begin)) {
        o_ = o;
        return Fail(r, "invalid distance too far back");
      }
      if (length > static_cast<size_t>(end_ - o) || (bits_.NearEnd() && bits_.Overrun())) break;
      const uint8_t* from = o - distance;
      if (distance >= 8 && static_cast<size_t>(end_ - o) >= length + 8) {
        for (size_t i = 0; i < length; i += 8) std::memcpy(o + i, from + i, 8);
      } else if (distance == 1) {
        std::memset(o, *from, length);
      } else {
        for (size_t i = 0; i < length; ++i) o[i] = from[i];
      }
      o += length;
    }
    // The input ends inside the block, or the block writes past the room.
    o_ = o;
    return Stop(r, bits_.Overrun() ? InflateStatus::kInputEnded : InflateStatus::kOutputFull);
  }

  BitReader bits_;
  uint8_t* const out_;
  uint8_t* o_;
  uint8_t* const end_;
  uint32_t lit_[kLitTable];
  uint32_t dist_[kDistTable];
};

}  // namespace

Inflated InflateZlib(const InflateInput* pieces, size_t count, uint8_t* out, size_t room) {
  Inflater inflater(pieces, count, out, room);
  return inflater.Run();
}

}  // namespace vesk
