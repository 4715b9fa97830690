// The checks that every PNG file passes, the same in every build: a file
// that passes holds exactly the rows its header announces, so that what it
// costs is bounded by the file's size and its pixels. The rows are inflated
// once, here (capture/inflate.h), and handed to a sink (the reader makes the
// pixels of them: capture/image_file.cpp), so both builds accept and refuse
// the same files and read the same pixels.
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
//   0 to 4. Of several faults the first in the stream is named.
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
  // tRNS's data where it names transparent pixels as libpng reads them: a
  // chunk before the image data, after the palette of a palette image (of
  // at most its entries), of one gray or RGB sample of the file's depth
  // otherwise, none with an alpha channel; empty when there is none such.
  std::string_view transparency;
  std::vector<std::string_view> data;  // each IDAT's data, in order
};

// One pass of the image data's rows: all of the image, or one of Adam7's
// seven. Its pixel (i, j) is the image's (x0 + i * dx, y0 + j * dy).
struct PngPass {
  uint32_t x0 = 0, y0 = 0, dx = 1, dy = 1;
  uint32_t width = 0, rows = 0;  // both at least 1
  uint64_t rowBytes = 0;         // of a row, without its filter byte
};

// The passes that hold pixels, in the order of the image data (1, or up to
// 7 when interlaced); returns their count.
int PngPasses(const PngFile& png, PngPass out[7]);

// Receives the image data's rows as they inflate, once every chunk has
// passed its checks: each row of each pass in turn, still filtered.
class PngRowSink {
 public:
  virtual ~PngRowSink() = default;
  // Before the image data is inflated; false, with the reason, stops the
  // read.
  virtual bool Begin(const PngFile& png, std::string& reason) = 0;
  // Where the inflated rows go, `bytes` of them, which stay there until the
  // last row is given; null for room of the checker's own.
  virtual uint8_t* Room(uint64_t bytes) = 0;
  // Row `row` of pass `pass`, once the whole image data has inflated and
  // checked: its filter type (0 to 4) and its rowBytes bytes, which the sink
  // may change in place.
  virtual void Row(int pass, uint32_t row, unsigned filter, uint8_t* bytes) = 0;
};

// Checks the PNG file `bytes` (its signature already seen). On success fills
// `png` with views into `bytes`; otherwise returns false with the reason.
// With a sink, the rows go to it once all of them have passed.
bool CheckPngFile(const std::string& bytes, PngFile& png, std::string& reason,
                  PngRowSink* sink = nullptr);

}  // namespace vesk
