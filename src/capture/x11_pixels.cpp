#include "capture/x11_pixels.h"

#include <cstring>

namespace vesk {

namespace {

// One run of set bits: its lowest bit and its length. False for an empty mask
// or one with gaps.
bool MaskRun(uint32_t mask, int& shift, int& bits) {
  if (mask == 0) return false;
  shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  const uint32_t run = mask >> shift;
  if ((run & (run + 1u)) != 0) return false;  // not of the form 0...01...1
  bits = 0;
  while (bits < 32 && ((run >> bits) & 1u) != 0) ++bits;
  return true;
}

// A channel of `bits` bits to 0..255, rounded to the nearest step: the
// largest channel value is 255, zero is zero.
uint8_t ScaleTo8(uint64_t value, int bits) {
  if (bits == 8) return static_cast<uint8_t>(value);
  const uint64_t top = (bits >= 32) ? 0xFFFFFFFFull : ((1ull << bits) - 1);
  return static_cast<uint8_t>((value * 255u + top / 2) / top);
}

}  // namespace

bool X11PixelConverter::Init(const X11PixelFormat& format) {
  format_ = format;
  const int bpp = format.bitsPerPixel;
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  bytes_ = bpp / 8;
  Channel* channels[3] = {&red_, &green_, &blue_};
  const uint32_t masks[3] = {format.redMask, format.greenMask, format.blueMask};
  for (int i = 0; i < 3; ++i) {
    Channel& c = *channels[i];
    if (!MaskRun(masks[i], c.shift, c.bits)) return false;
    if (c.shift + c.bits > bpp) return false;
    c.scale.clear();
    if (c.bits <= 16) {
      c.scale.resize(size_t{1} << c.bits);
      for (size_t v = 0; v < c.scale.size(); ++v) c.scale[v] = ScaleTo8(v, c.bits);
    }
  }
  plain32_ = bpp == 32 && !format.msbFirst && format.redMask == 0xFF0000u &&
             format.greenMask == 0x00FF00u && format.blueMask == 0x0000FFu;
  table_.clear();
  if (bpp <= 16) {
    table_.resize(size_t{1} << bpp);
    for (size_t v = 0; v < table_.size(); ++v) {
      table_[v] = ToBgr(static_cast<uint32_t>(v));
    }
  }
  return true;
}

uint8_t X11PixelConverter::Scaled(const Channel& c, uint32_t value) {
  const uint32_t v = c.bits >= 32 ? value >> c.shift
                                  : (value >> c.shift) & ((1u << c.bits) - 1u);
  return c.scale.empty() ? ScaleTo8(v, c.bits) : c.scale[v];
}

uint32_t X11PixelConverter::ToBgr(uint32_t value) const {
  return static_cast<uint32_t>(Scaled(blue_, value)) |
         (static_cast<uint32_t>(Scaled(green_, value)) << 8) |
         (static_cast<uint32_t>(Scaled(red_, value)) << 16);
}

uint32_t X11PixelConverter::Read(const uint8_t* p) const {
  uint32_t v = 0;
  if (format_.msbFirst) {
    for (int i = 0; i < bytes_; ++i) v = (v << 8) | p[i];
  } else {
    for (int i = bytes_ - 1; i >= 0; --i) v = (v << 8) | p[i];
  }
  return v;
}

void X11PixelConverter::Convert(const uint8_t* src, size_t srcStride,
                                int32_t width, int32_t height, uint32_t* dst,
                                size_t dstStride) const {
  if (width <= 0 || height <= 0) return;
  const size_t w = static_cast<size_t>(width);
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* s = src + static_cast<size_t>(row) * srcStride;
    uint32_t* d = dst + static_cast<size_t>(row) * dstStride;
    if (plain32_) {
      // The common case: already blue, green, red in place. Byte 3 stays as
      // the server gave it; nothing reads it.
      std::memcpy(d, s, w * 4);
    } else if (!table_.empty()) {
      for (size_t x = 0; x < w; ++x) d[x] = table_[Read(s + x * bytes_)];
    } else {
      for (size_t x = 0; x < w; ++x) d[x] = ToBgr(Read(s + x * bytes_));
    }
  }
}

}  // namespace vesk
