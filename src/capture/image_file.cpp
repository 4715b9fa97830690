#include "capture/image_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "capture/huge_pages.h"
#include "capture/image_screen.h"
#include "capture/png_check.h"
#include "capture/png_kernels.h"

#ifdef VESK_HAVE_JPEG
#include <jpeglib.h>
#include <jerror.h>
#endif

namespace vesk {
namespace {

// The largest file worth reading whole: a 32-bit BMP of the largest screen
// and room for its headers.
constexpr uint64_t kMaxImageFileSize =
    static_cast<uint64_t>(kMaxImageSide) * kMaxImageSide * 4 + 65536;

struct Failure {
  std::string reason;
};

uint32_t Word(uint8_t blue, uint8_t green, uint8_t red) {
  return static_cast<uint32_t>(blue) | (static_cast<uint32_t>(green) << 8) |
         (static_cast<uint32_t>(red) << 16);
}

std::string Size(uint64_t w, uint64_t h) {
  return std::to_string(w) + " x " + std::to_string(h);
}

// Room for the pixels, and `extra` words after them; false (with the
// reason) when memory runs out.
bool Allocate(ImageFile& image, int32_t w, int32_t h, std::string& reason, size_t extra = 0) {
  try {
    const size_t words = static_cast<size_t>(w) * static_cast<size_t>(h) + extra;
    image.pixels.reserve(words);
    AdviseHugePages(image.pixels.data(), words * 4);
    image.pixels.assign(words, 0u);
  } catch (const std::bad_alloc&) {
    reason = "out of memory for its " + Size(w, h) + " pixels";
    return false;
  }
  image.width = w;
  image.height = h;
  return true;
}

// ---- BMP -----------------------------------------------------------------

uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                               (static_cast<uint8_t>(b[at + 1]) << 8));
}

// One channel of a bit-field pixel, scaled to 0..255.
struct Field {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  explicit Field(uint32_t m = 0) : mask(m) {
    if (mask == 0) return;
    while (((mask >> shift) & 1u) == 0) ++shift;
    max = mask >> shift;
  }
  // A channel: one run of bits, all within a pixel of `bits` bits.
  bool Usable(uint16_t bits) const {
    return mask != 0 && (max & (max + 1)) == 0 && (bits >= 32 || (mask >> bits) == 0);
  }
  uint8_t Of(uint32_t pixel) const {
    const uint64_t v = (pixel & mask) >> shift;
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
  }
};

// What a BMP's headers say about its pixels.
struct BmpLayout {
  uint32_t offset = 0;       // of the first row
  uint32_t headerSize = 0;
  int64_t width = 0, height = 0;
  bool topDown = false;
  uint16_t bits = 0;
  uint32_t compression = 0;  // 0 plain rows; 3 and 6 plain rows of bit fields
  uint32_t colorsUsed = 0;
  size_t paletteEntry = 4;   // bytes of a palette entry: 3 in the OS/2 form
  Field red, green, blue;    // bit fields (16 and 32 bits a pixel)
  Field alpha;               // the alpha mask of bit fields, where the header has one
  std::vector<uint32_t> palette;

  bool BitFields() const { return compression == 3 || compression == 6; }
};

bool ReadBmpHeader(const std::string& b, BmpLayout& bmp, std::string& reason) {
  if (b.size() < 26) {
    reason = "truncated: " + std::to_string(b.size()) + " bytes hold no BMP header";
    return false;
  }
  bmp.offset = Le32(b, 10);
  bmp.headerSize = Le32(b, 14);
  if (bmp.headerSize == 12) {  // the OS/2 core header
    bmp.width = Le16(b, 18);
    bmp.height = static_cast<int16_t>(Le16(b, 20));
    bmp.bits = Le16(b, 24);
    bmp.paletteEntry = 3;
  } else if (bmp.headerSize >= 40 && bmp.headerSize <= 124) {
    if (b.size() < 14 + static_cast<size_t>(bmp.headerSize)) {
      reason = "truncated: the file ends inside its BMP header";
      return false;
    }
    bmp.width = static_cast<int32_t>(Le32(b, 18));
    bmp.height = static_cast<int32_t>(Le32(b, 22));
    bmp.bits = Le16(b, 28);
    bmp.compression = Le32(b, 30);
    bmp.colorsUsed = Le32(b, 46);
  } else {
    reason = "a BMP header of " + std::to_string(bmp.headerSize) + " bytes is not read";
    return false;
  }
  bmp.topDown = bmp.height < 0;
  if (bmp.topDown) bmp.height = -bmp.height;
  if (!ImageSidesFit(bmp.width, bmp.height, reason)) return false;
  const uint16_t bits = bmp.bits;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    reason = "a BMP of " + std::to_string(bits) + " bits a pixel is not read";
    return false;
  }
  // The run-length and embedded JPEG or PNG forms are not read.
  if (bmp.compression != 0 && !(bmp.BitFields() && (bits == 16 || bits == 32))) {
    reason = "a compressed BMP (compression " + std::to_string(bmp.compression) + ") is not read";
    return false;
  }
  return true;
}

