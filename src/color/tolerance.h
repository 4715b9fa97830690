// The color test of the multi-point methods (CountColor, FindMultiColorEx,
// FindShape): color values read from text, their channels as a pixel word,
// the integer tolerance a similarity stands for, and the two distances it
// bounds. The whole-screen methods measure colors with color/similarity.h.
#pragma once

#include <cstdint>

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
inline ColorChannels ChannelsOf(uint32_t colorValue) {
  ColorChannels c;
  c.blue = static_cast<uint8_t>((colorValue >> 16) & 0xFFu);
  c.green = static_cast<uint8_t>((colorValue >> 8) & 0xFFu);
  c.red = static_cast<uint8_t>(colorValue & 0xFFu);
  return c;
}

// The same channels laid out as a pixel word: byte 0 blue, 1 green, 2 red.
inline uint32_t PixelWordOf(ColorChannels c) {
  return static_cast<uint32_t>(c.blue) | (static_cast<uint32_t>(c.green) << 8) |
         (static_cast<uint32_t>(c.red) << 16);
}

// The pixel word of a color value's channels (inline: the searches take it
// for every group they test).
inline uint32_t PixelWordOfValue(uint32_t colorValue) {
  return PixelWordOf(ChannelsOf(colorValue));
}

// The pixel word of a color text as ReadHexColor reads it (its sign has no
// meaning here).
inline uint32_t ReadColorWord(const char* text) {
  return PixelWordOfValue(static_cast<uint32_t>(ReadHexColor(text)));
}

// (1.0 - similar) * 100.0 in double precision, truncated toward zero. A result
// beyond the 32-bit range is bound to INT32_MIN or INT32_MAX, and a NaN
// similarity gives -1, which nothing can be within.
int32_t ToleranceFromSimilar(float similar);

// |blue - B| + |green - G| + |red - R| of a pixel word (byte 3 ignored)
// against a color in the same layout: 0..765.
inline int32_t ColorDistance(uint32_t pixel, uint32_t colorWord) {
  const int32_t db = static_cast<int32_t>(pixel & 0xFFu) -
                     static_cast<int32_t>(colorWord & 0xFFu);
  const int32_t dg = static_cast<int32_t>((pixel >> 8) & 0xFFu) -
                     static_cast<int32_t>((colorWord >> 8) & 0xFFu);
  const int32_t dr = static_cast<int32_t>((pixel >> 16) & 0xFFu) -
                     static_cast<int32_t>((colorWord >> 16) & 0xFFu);
  return (db < 0 ? -db : db) + (dg < 0 ? -dg : dg) + (dr < 0 ? -dr : dr);
}

// The largest of the three channel differences of two pixels (0..255).
inline int32_t MaxChannelDifference(uint32_t a, uint32_t b) {
  int32_t largest = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t d = static_cast<int32_t>((a >> shift) & 0xFFu) -
                      static_cast<int32_t>((b >> shift) & 0xFFu);
    const int32_t m = d < 0 ? -d : d;
    if (m > largest) largest = m;
  }
  return largest;
}

// FindShape's color agreement: every channel of a and b differs by at most
// `tolerance`.
inline bool ChannelsWithin(uint32_t a, uint32_t b, int32_t tolerance) {
  return MaxChannelDifference(a, b) <= tolerance;
}

}  // namespace vesk
