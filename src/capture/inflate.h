// A zlib stream (RFC 1950 around RFC 1951's deflate) inflated into one
// flat buffer, the same in every build. It accepts and refuses what zlib's
// inflate does when it is given the whole stream and the whole room at once
// (a distance reaches back over all that was written, never past it), and
// names its faults with zlib's words; the unit tests compare the two on
// random and damaged streams. Tables of two levels and a 64-bit bit buffer
// make it some twice as fast as zlib on screenshots.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk {

enum class InflateStatus {
  kEnded,       // the stream ended and its check value is right
  kOutputFull,  // the stream would write past the room
  kInputEnded,  // the input ended before the stream did
  kCorrupt,     // the stream is damaged: `error` says how
};

struct Inflated {
  InflateStatus status = InflateStatus::kCorrupt;
  size_t written = 0;           // bytes written to the room
  const char* error = nullptr;  // for kCorrupt
};

// The padding a caller leaves after the input: bytes past it may be read
// (and ignored) so that the bits are fetched eight bytes at a time. (The
// inflater asks whether it ran past the input at least every 6 bytes it
// takes, and fetches at most 8 bytes ahead of them, 8 at a time.)
constexpr size_t kInflatePadding = 32;

// Inflates the stream `in` (`inBytes` bytes, followed by kInflatePadding
// readable bytes) into `out` (`room` bytes). Bytes after the stream's end
// are not looked at.
Inflated InflateZlib(const uint8_t* in, size_t inBytes, uint8_t* out, size_t room);

}  // namespace vesk
