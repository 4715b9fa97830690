// The inflater against zlib (its plain twin), given the whole stream and the
// whole room at once: streams of every level, strategy and window size, in
// pieces of any size, in rooms too small, exact and too large; the same streams damaged (bits
// flipped, cut short, bytes dropped or doubled) and streams of random bits
// behind a valid header, which reach odd code tables; hand-made streams of
// the codes that random ones seldom reach (the fixed code's invalid symbols,
// a code of one code or none, repeats at the start or past the end), cut at
// every byte. Both must end, fill, run out or refuse alike, with the same
// bytes written and the same words.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "capture/inflate.h"

namespace vesk {
namespace {

struct Outcome {
  InflateStatus status;
  std::vector<uint8_t> out;
  std::string error;
  bool eitherEnd = false;  // zlib stopped with no input and no room left: full, or out of input
  bool needsDictionary = false;  // zlib asked for a preset dictionary, naming no fault
};

Outcome Zlib(const std::vector<uint8_t>& in, size_t room) {
  Outcome o;
  o.out.assign(room + 1, 0);
  z_stream z = {};
  inflateInit(&z);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = o.out.data();
  z.avail_out = static_cast<uInt>(room);
  const int rc = inflate(&z, Z_NO_FLUSH);
  o.out.resize(room - z.avail_out);
  if (rc == Z_STREAM_END) {
    o.status = InflateStatus::kEnded;
  } else if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT) {
    o.status = InflateStatus::kCorrupt;
    o.error = z.msg != nullptr ? z.msg : "";
    o.needsDictionary = rc == Z_NEED_DICT;
  } else if (z.avail_out == 0) {
    o.status = InflateStatus::kOutputFull;
    o.eitherEnd = z.avail_in == 0;
  } else {
    o.status = InflateStatus::kInputEnded;
  }
  inflateEnd(&z);
  return o;
}

// The stream in pieces of random sizes (some empty), as a file's chunks
// hold it.
Outcome Ours(const std::vector<uint8_t>& in, size_t room, std::mt19937& rng) {
  std::vector<InflateInput> pieces;
  for (size_t at = 0; at < in.size() || pieces.empty();) {
    const size_t n = std::min<size_t>(in.size() - at, rng() % 4 == 0 ? rng() % 3 : rng() % 20000);
    pieces.push_back({in.data() + at, n});
    at += n;
  }
  Outcome o;
  o.out.assign(room + 1, 0);
  const Inflated r = InflateZlib(pieces.data(), pieces.size(), o.out.data(), room);
  o.status = r.status;
  o.out.resize(r.written);
  if (r.error != nullptr) o.error = r.error;
  return o;
}

std::vector<uint8_t> RandomData(std::mt19937& rng) {
  std::vector<uint8_t> data;
  const size_t target = rng() % 4 == 0 ? rng() % 64 : rng() % 70000;
  while (data.size() < target) {
    switch (rng() % 4) {
      case 0:  // noise
        for (size_t i = rng() % 300; i > 0; --i) data.push_back(static_cast<uint8_t>(rng()));
        break;
      case 1:  // a run
        data.insert(data.end(), rng() % 400, static_cast<uint8_t>(rng()));
        break;
      case 2:  // a repeat from far or near back
        if (!data.empty()) {
          const size_t from = rng() % data.size(), n = rng() % 300;
          for (size_t i = 0; i < n; ++i) data.push_back(data[from + i % (data.size() - from)]);
        }
        break;
      default:  // few symbols
        for (size_t i = rng() % 500; i > 0; --i) data.push_back(static_cast<uint8_t>(rng() % 3));
        break;
    }
  }
  data.resize(target);
  return data;
}

std::vector<uint8_t> Compress(std::mt19937& rng, const std::vector<uint8_t>& data) {
  const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
  z_stream z = {};
  deflateInit2(&z, static_cast<int>(rng() % 10), Z_DEFLATED, 9 + static_cast<int>(rng() % 7),
               1 + static_cast<int>(rng() % 9), strategies[rng() % 5]);
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())) + 64);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // Some streams in several blocks, with flushes between.
  while (z.avail_in > 0 && rng() % 3 == 0) {
    const uInt all = z.avail_in;
    z.avail_in = std::min<uInt>(all, 1 + rng() % 5000);
    const uInt rest = all - z.avail_in;
    deflate(&z, rng() % 2 ? Z_FULL_FLUSH : Z_SYNC_FLUSH);
    z.avail_in += rest;
  }
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

