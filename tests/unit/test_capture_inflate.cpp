// The inflater against zlib (its plain twin), given the whole stream and the
// whole room at once: streams of every level, strategy and window size, in
// pieces of any size, in rooms too small, exact and too large; the same streams damaged (bits
// flipped, cut short, bytes dropped or doubled) and streams of random bits
// behind a valid header, which reach odd code tables. Both must end, fill,
// run out or refuse alike, with the same bytes and the same words.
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
  if (want.status == InflateStatus::kEnded) {
    ASSERT_EQ(got.out, want.out) << what;
  }
  if (want.status == InflateStatus::kCorrupt && want.error.find("dictionary") == std::string::npos) {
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

}  // namespace
}  // namespace vesk