// The bit fields of a 16- or 32-bit BMP: its masks, or 5-5-5 for 16 bits
// without them.
bool ReadBmpMasks(const std::string& b, BmpLayout& bmp, std::string& reason) {
  if (!bmp.BitFields()) {
    if (bmp.bits == 16) {
      bmp.red = Field(0x7C00);
      bmp.green = Field(0x03E0);
      bmp.blue = Field(0x001F);
    }
    return true;
  }
  // The masks follow a 40-byte header, or lie inside a larger one.
  const size_t at = 14 + 40;
  if (b.size() < at + 12) {
    reason = "truncated: the file ends inside its BMP color masks";
    return false;
  }
  bmp.red = Field(Le32(b, at));
  bmp.green = Field(Le32(b, at + 4));
  bmp.blue = Field(Le32(b, at + 8));
  // An alpha mask follows them inside a header of 56 bytes or more, or after
  // a 40-byte header in the form with alpha bit fields (6).
  if ((bmp.compression == 3 && bmp.headerSize >= 56) || bmp.compression == 6) {
    if (b.size() < at + 16) {
      reason = "truncated: the file ends inside its BMP color masks";
      return false;
    }
    bmp.alpha = Field(Le32(b, at + 12));
  }
  if (bmp.alpha.mask != 0 && !bmp.alpha.Usable(bmp.bits)) {
    char mask[16];
    std::snprintf(mask, sizeof mask, "%08X", bmp.alpha.mask);
    reason = std::string("its alpha mask ") + mask + " is not one run of bits within its " +
             std::to_string(bmp.bits) + "-bit pixels";
    return false;
  }
  if (!bmp.red.Usable(bmp.bits) || !bmp.green.Usable(bmp.bits) || !bmp.blue.Usable(bmp.bits)) {
    char masks[64];
    std::snprintf(masks, sizeof masks, "%08X, %08X, %08X", bmp.red.mask, bmp.green.mask,
                  bmp.blue.mask);
    reason = std::string("its color masks (red, green, blue ") + masks +
             ") are not each one run of bits within its " + std::to_string(bmp.bits) +
             "-bit pixels";
    return false;
  }
  return true;
}

bool ReadBmpPalette(const std::string& b, BmpLayout& bmp, std::string& reason) {
  if (bmp.bits > 8) return true;
  const uint32_t most = 1u << bmp.bits;
  const uint32_t count = bmp.colorsUsed == 0 || bmp.colorsUsed > most ? most : bmp.colorsUsed;
  const size_t at = 14 + bmp.headerSize + (bmp.compression == 3 ? 12 : 0);
  if (at + count * bmp.paletteEntry > b.size()) {
    reason = "truncated: the file ends inside its BMP palette";
    return false;
  }
  bmp.palette.assign(most, 0u);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t e = at + i * bmp.paletteEntry;
    bmp.palette[i] = Word(static_cast<uint8_t>(b[e]), static_cast<uint8_t>(b[e + 1]),
                          static_cast<uint8_t>(b[e + 2]));
  }
  return true;
}