void Expect(const std::vector<uint8_t>& in, size_t room, std::mt19937& rng, const std::string& what) {
  const Outcome want = Zlib(in, room);
  const Outcome got = Ours(in, room, rng);
  if (want.eitherEnd && got.status == InflateStatus::kInputEnded) return;
  ASSERT_EQ(static_cast<int>(got.status), static_cast<int>(want.status))
      << what << ": zlib says '" << want.error << "', ours '" << got.error << "'";
  // What was written before the stream ended, ran out or went wrong (a full
  // room takes a part of the last copy in zlib, not in ours).
  if (want.status != InflateStatus::kOutputFull) {
    ASSERT_EQ(got.out, want.out) << what;
  }
  if (want.status == InflateStatus::kCorrupt && !want.needsDictionary) {
    ASSERT_EQ(got.error, want.error) << what;
  }
}

TEST(InflateTest, StreamsInflateAsZlibInflatesThem) {
  std::mt19937 rng(21);
  for (int round = 0; round < 400; ++round) {
    const std::vector<uint8_t> data = RandomData(rng);
    const std::vector<uint8_t> stream = Compress(rng, data);
    const size_t rooms[] = {data.size(), data.size() + 1 + rng() % 9,
                            data.size() > 0 ? rng() % data.size() : 0};
    for (size_t room : rooms) {
      Expect(stream, room, rng, "round " + std::to_string(round) + ", room " + std::to_string(room));
    }
    const Outcome whole = Ours(stream, data.size(), rng);
    ASSERT_EQ(whole.out, data);
  }
}

