// Pixels as an X server hands them out (ZPixmap images of a TrueColor
// visual) converted to the 32-bit layout the searches read: byte 0 blue,
// 1 green, 2 red. Byte 3, which nothing reads, is zero, except in the layout
// that already is this one (32 bits, blue in the lowest byte), which is
// copied as it stands. Plain code, no X header: the X11 platform describes
// its root visual with an X11PixelFormat and converts every image it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesk {

struct X11PixelFormat {
  int bitsPerPixel = 32;     // 8, 16, 24 or 32
  bool msbFirst = false;     // the server's image byte order
  uint32_t redMask = 0xFF0000u;
  uint32_t greenMask = 0x00FF00u;
  uint32_t blueMask = 0x0000FFu;
};

class X11PixelConverter {
 public:
  // False when the format is not one this converter reads: bits per pixel
  // other than 8, 16, 24 or 32, or a channel mask that is empty, not one run
  // of bits, or wider than the pixel.
  bool Init(const X11PixelFormat& format);

  // Converts `height` rows of `width` pixels, the rows of `src` `srcStride`
  // bytes apart, into `dst`, its rows `dstStride` pixels apart.
  void Convert(const uint8_t* src, size_t srcStride, int32_t width,
               int32_t height, uint32_t* dst, size_t dstStride) const;

  // The converted value of one pixel value of the format.
  uint32_t ToBgr(uint32_t value) const;

  int bytesPerPixel() const { return bytes_; }
  // True when Convert only copies: the server's pixels already are the
  // 32-bit blue, green, red layout and may be read where they lie.
  bool InPlace() const { return plain32_; }

 private:
  struct Channel {
    int shift = 0;
    int bits = 0;
    std::vector<uint8_t> scale;  // channel value -> 0..255, when bits <= 16
  };
  uint32_t Read(const uint8_t* p) const;
  static uint8_t Scaled(const Channel& c, uint32_t value);

  X11PixelFormat format_;
  int bytes_ = 4;
  bool plain32_ = false;          // 32 bits, least significant byte first, 8-bit channels in place: copied
  Channel red_, green_, blue_;
  std::vector<uint32_t> table_;   // pixel value -> converted, for 8 and 16 bits
};

}  // namespace vesk
