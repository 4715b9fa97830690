/*
 * Walks a PNG file chunk by chunk from byte 8, and at IEND inflates the image data and judges its
 * rows. The walk gathers the header's fields and views of the palette, transparency and image data
 * into the PngFile, so the file's string must outlive that record. Before room is taken for the
 * rows, their total size is worked out from the passes and weighed against the compressed bytes.
 * Only then is the sink asked to begin, and it receives rows only if the stream ended with exactly
 * that size.
 */
#include "capture/png_check.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "capture/image_file.h"
#include "capture/inflate.h"

namespace vesk {
namespace {

// Needs at + 4 <= b.size(). Each byte goes through uint8_t first, since a signed char of 0x80 or
// more would otherwise spread its sign over the higher bytes.
uint32_t Be32(const std::string& b, size_t at) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Samples a pixel of each color type: 0 gray, 2 RGB, 3 palette, 4 gray and
// alpha, 6 RGBA.
unsigned Channels(unsigned colorType) {
  switch (colorType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

// Also the gate for the color type itself: 1, 5 and anything past 6 fail at every depth, so
// Channels' default stands only for gray and palette once a header has passed.
bool DepthFits(unsigned colorType, unsigned depth) {
  switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: case 4: case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

std::string Size(uint64_t w, uint64_t h) {
  return std::to_string(w) + " x " + std::to_string(h);
}

// Inflates the image data into the sink's room (or room of its own), then
// checks each row's filter type and hands the rows to the sink.
bool CheckImageData(const PngFile& png, const PngPass* passes, int passCount,
                    PngRowSink* sink, std::string& reason) {
  // Each row costs one filter byte more than its pixels: 10 x 2 RGB pixels at depth 8 make 2 * (1
  // + 30) = 62 bytes.
  uint64_t raw = 0;
  for (int p = 0; p < passCount; ++p) raw += passes[p].rows * (1 + passes[p].rowBytes);
  std::vector<InflateInput> pieces;
  std::vector<uint8_t> own;
  uint8_t* room = nullptr;
  try {
    for (std::string_view d : png.data) {
      pieces.push_back({reinterpret_cast<const uint8_t*>(d.data()), d.size()});
    }
    // With no sink, or one that offers no room, the rows still inflate into `own`, so the verdict
    // does not depend on who asks.
    room = sink != nullptr ? sink->Room(raw) : nullptr;
    if (room == nullptr) {
      own.resize(static_cast<size_t>(raw));
      room = own.data();
    }
  } catch (const std::bad_alloc&) {
    reason = "out of memory";
    return false;
  }
  const Inflated inflated =
      InflateZlib(pieces.data(), pieces.size(), room, static_cast<size_t>(raw));
  // The rows as far as they were written, in order; a filter type past 4
  // comes before what the inflater found later in the stream.
  const bool whole = inflated.status == InflateStatus::kEnded && inflated.written == raw;
  size_t at = 0;
  for (int p = 0; p < passCount; ++p) {
    const size_t length = static_cast<size_t>(1 + passes[p].rowBytes);
    // Stopping at `written` keeps the loop off bytes the inflater never filled. A last row cut
    // short still has its filter type judged, since that byte comes first.
    for (uint32_t row = 0; row < passes[p].rows && at < inflated.written; ++row, at += length) {
      if (room[at] > 4) {
        reason = "corrupt image data (filter type " + std::to_string(room[at]) + " of a row)";
        return false;
      }
      if (whole && sink != nullptr) sink->Row(p, row, room[at], room + at + 1);
    }
  }
  switch (inflated.status) {
    case InflateStatus::kEnded:
      if (whole) return true;
      reason = "truncated: the image data ends before its last row";
      return false;
    case InflateStatus::kOutputFull:
      reason = "more image data than the rows its header says " + Size(png.width, png.height);
      return false;
    case InflateStatus::kInputEnded:
      // With every row byte present, what is missing is the stream's own ending, such as its check
      // value.
      reason = inflated.written == raw ? "truncated: the image data's compressed stream does not end"
                                       : "truncated: the image data ends before its last row";
      return false;
    case InflateStatus::kCorrupt:
      break;
  }
  reason = std::string("corrupt image data (") + inflated.error + ")";
  return false;
}

}  // namespace

int PngPasses(const PngFile& png, PngPass out[7]) {
  const uint64_t bits = uint64_t{png.depth} * Channels(png.colorType);
  // Rows end on a whole byte, so the bits are rounded up: 10 pixels of 1 bit give (10 + 7) / 8 = 2
  // bytes.
  auto rowBytes = [bits](uint64_t width) { return (width * bits + 7) / 8; };
  if (!png.interlaced) {
    out[0] = PngPass{0, 0, 1, 1, png.width, png.height, rowBytes(png.width)};
    return png.width > 0 && png.height > 0 ? 1 : 0;
  }
  // Pairs of x and y: where each Adam7 pass starts, and how far apart its pixels lie.
  static const unsigned kStart[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
  static const unsigned kStep[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
  int n = 0;
  for (int p = 0; p < 7; ++p) {
    const uint32_t x0 = kStart[p][0], y0 = kStart[p][1];
    const uint32_t dx = kStep[p][0], dy = kStep[p][1];
    // Division rounded up; the comparison first keeps the unsigned subtraction from wrapping when
    // the image is too narrow to reach the pass.
    const uint32_t w = png.width > x0 ? (png.width - x0 + dx - 1) / dx : 0;
    const uint32_t h = png.height > y0 ? (png.height - y0 + dy - 1) / dy : 0;
    // Empty passes have no rows in the stream and are left out, so an index into `out` is not
    // always the Adam7 number: a 4 x 4 image yields five passes, and out[1] is the one starting at
    // (2, 0).
    if (w > 0 && h > 0) out[n++] = PngPass{x0, y0, dx, dy, w, h, rowBytes(w)};
  }
  return n;
}

bool CheckPngFile(const std::string& b, PngFile& png, std::string& reason, PngRowSink* sink) {
  png = PngFile();
  size_t at = 8;
  bool header = false, palette = false, dataSeen = false, dataOver = false;
  uint64_t dataBytes = 0;
  // `at` is the start of a chunk. The condition guarantees its length and type can be read, and
  // that the subtraction below cannot wrap.
  while (at + 8 <= b.size()) {
    const uint32_t length = Be32(b, at);
    const std::string type = b.substr(at + 4, 4);
    if (length > 0x7FFFFFFFu || b.size() - at - 8 < uint64_t{length} + 4) {
      reason = "truncated: the file ends inside its " + type + " chunk";
      return false;
    }
    if (!IsLetter(type[0]) || !IsLetter(type[1]) || !IsLetter(type[2]) || !IsLetter(type[3])) {
      reason = "a chunk type that is no name, at byte " + std::to_string(at + 4);
      return false;
    }
    // The CRC covers type and data but not the length. The length limit above keeps length + 4
    // within uInt.
    const uint32_t crc = static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(b.data() + at + 4),
              static_cast<uInt>(length) + 4));
    if (crc != Be32(b, at + 8 + length)) {
      reason = "the CRC of its " + type + " chunk at byte " + std::to_string(at) +
               " is wrong (the file is damaged)";
      return false;
    }
    const std::string_view body(b.data() + at + 8, length);
    const bool isData = type == "IDAT";
    // Image data is exempt here because its total is held against the size of the rows at IEND.
    if (!isData && length > kMaxPngChunkBytes) {
      reason = "its " + type + " chunk holds " + std::to_string(length) + " bytes, more than the " +
               std::to_string(kMaxPngChunkBytes) + " read";
      return false;
    }
    if (!header && type != "IHDR") {
      reason = "its first chunk is " + type + ", not the PNG header";
      return false;
    }
    if (type == "IHDR") {
      // The length must be known to be 13 before the fields are read at their fixed offsets.
      if (header || length != 13) {
        reason = header ? "a second PNG header" : "a PNG header of " + std::to_string(length) + " bytes";
        return false;
      }
      header = true;
      png.header = std::string_view(b.data() + at, 8 + length + 4);
      png.width = Be32(b, at + 8);
      png.height = Be32(b, at + 12);
      png.depth = static_cast<uint8_t>(b[at + 16]);
      png.colorType = static_cast<uint8_t>(b[at + 17]);
      const unsigned compression = static_cast<uint8_t>(b[at + 18]);
      const unsigned filter = static_cast<uint8_t>(b[at + 19]);
      const unsigned interlace = static_cast<uint8_t>(b[at + 20]);
      png.interlaced = interlace == 1;
      if (!ImageSidesFit(png.width, png.height, reason)) return false;
      if (!DepthFits(png.colorType, png.depth) || compression != 0 || filter != 0 ||
          interlace > 1) {
        reason = "a PNG header of color type " + std::to_string(png.colorType) + " at depth " +
                 std::to_string(png.depth) + ", compression " + std::to_string(compression) +
                 ", filter " + std::to_string(filter) + ", interlace " +
                 std::to_string(interlace) + " is not read";
        return false;
      }
    } else if (type == "PLTE") {
      if (palette || dataSeen || length == 0 || length % 3 != 0 || length > 768) {
        reason = palette    ? "a second palette"
                 : dataSeen ? "a palette after the image data"
                            : "a palette of " + std::to_string(length) + " bytes";
        return false;
      }
      palette = true;
      png.palette = body;
    } else if (type == "tRNS") {
      // A tRNS chunk that does not fit is passed over, not refused: `transparency` stays empty and
      // the walk goes on. For a palette image it fits only once the palette has been seen.
      const size_t entries = png.palette.size() / 3;
      const bool fits = png.colorType == 3   ? palette && length <= entries
                        : png.colorType == 0 ? length == 2
                        : png.colorType == 2 ? length == 6
                                             : false;
      if (fits && !dataSeen && png.transparency.empty()) png.transparency = body;
    } else if (isData) {
      if (dataOver) {
        reason = "image data in two places, with another chunk between";
        return false;
      }
      // The first IDAT settles this, as a palette after it is refused.
      if (png.colorType == 3 && !palette) {
        reason = "a palette image without its palette";
        return false;
      }
      dataSeen = true;
      dataBytes += length;
      png.data.push_back(body);
    } else if (type == "IEND") {
      if (!dataSeen) {
        reason = "no image data";
        return false;
      }
      PngPass passes[7];
      const int passCount = PngPasses(png, passes);
      // For 1000 x 1000 RGBA pixels at depth 8, raw is 1000 * 4001 = 4001000, which needs at least
      // 3861 bytes of image data to pass the test below.
      uint64_t raw = 0;
      for (int p = 0; p < passCount; ++p) raw += passes[p].rows * (1 + passes[p].rowBytes);
      // Deflate puts at most 1032 bytes into one (and the stream has a few
      // of its own).
      if (raw > (dataBytes + 16) * 1032) {
        reason = "its header says " + Size(png.width, png.height) + " pixels, which " +
                 std::to_string(dataBytes) + " bytes of image data cannot hold";
        return false;
      }
      // The opposite bound: compressed data can be long yet yield little, and this limits how much
      // is inflated for a small image. A single gray pixel at depth 8 (raw = 2) may bring 65540
      // bytes.
      if (dataBytes > 2 * raw + 65536) {
        reason = std::to_string(dataBytes) + " bytes of image data for the " +
                 std::to_string(raw) + " bytes of its rows";
        return false;
      }
      if (sink != nullptr && !sink->Begin(png, reason)) return false;
      return CheckImageData(png, passes, passCount, sink, reason);
    } else if (IsLetter(type[0]) && type[0] >= 'A' && type[0] <= 'Z') {
      reason = "a critical chunk " + type + " that is not read";
      return false;
    }
    // Even a skipped chunk closes the run of image data, so a later IDAT is refused.
    if (dataSeen && !isData) dataOver = true;
    // Length, type and CRC take 4 bytes each beside the data; the truncation check ensures this
    // does not pass the end of the file.
    at += 12 + static_cast<size_t>(length);
  }
  // Success is returned only from the IEND branch, so running out of chunks is a failure even when
  // all of them were sound.
  reason = header ? "truncated: the file ends before its end chunk"
                  : "truncated: the file ends before its PNG header";
  return false;
}

}  // namespace vesk
