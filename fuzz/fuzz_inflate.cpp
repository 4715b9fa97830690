// The inflater against zlib on arbitrary streams.
//
// Input: a byte of choices (bit 0: the stream as given, else behind a valid
// zlib header; bits 1-7: how the stream is cut into pieces), two bytes of
// room (little-endian, at most 65535), then the stream.
//
// Properties: given the whole stream and the whole room at once, both end,
// fill the room, run out of input or refuse alike; what they wrote before
// they ended, ran out or refused is the same; a refusal has zlib's words
// (but for the preset dictionary, of which zlib names no fault).
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "capture/inflate.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const unsigned choices = data[0];
  const size_t room = data[1] | (size_t{data[2]} << 8);
  std::vector<uint8_t> in;
  if ((choices & 1) == 0) in = {0x78, 0x9C};
  in.insert(in.end(), data + 3, data + size);

  std::vector<uint8_t> want(room + 1), got(room + 1);
  z_stream z;
  std::memset(&z, 0, sizeof z);
  FUZZ_CHECK(inflateInit(&z) == Z_OK);
  z.next_in = in.data();
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = want.data();
  z.avail_out = static_cast<uInt>(room);
  const int rc = inflate(&z, Z_NO_FLUSH);
  const size_t wrote = room - z.avail_out;
  const bool inputLeft = z.avail_in > 0;
  const std::string message = z.msg != nullptr ? z.msg : "";
  inflateEnd(&z);

  // Pieces of 1 to 16 bytes, or of the whole stream, with empty ones among
  // them where bit 7 says so.
  std::vector<vesk::InflateInput> pieces;
  const size_t step = (choices >> 1) & 15;
  for (size_t at = 0; at < in.size() || pieces.empty();) {
    const size_t n = step == 0 ? in.size() - at : std::min(step, in.size() - at);
    pieces.push_back({in.data() + at, n});
    if (choices & 0x80) pieces.push_back({in.data() + at, 0});
    at += n;
  }
  const vesk::Inflated r = vesk::InflateZlib(pieces.data(), pieces.size(), got.data(), room);

  switch (rc) {
    case Z_STREAM_END:
      FUZZ_CHECK(r.status == vesk::InflateStatus::kEnded);
      break;
    case Z_NEED_DICT:
      FUZZ_CHECK(r.status == vesk::InflateStatus::kCorrupt);
      break;
    case Z_DATA_ERROR:
      FUZZ_CHECK(r.status == vesk::InflateStatus::kCorrupt);
      FUZZ_CHECK(r.error != nullptr && message == r.error);
      break;
    default:
      if (z.avail_out == 0) {
        // A full room, or with no input left either, an input run out.
        FUZZ_CHECK(r.status == vesk::InflateStatus::kOutputFull ||
                   (!inputLeft && r.status == vesk::InflateStatus::kInputEnded));
        return 0;
      }
      FUZZ_CHECK(r.status == vesk::InflateStatus::kInputEnded);
      break;
  }
  FUZZ_CHECK(r.written == wrote);
  FUZZ_CHECK(std::memcmp(got.data(), want.data(), wrote) == 0);
  return 0;
}
