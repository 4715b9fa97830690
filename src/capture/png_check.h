// The checks that every PNG file passes before a decoder reads its pixels,
// the same in every build, whichever decoder sits behind them (libpng, stb):
// a file that passes holds exactly the rows its header announces, so each
// decoder gets the same well-formed input and what it costs is bounded by
// the file's size and its pixels.
//
// - The chunks: each one whole, its type four ASCII letters, its CRC right;
//   none but the image data larger than kMaxPngChunkBytes; IHDR first, once,
//   with a depth and color type that go together, compression and filter
//   method 0 and interlace 0 or 1; at most one PLTE, before the image data
//   (required for a palette image, of at most 256 entries); the IDAT chunks
//   one after another; no critical chunk of another type; IEND at the end
//   (whatever follows it is not read).
// - The sides fit (ImageSidesFit), and the image data can hold its rows
//   (deflate packs at most 1032 bytes into one) and is not more than twice
//   their size and 64 KiB.
// - The image data is one zlib stream that inflates without error, to its
//   end and its check value, into exactly the rows of the image (of its
//   seven passes when interlaced), each row starting with a filter type of
//   0 to 4.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// The largest chunk other than image data that a file may hold (libpng's own
// default limit for the chunks it keeps).
constexpr uint32_t kMaxPngChunkBytes = 8000000;

struct PngFile {
  uint32_t width = 0;
  uint32_t height = 0;
  unsigned depth = 0;
  unsigned colorType = 0;
  bool interlaced = false;
  std::string_view header;             // the IHDR chunk, length to CRC
  std::string_view palette;            // PLTE's data; empty when none
  std::vector<std::string_view> data;  // each IDAT's data, in order
};

// Checks the PNG file `bytes` (its signature already seen). On success fills
// `png` with views into `bytes`; otherwise returns false with the reason.
bool CheckPngFile(const std::string& bytes, PngFile& png, std::string& reason);

}  // namespace vesk
