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

// A piece of the stream: the stream is its pieces one after another (the
// image data of a PNG file's chunks).
struct InflateInput {
  const uint8_t* data;
  size_t bytes;
};

// Inflates the stream made of `count` pieces into `out` (`room` bytes).
// Bytes after the stream's end are not looked at.
Inflated InflateZlib(const InflateInput* pieces, size_t count, uint8_t* out, size_t room);

}  // namespace vesk