// One row of `width` pixels from its bytes.
void DecodeBmpRow(const BmpLayout& bmp, const uint8_t* src, uint32_t* dst) {
  const int64_t w = bmp.width;
  for (int64_t x = 0; x < w; ++x) {
    switch (bmp.bits) {
      case 1: dst[x] = bmp.palette[(src[x / 8] >> (7 - x % 8)) & 1u]; break;
      case 4: dst[x] = bmp.palette[(src[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xFu]; break;
      case 8: dst[x] = bmp.palette[src[x]]; break;
      case 24: dst[x] = Word(src[3 * x], src[3 * x + 1], src[3 * x + 2]); break;
      case 16: {
        const uint32_t p = static_cast<uint32_t>(src[2 * x]) | (static_cast<uint32_t>(src[2 * x + 1]) << 8);
        dst[x] = Word(bmp.blue.Of(p), bmp.green.Of(p), bmp.red.Of(p));
        break;
      }
      default: {  // 32
        const uint8_t* s = src + 4 * x;
        if (!bmp.BitFields()) {
          dst[x] = Word(s[0], s[1], s[2]);
        } else {
          const uint32_t p = static_cast<uint32_t>(s[0]) | (static_cast<uint32_t>(s[1]) << 8) |
                             (static_cast<uint32_t>(s[2]) << 16) | (static_cast<uint32_t>(s[3]) << 24);
          dst[x] = Word(bmp.blue.Of(p), bmp.green.Of(p), bmp.red.Of(p));
        }
        break;
      }
    }
  }
}

// The opacity of each pixel of a row into byte 3 of its word: from the
// alpha mask, from the fourth byte (`fourthByte`), or 255.
void PutBmpAlpha(const BmpLayout& bmp, const uint8_t* src, uint32_t* dst, bool fourthByte) {
  for (int64_t x = 0; x < bmp.width; ++x) {
    uint32_t a = 255;
    if (bmp.alpha.mask != 0) {
      uint32_t p = 0;
      for (int k = 0; k < bmp.bits / 8; ++k) p |= static_cast<uint32_t>(src[bmp.bits / 8 * x + k]) << (8 * k);
      a = bmp.alpha.Of(p);
    } else if (fourthByte) {
      a = src[4 * x + 3];
    }
    dst[x] = (dst[x] & 0x00FFFFFFu) | (a << 24);
  }
}

bool ReadBmp(const std::string& b, const ImageReading& how, ImageFile& image,
             std::string& reason) {
  BmpLayout bmp;
  if (!ReadBmpHeader(b, bmp, reason) || !ReadBmpMasks(b, bmp, reason) ||
      !ReadBmpPalette(b, bmp, reason)) {
    return false;
  }
  const int64_t w = bmp.width, h = bmp.height;
  const uint64_t stride = ((static_cast<uint64_t>(w) * bmp.bits + 31) / 32) * 4;
  const uint64_t needed = stride * static_cast<uint64_t>(h);
  if (bmp.offset > b.size() || b.size() - bmp.offset < needed) {
    reason = "truncated: its header says " + Size(w, h) + " pixels, which take " +
             std::to_string(needed) + " bytes from byte " + std::to_string(bmp.offset) +
             ", and the file holds " + std::to_string(b.size()) + " bytes";
    return false;
  }
  if (!Allocate(image, static_cast<int32_t>(w), static_cast<int32_t>(h), reason)) return false;
  const uint8_t* first = reinterpret_cast<const uint8_t*>(b.data()) + bmp.offset;
  const auto rowBytes = [&](int64_t row) {
    return first + stride * static_cast<uint64_t>(bmp.topDown ? row : h - 1 - row);
  };
  // A plain 32-bit BMP's fourth bytes are its alpha unless all are 0.
  bool fourthByte = false;
  if (how.alpha && bmp.bits == 32 && !bmp.BitFields()) {
    for (int64_t row = 0; row < h && !fourthByte; ++row) {
      const uint8_t* src = rowBytes(row);
      for (int64_t x = 0; x < w && !fourthByte; ++x) fourthByte = src[4 * x + 3] != 0;
    }
  }
  for (int64_t row = 0; row < h; ++row) {
    uint32_t* dst = image.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(w);
    DecodeBmpRow(bmp, rowBytes(row), dst);
    if (how.alpha) PutBmpAlpha(bmp, rowBytes(row), dst, fourthByte);
  }
  return true;
}

// ---- PNG -----------------------------------------------------------------

// The pixels come from the rows the check layer inflates, so that the image
// data is inflated once, the same in every build: each row unfiltered
// against the row above it in its pass, its pixels put where they stand in
// the image. 8-bit samples are taken as they are, 16-bit ones by their high
// byte; gray of 1, 2 or 4 bits is scaled to 0..255; a palette index past the
// palette's entries is black. Alpha (a channel, or a tRNS chunk) is read
// only when asked (ImageReading::alpha), into byte 3: a 16-bit alpha by its
// high byte; a gray or RGB sample equal to the tRNS one (compared in its
// low `depth` bits, as libpng compares them) is transparent; a palette
// index past the tRNS entries is opaque.


class PngPixels : public PngRowSink {
 public:
  PngPixels(ImageFile& image, bool alpha) : image_(image), alpha_(alpha) {}

  bool Begin(const PngFile& png, std::string& reason) override {
    depth_ = png.depth;
    colorType_ = png.colorType;
    if (alpha_) {
      const std::string_view t = png.transparency;
      const unsigned low = depth_ < 16 ? (1u << depth_) - 1 : 0xFFFFu;
      for (size_t k = 0; colorType_ != 3 && k + 1 < t.size() && k < 6; k += 2) {
        key_[k / 2] = ((static_cast<uint8_t>(t[k]) << 8) | static_cast<uint8_t>(t[k + 1])) & low;
      }
      keyed_ = colorType_ != 3 && !t.empty();
      paletteAlpha_.fill(255);
      for (size_t i = 0; colorType_ == 3 && i < t.size(); ++i) paletteAlpha_[i] = static_cast<uint8_t>(t[i]);
    }
    const unsigned channels = colorType_ == 2 ? 3 : colorType_ == 4 ? 2 : colorType_ == 6 ? 4 : 1;
    step_ = std::max<size_t>(1, depth_ * channels / 8);
    const int passCount = PngPasses(png, passes_);
    uint64_t longest = 0;
    for (int p = 0; p < passCount; ++p) longest = std::max(longest, passes_[p].rowBytes);
    try {
      prior_.assign(static_cast<size_t>(longest), 0);
      if (colorType_ == 3) {
        palette_.assign(256, 0u);
        for (size_t i = 0; i < png.palette.size() / 3; ++i) {
          palette_[i] = Word(static_cast<uint8_t>(png.palette[3 * i + 2]),
                             static_cast<uint8_t>(png.palette[3 * i + 1]),
                             static_cast<uint8_t>(png.palette[3 * i]));
        }
      }
    } catch (const std::bad_alloc&) {
      reason = "out of memory";
      return false;
    }
    // Rows of at most 4 bytes a pixel inflate into the pixels' own memory,
    // at its end, with one byte a row more for the rows' filter bytes: row
    // r's words never reach the rows after it (ReadPng trims the room).
    inPlace_ = passCount == 1 && step_ <= 4;
    const size_t extra = inPlace_ ? (static_cast<size_t>(png.height) + 8 + 3) / 4 : 0;
    return Allocate(image_, static_cast<int32_t>(png.width), static_cast<int32_t>(png.height),
                    reason, extra);
  }

  uint8_t* Room(uint64_t bytes) override {
    if (!inPlace_ || bytes > image_.pixels.size() * 4) return nullptr;
    return reinterpret_cast<uint8_t*>(image_.pixels.data()) + image_.pixels.size() * 4 - bytes;
  }

  // The row unfiltered where it lies, then, from its copy, its pixels put
  // where they stand (in place, the words of the row may cover its bytes).
  void Row(int pass, uint32_t row, unsigned filter, uint8_t* bytes) override {
    const PngPass& p = passes_[pass];
    const size_t n = static_cast<size_t>(p.rowBytes);
    if (row == 0) std::fill(prior_.begin(), prior_.begin() + static_cast<std::ptrdiff_t>(n), 0);
    UnfilterPngRow(filter, bytes, prior_.data(), n, step_);
    std::memcpy(prior_.data(), bytes, n);
    uint32_t* out = image_.pixels.data() +
                    (static_cast<size_t>(p.y0) + static_cast<size_t>(row) * p.dy) *
                        static_cast<size_t>(image_.width) +
                    p.x0;
    Put(prior_.data(), p.width, out, p.dx);
    if (alpha_) PutAlpha(prior_.data(), p.width, out, p.dx);
  }

 private:
  // Sample `i` of a row of samples of `depth_` bits (1 to 16).
  unsigned Sample(const uint8_t* b, size_t i) const {
    if (depth_ == 16) return (b[2 * i] << 8) | b[2 * i + 1];
    if (depth_ == 8) return b[i];
    const size_t bit = i * depth_;
    return (b[bit / 8] >> (8 - depth_ - bit % 8)) & ((1u << depth_) - 1);
  }

  // Each pixel's opacity into byte 3 of its word.
  void PutAlpha(const uint8_t* b, uint32_t width, uint32_t* out, size_t step) const {
    const size_t high = depth_ == 16 ? 2 : 1;  // a sample's bytes; its high byte first
    for (size_t x = 0; x < width; ++x) {
      uint32_t a = 255;
      switch (colorType_) {
        case 6: a = b[(4 * x + 3) * high]; break;
        case 4: a = b[(2 * x + 1) * high]; break;
        case 3: a = paletteAlpha_[Sample(b, x)]; break;
        case 0: if (keyed_ && Sample(b, x) == key_[0]) a = 0; break;
        default:  // 2
          if (keyed_ && Sample(b, 3 * x) == key_[0] && Sample(b, 3 * x + 1) == key_[1] &&
              Sample(b, 3 * x + 2) == key_[2]) {
            a = 0;
          }
          break;
      }
      out[x * step] |= a << 24;
    }
  }

  // The row's `width` pixels into words `step` apart.
  void Put(const uint8_t* b, uint32_t width, uint32_t* out, size_t step) const {
    const size_t w = width;
    switch (colorType_ * 32 + depth_) {
      case 2 * 32 + 8:
        for (size_t x = 0; x < w; ++x) out[x * step] = Word(b[3 * x + 2], b[3 * x + 1], b[3 * x]);
        return;
      case 6 * 32 + 8:
        for (size_t x = 0; x < w; ++x) out[x * step] = Word(b[4 * x + 2], b[4 * x + 1], b[4 * x]);
        return;
      case 2 * 32 + 16:
        for (size_t x = 0; x < w; ++x) out[x * step] = Word(b[6 * x + 4], b[6 * x + 2], b[6 * x]);
        return;
      case 6 * 32 + 16:
        for (size_t x = 0; x < w; ++x) out[x * step] = Word(b[8 * x + 4], b[8 * x + 2], b[8 * x]);
        return;
      case 0 * 32 + 16: case 4 * 32 + 8: case 4 * 32 + 16: {
        const size_t bytes = colorType_ == 0 ? 2 : depth_ / 4;  // a pixel's: gray (and alpha)
        for (size_t x = 0; x < w; ++x) out[x * step] = b[bytes * x] * 0x010101u;
        return;
      }
      default:  // gray or palette of 1, 2, 4 or 8 bits
        break;
    }
    const unsigned mask = (1u << depth_) - 1;
    const unsigned scale = 255 / mask;
    for (size_t x = 0; x < w; ++x) {
      const size_t bit = x * depth_;
      const unsigned v = (b[bit / 8] >> (8 - depth_ - bit % 8)) & mask;
      out[x * step] = colorType_ == 3 ? palette_[v] : v * scale * 0x010101u;
    }
  }

  ImageFile& image_;
  bool inPlace_ = false;
  unsigned depth_ = 8;
  unsigned colorType_ = 2;
  size_t step_ = 3;                // bytes of a whole pixel, at least 1
  PngPass passes_[7];
  std::vector<uint8_t> prior_;     // the row above, unfiltered
  std::vector<uint32_t> palette_;  // 256 entries, those past the file's black
  bool alpha_ = false;             // byte 3 is the opacity
  bool keyed_ = false;             // a tRNS sample of gray or RGB
  unsigned key_[3] = {0, 0, 0};    // its gray, or red, green and blue
  std::array<uint8_t, 256> paletteAlpha_{};  // each palette index's opacity
};

bool ReadPng(const std::string& b, const ImageReading& how, ImageFile& image,
             std::string& reason) {
  PngFile checked;
  PngPixels pixels(image, how.alpha);
  if (!CheckPngFile(b, checked, reason, &pixels)) {
    image = ImageFile();
    return false;
  }
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  return true;
}

// ---- JPEG ----------------------------------------------------------------

#ifdef VESK_HAVE_JPEG

// The most scans a JPEG file may have, and the most times its scans may walk
// its blocks (a scan of one component walks that component's blocks). A
// progressive file's every scan walks the blocks of its components however
// few bytes it holds, so a small file of many scans could cost minutes; real
// files have a few dozen scans and walk their blocks some 5 to 20 times
// (libjpeg-turbo's tools refuse files of too many scans the same way).
constexpr int kMaxJpegScans = 500;
constexpr uint64_t kMaxJpegBlockWalks = 64;

struct JpegError {
  jpeg_error_mgr base;
  jpeg_progress_mgr progress;
  int scansCounted = 0;
  uint64_t blocksWalked = 0;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX + 64];
};

void JpegExit(j_common_ptr cinfo) {
  JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// A warning is an error, but for the two that say nothing of the data: the
// decoder would go on with made-up pixels.
void JpegMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  const int code = cinfo->err->msg_code;
  if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM) return;
  JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
  if (code == JWRN_JPEG_EOF) {
    std::snprintf(err->message, sizeof err->message, "truncated: the file ends inside its pixels");
  } else {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    std::snprintf(err->message, sizeof err->message, "corrupt JPEG data (%s)", text);
  }
  std::longjmp(err->jump, 1);
}

