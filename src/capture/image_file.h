// Reading a screen image from a file, for the command-line host and the
// tests. Every file is checked before it is decoded, so that none costs more
// than a small multiple of the pixels it really holds:
//
// - only a regular file is opened (a FIFO or a device is refused unopened);
// - each side is at most kMaxImageSide pixels;
// - an uncompressed BMP must hold every row its header announces; a PNG's
//   image data must be able to inflate to its rows (deflate packs at most
//   1032 bytes into one); a JPEG must hold at least one bit for each 8 x 8
//   block of its first component;
// - a file that ends before its last pixel (or, for PNG, its end chunk) is
//   an error, not an image with black rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesk {

// The largest side of a screen image: every real screen fits.
constexpr int32_t kMaxImageSide = 16384;

struct ImageFile {
  int32_t width = 0;
  int32_t height = 0;
  // Rows top-down, byte 0 blue, 1 green, 2 red; byte 3 0, or the pixel's
  // opacity when the file was read with ImageReading::alpha.
  std::vector<uint32_t> pixels;
};

// How a file is read.
struct ImageReading {
  // Byte 3 of each pixel holds its opacity, 255 for a fully opaque pixel: a
  // PNG's alpha (of an alpha channel or a tRNS chunk; of 16 bits, its high
  // byte); a 32-bit BMP's alpha, from its alpha mask where its header gives
  // one, else from the fourth byte of its pixels unless every one of them is
  // 0 (the writers that leave that byte 0 mean no alpha); 255 for every
  // other pixel. Otherwise byte 3 is 0, as a screen pixel's is.
  bool alpha = false;
  // JPEG files are read (where the build reads them).
  bool jpeg = true;
};

// Whether the sides a file's header announces make a screen image: each
// from 1 to kMaxImageSide. Otherwise false, with the reason.
bool ImageSidesFit(int64_t w, int64_t h, std::string& reason);

// The formats this build reads, for messages: "BMP, PNG and JPEG".
const char* ImageFormatsRead();

// Reads the image at `path`. On failure returns false and sets `error` to a
// message that names the file, the reason and the formats read.
bool ReadImageFile(const std::string& path, ImageFile& image, std::string& error);

// Reads the image at `path` as `how` says. On failure returns false and sets
// `reason` to why, without the file's name.
bool DecodeImageFile(const std::string& path, const ImageReading& how, ImageFile& image,
                     std::string& reason);

}  // namespace vesk