TEST(InflateTest, DamagedStreamsFailAsZlibFails) {
  std::mt19937 rng(34);
  for (int round = 0; round < 2000; ++round) {
    const std::vector<uint8_t> data = RandomData(rng);
    std::vector<uint8_t> stream = Compress(rng, data);
    std::string what;
    switch (rng() % 5) {
      case 0:
      case 1: {
        for (int flips = 1 + rng() % 3; flips > 0; --flips) {
          const size_t bit = rng() % (stream.size() * 8);
          stream[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        }
        what = "bits flipped";
        break;
      }
      case 2:
        stream.resize(rng() % stream.size());
        what = "cut short";
        break;
      case 3: {
        const size_t at = rng() % stream.size();
        if (rng() % 2) {
          stream.erase(stream.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
          stream.insert(stream.begin() + static_cast<std::ptrdiff_t>(at), stream[at]);
        }
        what = "a byte dropped or doubled";
        break;
      }
      default: {  // random bits behind a valid header
        stream.assign({0x78, 0x9C});
        for (size_t i = 1 + rng() % 200; i > 0; --i) stream.push_back(static_cast<uint8_t>(rng()));
        what = "random bits";
        break;
      }
    }
    const size_t room = data.size() + rng() % 3;
    Expect(stream, room, rng, "round " + std::to_string(round) + ", " + what);
  }
}

// Bits as deflate packs them: values from their lowest bit, Huffman codes
// from their highest.
class BitWriter {
 public:
  void Bits(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) Bit((v >> i) & 1);
  }
  void Code(uint32_t code, int n) {
    for (int i = n - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  void Align() {
    while (bits_ % 8 != 0) Bit(0);
  }
  std::vector<uint8_t> Bytes() const { return bytes_; }

 private:
  void Bit(unsigned b) {
    if (bits_ % 8 == 0) bytes_.push_back(0);
    bytes_.back() = static_cast<uint8_t>(bytes_.back() | (b << (bits_ % 8)));
    ++bits_;
  }
  std::vector<uint8_t> bytes_;
  size_t bits_ = 0;
};

// The canonical codes of `lengths` (0: no code).
std::vector<uint32_t> CanonicalCodes(const std::vector<int>& lengths) {
  int count[16] = {};
  for (int len : lengths) ++count[len];
  count[0] = 0;
  uint32_t next[16] = {};
  for (int len = 1, code = 0; len < 16; ++len) next[len] = code = (code + count[len - 1]) << 1;
  std::vector<uint32_t> codes(lengths.size());
  for (size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
  }
  return codes;
}

// A symbol of the fixed code.
void FixedLiteral(BitWriter& w, int sym) {
  if (sym < 144) w.Code(0x30 + sym, 8);
  else if (sym < 256) w.Code(0x190 + sym - 144, 9);
  else if (sym < 280) w.Code(sym - 256, 7);
  else w.Code(0xC0 + sym - 280, 8);
}

// A block of `pad` literals of the fixed code, then the start of a last
// dynamic block.
void LastDynamicBlock(BitWriter& w, int pad) {
  w.Bits(0, 1);
  w.Bits(1, 2);
  for (int i = 0; i < pad; ++i) FixedLiteral(w, 200);
  FixedLiteral(w, 256);
  w.Bits(1, 1);
  w.Bits(2, 2);
}

// A dynamic block's header: `lit` and `dist` lengths written through a code
// lengths code of 4 bits for 0 to 12 and 16 to 18, as the symbols `seq`
// (a symbol, then its extra bits' value and count), or the lengths one by
// one when `seq` is empty.
struct LengthSymbol {
  int sym, extra, extraBits;
};
void DynamicHeader(BitWriter& w, const std::vector<int>& lit, const std::vector<int>& dist,
                   std::vector<LengthSymbol> seq = {}) {
  static const int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  std::vector<int> pre(19, 4);
  pre[13] = pre[14] = pre[15] = 0;
  const std::vector<uint32_t> preCodes = CanonicalCodes(pre);
  w.Bits(static_cast<uint32_t>(lit.size() - 257), 5);
  w.Bits(static_cast<uint32_t>(dist.size() - 1), 5);
  w.Bits(15, 4);
  for (int s : kOrder) w.Bits(static_cast<uint32_t>(pre[s]), 3);
  if (seq.empty()) {
    for (int len : lit) seq.push_back({len, 0, 0});
    for (int len : dist) seq.push_back({len, 0, 0});
  }
  for (const LengthSymbol& l : seq) {
    w.Code(preCodes[l.sym], 4);
    w.Bits(static_cast<uint32_t>(l.extra), l.extraBits);
  }
}

std::vector<int> Lengths(size_t n, std::initializer_list<std::pair<int, int>> set) {
  std::vector<int> lengths(n, 0);
  for (const auto& [sym, len] : set) lengths[sym] = len;
  return lengths;
}

struct HandMade {
  const char* what;
  std::vector<uint8_t> stream;
};

std::vector<HandMade> HandMadeStreams() {
  std::vector<HandMade> cases;
  auto stream = [&](const char* what, auto body, bool check = false, uint32_t flags = 0x01) {
    BitWriter w;
    w.Bits(0x78, 8);
    w.Bits(flags, 8);
    std::vector<uint8_t> out = body(w);
    if (check) {
      w.Align();
      const uint32_t adler = static_cast<uint32_t>(adler32(1, out.data(), static_cast<uInt>(out.size())));
      for (int i = 3; i >= 0; --i) w.Bits((adler >> (8 * i)) & 0xFF, 8);
    }
    cases.push_back({what, w.Bytes()});
  };
  // Before the code that matters, `pad` literals of 9 bits (of 1 bit in the
  // dynamic blocks), so that the input can end at each of its bits.
  for (int pad = 0; pad < 8; ++pad) {
    for (int bad : {286, 287}) {
      stream("a fixed block's literal/length code 286 or 287", [bad, pad](BitWriter& w) {
        w.Bits(1, 1);
        w.Bits(1, 2);
        for (int i = 0; i < pad; ++i) FixedLiteral(w, 200);
        FixedLiteral(w, bad);
        return std::vector<uint8_t>();
      });
    }
    for (int bad : {30, 31}) {
      stream("a fixed block's distance code 30 or 31", [bad, pad](BitWriter& w) {
        w.Bits(1, 1);
        w.Bits(1, 2);
        for (int i = 0; i < pad; ++i) FixedLiteral(w, 200);
        FixedLiteral(w, 257);
        w.Code(static_cast<uint32_t>(bad), 5);
        return std::vector<uint8_t>();
      });
    }
    stream("a dynamic block without distances that copies", [pad](BitWriter& w) {
      w.Bits(1, 1);
      w.Bits(2, 2);
      const std::vector<int> lit = Lengths(258, {{'x', 1}, {256, 2}, {257, 2}});
      DynamicHeader(w, lit, Lengths(1, {}));
      const std::vector<uint32_t> codes = CanonicalCodes(lit);
      for (int i = 0; i <= pad; ++i) w.Code(codes['x'], 1);
      w.Code(codes[257], 2);
      return std::vector<uint8_t>();
    });
  }
  stream("a fixed block's copy from before the start", [](BitWriter& w) {
    w.Bits(1, 1);
    w.Bits(1, 2);
    FixedLiteral(w, 'a');
    FixedLiteral(w, 258);  // length 4
    w.Code(1, 5);          // distance 2
    return std::vector<uint8_t>();
  });
  stream("a stored block, a fixed one and a dynamic one", [](BitWriter& w) {
    std::vector<uint8_t> out;
    w.Bits(0, 1);
    w.Bits(0, 2);
    w.Align();
    w.Bits(5, 16);
    w.Bits(0xFFFF ^ 5, 16);
    for (uint8_t c : std::string("hello")) {
      w.Bits(c, 8);
      out.push_back(c);
    }
    w.Bits(0, 1);
    w.Bits(1, 2);
    FixedLiteral(w, ' ');
    FixedLiteral(w, 260);  // length 6
    w.Code(4, 5);          // distance 5 + 1 extra bit
    w.Bits(1, 1);          // distance 6
    FixedLiteral(w, 256);
    out.push_back(' ');
    for (int i = 0; i < 6; ++i) out.push_back(out[out.size() - 6]);
    w.Bits(1, 1);
    w.Bits(2, 2);
    const std::vector<int> lit = Lengths(258, {{'x', 1}, {256, 2}, {257, 2}});
    const std::vector<int> dist = Lengths(1, {{0, 1}});
    DynamicHeader(w, lit, dist);
    const std::vector<uint32_t> codes = CanonicalCodes(lit);
    w.Code(codes['x'], 1);
    w.Code(codes[257], 2);
    w.Code(0, 1);  // distance 1
    w.Code(codes[256], 2);
    for (int i = 0; i < 4; ++i) out.push_back('x');
    return out;
  }, true);
  stream("a preset dictionary", [](BitWriter& w) {
    w.Bits(0x12345678, 32);  // its check value
    w.Bits(1, 1);
    w.Bits(1, 2);
    FixedLiteral(w, 256);
    return std::vector<uint8_t>();
  }, false, 0x20);
  // The dynamic blocks' faults after a fixed block of `pad` literals.
  for (int pad = 0; pad < 8; ++pad) {
    stream("a dynamic block's one distance code, its other bit used", [pad](BitWriter& w) {
      LastDynamicBlock(w, pad);
      const std::vector<int> lit = Lengths(258, {{'x', 1}, {256, 2}, {257, 2}});
      DynamicHeader(w, lit, Lengths(1, {{0, 1}}));
      const std::vector<uint32_t> codes = CanonicalCodes(lit);
      w.Code(codes['x'], 1);
      w.Code(codes[257], 2);
      w.Code(1, 1);
      return std::vector<uint8_t>();
    });
    stream("a dynamic block whose one code is its end, its other bit used", [pad](BitWriter& w) {
      LastDynamicBlock(w, pad);
      DynamicHeader(w, Lengths(257, {{256, 1}}), Lengths(1, {}));
      w.Code(1, 1);
      return std::vector<uint8_t>();
    });
    stream("a dynamic block that repeats a length before the first", [pad](BitWriter& w) {
      LastDynamicBlock(w, pad);
      DynamicHeader(w, Lengths(257, {}), Lengths(1, {}), {{16, 3, 2}});
      return std::vector<uint8_t>();
    });
    stream("a dynamic block whose repeat runs past its lengths", [pad](BitWriter& w) {
      LastDynamicBlock(w, pad);
      DynamicHeader(w, Lengths(257, {}), Lengths(1, {}), {{18, 127, 7}, {18, 127, 7}, {17, 7, 3}});
      return std::vector<uint8_t>();
    });
    stream("a dynamic block of too many literal/length codes", [pad](BitWriter& w) {
      LastDynamicBlock(w, pad);
      DynamicHeader(w, Lengths(258, {{'x', 1}, {256, 1}, {257, 1}}), Lengths(1, {{0, 1}}));
      return std::vector<uint8_t>();
    });
  }
  return cases;
}

TEST(InflateTest, HandMadeStreamsCutAnywhereInflateAsZlibInflatesThem) {
  std::mt19937 rng(55);
  for (const HandMade& c : HandMadeStreams()) {
    for (size_t cut = 0; cut <= c.stream.size(); ++cut) {
      const std::vector<uint8_t> in(c.stream.begin(), c.stream.begin() + static_cast<std::ptrdiff_t>(cut));
      for (size_t room : {size_t{0}, size_t{1}, size_t{3}, size_t{5}, size_t{11}, size_t{30}, size_t{100}}) {
        Expect(in, room, rng, std::string(c.what) + ", " + std::to_string(cut) + " of " +
                                  std::to_string(c.stream.size()) + " bytes, room " +
                                  std::to_string(room));
      }
    }
  }
}

}  // namespace
}  // namespace vesk
