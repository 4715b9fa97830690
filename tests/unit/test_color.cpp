/*
 * Checks the color conversions and two number readers against tables of known answers. A
 * hexadecimal text, blue byte first, becomes red, green and blue channels, which then feed the
 * conversion to hue, saturation and lightness on scales that end at 240; the reverse path joins
 * channels into text again. The last two tests pin how the readers treat signs, prefixes, widths
 * and overflow, and how far they move through the text. No test changes shared state, so they may
 * run in any order.
 */
#include <gtest/gtest.h>

#include <climits>

#include "color/color_text.h"
#include "color/text_readers.h"

namespace vesk {
namespace {

struct ColorRow {
  const char* text;
  int r, g, b;
  int h, s, l;
};

// Each color text with its ColorToRGB and ColorToHSL answers.
const ColorRow kColorRows[] = {
    {"0000FF", 255, 0, 0, 0, 240, 120},
    {"00FF00", 0, 255, 0, 80, 240, 120},
    {"FF0000", 0, 0, 255, 160, 240, 120},
    {"00FFFF", 255, 255, 0, 40, 240, 120},
    {"FFFF00", 0, 255, 255, 120, 240, 120},
    {"FF00FF", 255, 0, 255, 200, 240, 120},
    {"0080FF", 255, 128, 0, 20, 240, 120},
    {"3C14DC", 220, 20, 60, 232, 200, 113},
    {"0100FF", 255, 0, 1, 240, 240, 120},
    {"010000", 0, 0, 1, 160, 240, 0},
    {"FFFFFF", 255, 255, 255, 160, 0, 240},
    {"808080", 128, 128, 128, 160, 0, 120},
    {"C0C0C0", 192, 192, 192, 160, 0, 181},
    {"000000", 0, 0, 0, 160, 0, 0},
    {"0a141e", 30, 20, 10, 20, 120, 19},
    {"FF", 255, 0, 0, 0, 240, 120},
    {"0x0000FF", 255, 0, 0, 0, 240, 120},
    {"#0000FF", 0, 0, 0, 160, 0, 0},
    {"0000FFxyz", 255, 0, 0, 0, 240, 120},
    {"-1", 255, 255, 255, 160, 0, 240},
    {"-0000FF", 1, 255, 255, 120, 240, 120},
    {"123456789", 255, 255, 255, 160, 0, 240},
    {"", 0, 0, 0, 160, 0, 0},
    {" \t\n+0000ff", 255, 0, 0, 0, 240, 120},
    {"0x", 0, 0, 0, 160, 0, 0},
    {"-80000001", 0, 0, 0, 160, 0, 0},  // clamps to INT32_MIN: low bytes 0
};

TEST(ColorText, ColorToRgbAndHslTable) {
  for (const ColorRow& row : kColorRows) {
    SCOPED_TRACE(row.text);
    const Rgb rgb = ReadColorText(row.text);
    EXPECT_EQ(rgb.red, row.r);
    EXPECT_EQ(rgb.green, row.g);
    EXPECT_EQ(rgb.blue, row.b);
    // Takes the channels just read, so a misread text can fail both halves of its row. For 3C14DC
    // the largest and smallest channels are 220 and 20, and lightness is (220 + 20) * 240 / 510,
    // rounded to 113.
    const Hsl hsl = RgbToHsl(rgb);
    EXPECT_EQ(hsl.hue, row.h);
    EXPECT_EQ(hsl.saturation, row.s);
    EXPECT_EQ(hsl.lightness, row.l);
  }
}

TEST(ColorText, GetRgbTable) {
  struct Row { int r, g, b; const char* text; };
  // Channels are not clamped or masked one by one: the rows fit r * 65536 + g * 256 + b in
  // wrapping 32-bit arithmetic, printed low byte first. Blue 256 thus carries into green and gives
  // 000100, while red 300 (0x12C) keeps only 2C.
  const Row rows[] = {
      {255, 0, 0, "0000FF"}, {0, 0, 255, "FF0000"}, {18, 171, 12, "0CAB12"},
      {1, 2, 3, "030201"},   {0, 0, 256, "000100"}, {0, 0, -1, "FFFFFF"},
      {300, 0, 0, "00002C"}, {-1, 0, 0, "0000FF"},
      {INT_MAX, INT_MAX, INT_MAX, "FFFEFE"},  // wraps, never traps
      {INT_MIN, INT_MIN, INT_MIN, "000000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(JoinRgb(row.r, row.g, row.b), row.text);
  }
}

TEST(ColorText, GetRgbInvertsColorToRgbForSixDigitTexts) {
  // Six digits are needed for the round trip: a short text such as FF would come back padded, as
  // 0000FF.
  const char* texts[] = {"0000ff", "3C14DC", "0a141e", "123456", "FEDCBA"};
  for (const char* t : texts) {
    const Rgb rgb = ReadColorText(t);
    std::string upper(t);
    // The cast to unsigned char matters because toupper is undefined for negative values other
    // than EOF.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(JoinRgb(rgb.red, rgb.green, rgb.blue), upper) << t;
  }
}

TEST(ColorText, HueReachesBothEnds) {
  // Every color of a coarse grid stays on the 0..240 scales.
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 15)
      for (int b = 0; b < 256; b += 15) {
        const Hsl hsl = RgbToHsl(Rgb{r, g, b});
        ASSERT_GE(hsl.hue, 0);
        ASSERT_LE(hsl.hue, 240);
        ASSERT_GE(hsl.saturation, 0);
        ASSERT_LE(hsl.saturation, 240);
        ASSERT_LE(hsl.lightness, 240);
      }
  // The hue of (255, 0, 1) is about 239.8 and rounds up to 240 instead of wrapping to 0, so both
  // ends of the scale are distinct answers.
  EXPECT_EQ(RgbToHsl(Rgb{255, 0, 1}).hue, 240);
  EXPECT_EQ(RgbToHsl(Rgb{255, 0, 0}).hue, 0);
}

TEST(TextReaders, StrToL32FollowsTheStandardOn32Bits) {
  // The consumed count includes leading spaces, sign and prefix, and all digits of a clamped
  // number. It is 0 when no number is found; "0xg" consumes just its 0.
  struct Row { const char* text; int base; int32_t value; int consumed; };
  const Row rows[] = {
      {"7fffffff", 16, INT32_MAX, 8},  {"80000000", 16, INT32_MAX, 8},
      {"-80000000", 16, INT32_MIN, 9}, {"-80000001", 16, INT32_MIN, 9},
      {"-1", 16, -1, 2},               {"  +1a", 16, 26, 5},
      {"0x1A", 16, 26, 4},             {"0xg", 16, 0, 1},
      {"x", 16, 0, 0},                 {"", 10, 0, 0},
      {"2147483647", 10, INT32_MAX, 10}, {"2147483648", 10, INT32_MAX, 10},
      {"-2147483648", 10, INT32_MIN, 11}, {"99999999999999999999", 10, INT32_MAX, 20},
      {"12ab", 10, 12, 2},             {"- 5", 10, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const char* end = nullptr;
    EXPECT_EQ(StrToL32(row.text, row.base, &end), row.value);
    EXPECT_EQ(end - row.text, row.consumed);
  }
}

TEST(TextReaders, ScanHexFieldsLikeSscanf) {
  // A width of 0 means no limit. Otherwise sign and prefix use up the width but leading spaces do
  // not: "0x12" at width 2 fails with no digit left, while "  ab" still reads 0xAB.
  struct Row { const char* text; int width; bool ok; uint32_t value; int consumed; };
  const Row rows[] = {
      {"2050FF", 2, true, 0x20, 2},    {"5G", 2, true, 5, 1},
      {"G1", 2, false, 0, 0},          {"  ab", 2, true, 0xAB, 4},
      {"-1", 2, true, 0xFFFFFFFF, 2},  {"0x12", 2, false, 0, 2},
      {"0x12", 0, true, 0x12, 4},      {"ffffffff", 0, true, 0xFFFFFFFF, 8},
      {"123456789", 0, true, 0xFFFFFFFF, 9}, {"-00FF00", 0, true, 0xFFFF0100, 7},
      {"", 0, false, 0, 0},            {"#1", 0, false, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const char* cursor = row.text;
    uint32_t value = 0;
    EXPECT_EQ(ScanHex(cursor, row.width, value), row.ok);
    // Value and cursor are compared after a successful scan only.
    if (row.ok) {
      EXPECT_EQ(value, row.value);
      EXPECT_EQ(cursor - row.text, row.consumed);
    }
  }
}

}  // namespace
}  // namespace vesk