// Called as the decoder goes: counts each scan as it starts, and the blocks
// it walks.
void JpegProgress(j_common_ptr cinfo) {
  const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
  if (d->input_scan_number == err->scansCounted) return;
  err->scansCounted = d->input_scan_number;
  uint64_t blocks = 0;
  for (int c = 0; c < d->num_components; ++c) {
    blocks += uint64_t{d->comp_info[c].width_in_blocks} * d->comp_info[c].height_in_blocks;
  }
  for (int c = 0; c < d->comps_in_scan; ++c) {
    err->blocksWalked +=
        uint64_t{d->cur_comp_info[c]->width_in_blocks} * d->cur_comp_info[c]->height_in_blocks;
  }
  if (d->input_scan_number > kMaxJpegScans) {
    std::snprintf(err->message, sizeof err->message,
                  "more than %d scans, which no real picture needs", kMaxJpegScans);
  } else if (err->blocksWalked > kMaxJpegBlockWalks * blocks) {
    std::snprintf(err->message, sizeof err->message,
                  "its scans walk its blocks more than %d times, which no real picture needs",
                  static_cast<int>(kMaxJpegBlockWalks));
  } else {
    return;
  }
  std::longjmp(err->jump, 1);
}

// Reads the header; w, h the sides.
bool JpegHeader(jpeg_decompress_struct& cinfo, JpegError& err, const std::string& b,
                JDIMENSION& w, JDIMENSION& h) {
  if (setjmp(err.jump)) return false;
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &err.progress;  // the creation cleared everything but the errors
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(b.data()),
               static_cast<unsigned long>(b.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  w = cinfo.image_width;
  h = cinfo.image_height;
  return true;
}

bool JpegPixels(jpeg_decompress_struct& cinfo, JpegError& err, ImageFile& image,
                unsigned char* row) {
  if (setjmp(err.jump)) return false;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) {
    std::snprintf(err.message, sizeof err.message, "unexpected JPEG layout");
    return false;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    const JDIMENSION y = cinfo.output_scanline;
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&cinfo, rows, 1);
    uint32_t* dst = image.pixels.data() + static_cast<size_t>(y) * image.width;
    for (int32_t x = 0; x < image.width; ++x) {
      dst[x] = Word(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

bool ReadJpeg(const std::string& b, ImageFile& image, std::string& reason) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  std::memset(&cinfo, 0, sizeof cinfo);
  err.message[0] = '\0';
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = JpegExit;
  err.base.emit_message = JpegMessage;
  err.progress.progress_monitor = JpegProgress;
  JDIMENSION w = 0, h = 0;
  bool ok = JpegHeader(cinfo, err, b, w, h);
  if (ok && !ImageSidesFit(w, h, reason)) ok = false;
  // Each 8 x 8 block of the first component takes at least one bit.
  if (ok && static_cast<uint64_t>(w) * h > static_cast<uint64_t>(b.size()) * 512) {
    reason = "its header says " + Size(w, h) + " pixels, which " + std::to_string(b.size()) +
             " bytes cannot hold";
    ok = false;
  }
  std::vector<unsigned char> row;
  if (ok) ok = Allocate(image, static_cast<int32_t>(w), static_cast<int32_t>(h), reason);
  if (ok) {
    try {
      row.resize(static_cast<size_t>(w) * 3);
    } catch (const std::bad_alloc&) {
      reason = "out of memory";
      ok = false;
    }
  }
  if (ok) ok = JpegPixels(cinfo, err, image, row.data());
  if (!ok && reason.empty()) reason = err.message[0] != '\0' ? err.message : "not a JPEG file";
  jpeg_destroy_decompress(&cinfo);
  if (!ok) image = ImageFile();
  return ok;
}

#endif

// The whole file, when it is a regular file of a size an image may have.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) {
  // Looked at before the open: opening a FIFO would wait for a writer.
  struct stat before;
  if (stat(path.c_str(), &before) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(before.st_mode)) {
    reason = "not a regular file";
    return false;
  }
  if (static_cast<uint64_t>(before.st_size) > kMaxImageFileSize) {
    reason = "larger than any screen image (" + std::to_string(before.st_size) + " bytes)";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat st;
  bool ok = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) reason = "not a regular file";
  try {
    // Room for the file as it is (one that grows meanwhile grows the room).
    if (ok) bytes.reserve(static_cast<size_t>(std::min<uint64_t>(st.st_size, kMaxImageFileSize)));
    char chunk[65536];
    size_t got;
    while (ok && (got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
      bytes.append(chunk, got);
      if (bytes.size() > kMaxImageFileSize) {
        reason = "larger than any screen image";
        ok = false;
      }
    }
    if (ok && std::ferror(f)) {
      reason = "read error";
      ok = false;
    }
  } catch (const std::bad_alloc&) {
    reason = "out of memory for its " + std::to_string(st.st_size) + " bytes";
    ok = false;
  }
  std::fclose(f);
  return ok;
}

}  // namespace

bool ImageSidesFit(int64_t w, int64_t h, std::string& reason) {
  if (w <= 0 || h <= 0) {
    reason = "the header gives it " + std::to_string(w) + " x " + std::to_string(h) +
             " pixels";
    return false;
  }
  if (w > kMaxImageSide || h > kMaxImageSide) {
    reason = "its header says " + Size(static_cast<uint64_t>(w), static_cast<uint64_t>(h)) +
             " pixels, more than the " + std::to_string(kMaxImageSide) +
             " a side that a screen image may have";
    return false;
  }
  return true;
}

const char* ImageFormatsRead() {
#ifdef VESK_HAVE_JPEG
  return "BMP, PNG and JPEG";
#else
  return "BMP and PNG";
#endif
}

bool DecodeImageFile(const std::string& path, const ImageReading& how, ImageFile& image,
                     std::string& reason) {
  image = ImageFile();
  reason.clear();
  std::string bytes;
  bool ok = ReadWholeFile(path, bytes, reason);
  if (ok) {
    if (bytes.compare(0, 2, "BM") == 0) {
      ok = ReadBmp(bytes, how, image, reason);
    } else if (bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0) {
      ok = ReadPng(bytes, how, image, reason);
    } else if (!how.jpeg && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0) {
      ok = false;
      reason = "a JPEG file, whose pixels are not the screen's own (JPEG changes them)";
#ifdef VESK_HAVE_JPEG
    } else if (bytes.compare(0, 3, "\xFF\xD8\xFF") == 0) {
      ok = ReadJpeg(bytes, image, reason);
#endif
    } else {
      ok = false;
      if (bytes.empty()) {
        reason = "the file is empty";
      } else if (bytes.compare(0, 3, "\xFF\xD8\xFF") == 0) {
        reason = "a JPEG file, which this build does not read";
      } else {
        reason = "not an image file of a format read";
      }
    }
  }
  if (!ok) image = ImageFile();
  return ok;
}

bool ReadImageFile(const std::string& path, ImageFile& image, std::string& error) {
  std::string reason;
  if (DecodeImageFile(path, ImageReading(), image, reason)) return true;
  error = "cannot read screen image '" + path + "': " + reason + " (" + ImageFormatsRead() +
          " files are read)";
  return false;
}

bool ImageScreen::Load(const std::string& path, ImageScreen*& screen,
                       std::string& error) {
  screen = nullptr;
  ImageFile image;
  if (!ReadImageFile(path, image, error)) return false;
  screen = new ImageScreen(image.width, image.height, std::move(image.pixels));
  return true;
}

}  // namespace vesk
