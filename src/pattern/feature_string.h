// The shared readers and tests of the multi-point methods: color values,
// feature strings (groups dx|dy|value joined by ","), the integer tolerance,
// the summed color distance and the placing of offset points in a snapshot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vesk {

// Drops leading "#", tab and blank bytes, then reads a hexadecimal number the
// way sscanf "%X" does (white space, a sign, an optional 0x, digits). The rest
// of the text is ignored. Text without a number reads as 0; more than eight
// significant digits read as 0xFFFFFFFF (the 32-bit strtoul bound).
int32_t ReadHexColor(const char* text);

// The three channels of a color value, taken from its bit pattern: blue from
// bits 16..23, green 8..15, red 0..7.
struct ColorChannels {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
};
ColorChannels ChannelsOf(uint32_t colorValue);

// The same channels laid out as a snapshot pixel: byte 0 blue, 1 green, 2 red.
inline uint32_t PixelWordOf(ColorChannels c) {
  return static_cast<uint32_t>(c.blue) | (static_cast<uint32_t>(c.green) << 8) |
         (static_cast<uint32_t>(c.red) << 16);
}

// The parsed values of a feature string, in token order.
struct FeatureValues {
  std::unique_ptr<int32_t[]> values;
  size_t count = 0;
  // False only when the array could not be had; the search then finds nothing.
  bool ok = true;
  // Whole groups of three; a last group of one or two members is left out.
  size_t groupCount() const { return count / 3; }
};

// Splits the text (up to its first NUL byte) into tokens: one ended by "|" is
// read as atol reads it, one ended by "," (at any position but the last) or by
// the end of the text with ReadHexColor. Each ended token adds one value, an
// empty one too; a "," or "|" in the last position adds no value after it.
// A null text gives no values.
FeatureValues ParseFeatureString(const char* text);

// (1.0 - similar) * 100.0 in double precision, truncated toward zero. A result
// beyond the 32-bit range is bound to INT32_MIN or INT32_MAX, and a NaN
// similarity gives -1, which nothing can be within.
int32_t ToleranceFromSimilar(float similar);

// |blue - B| + |green - G| + |red - R| of a snapshot pixel (byte 0 blue, 1
// green, 2 red; byte 3 ignored) against a color in the same layout: 0..765.
inline int32_t ColorDistance(uint32_t pixel, uint32_t colorWord) {
  const int32_t db = static_cast<int32_t>(pixel & 0xFFu) -
                     static_cast<int32_t>(colorWord & 0xFFu);
  const int32_t dg = static_cast<int32_t>((pixel >> 8) & 0xFFu) -
                     static_cast<int32_t>((colorWord >> 8) & 0xFFu);
  const int32_t dr = static_cast<int32_t>((pixel >> 16) & 0xFFu) -
                     static_cast<int32_t>((colorWord >> 16) & 0xFFu);
  return (db < 0 ? -db : db) + (dg < 0 ? -dg : dg) + (dr < 0 ? -dr : dr);
}

// Where the point (dx, dy) away from the pixel at index p (column p mod width,
// row p div width) lies in a snapshot of `width` columns and `pixelCount`
// pixels: its index, or -1 when it lies outside: left of column 0, right of
// the last column, above row 0, or at or past the last pixel. All arithmetic
// is 64-bit, so no offset can overflow.
int64_t OffsetIndex(int64_t p, int32_t dx, int32_t dy, int32_t width,
                    int32_t pixelCount);

// The same test with the column and row of p already known (the scans keep
// them as they go instead of dividing).
inline int64_t OffsetIndexAt(int64_t p, int64_t column, int64_t row, int32_t dx,
                             int32_t dy, int32_t width, int32_t pixelCount) {
  const int64_t c = column + dx;
  const int64_t r = row + dy;
  if (c < 0 || c >= width || r < 0) return -1;
  const int64_t q = p + static_cast<int64_t>(dy) * width + dx;
  if (q < 0 || q >= pixelCount) return -1;
  return q;
}

}  // namespace vesk
