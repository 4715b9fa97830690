// The color test of the multi-point methods: color values, their channels,
// the tolerance and the summed distance.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "color/tolerance.h"

namespace vesk {
namespace {

TEST(ReadHexColor, ReadsOneHexadecimalNumberAfterNumberSigns) {
  struct Row {
    const char* text;
    int32_t value;
  };
  const Row rows[] = {
      {"FF0000", 0xFF0000},
      {"0000FF", 0xFF},
      {"ff00ff", 0xFF00FF},
      {"FF", 0xFF},
      {"1FF0000", 0x1FF0000},
      {"#FF0000", 0xFF0000},
      {"##\t #\t00FF00", 0xFF00},
      {" \n12", 0x12},           // further white space is the reader's own
      {" \n#12", 0},             // a "#" after a newline is not dropped
      {"0x1A", 0x1A},
      {"+1A", 0x1A},
      {"-1", -1},
      {"-FF", -255},
      {"-00FF00", -0xFF00},
      {"-000000", 0},
      {"FF0000,00FF00", 0xFF0000},
      {"FF0000-0A0A0A", 0xFF0000},
      {"FF0000|00FF00", 0xFF0000},
      {"FFFFFFFF", -1},
      {"80000000", INT_MIN},
      {"00000000FF", 0xFF},      // leading zeros are no overflow
      // Chosen: more than eight significant digits bound at all bits set.
      {"123456789", -1},
      {"FF0000FF0000", -1},
      // Chosen: no hexadecimal digit reads as 0 (black).
      {"", 0},
      {"#", 0},
      {"   ", 0},
      {"-", 0},
      {"0x", 0},
      {"xyz", 0},
      {"\x80\xff", 0},
      {"G1", 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ReadHexColor(row.text), row.value) << "'" << row.text << "'";
  }
  EXPECT_EQ(ReadHexColor(nullptr), 0);
}

TEST(ChannelsOf, TakesBlueGreenRedFromTheHighToTheLowByte) {
  struct Row {
    uint32_t value;
    uint8_t blue, green, red;
  };
  const Row rows[] = {
      {0xFF0000u, 0xFF, 0, 0},
      {0x0000FFu, 0, 0, 0xFF},
      {0x00FF00u, 0, 0xFF, 0},
      {0xFFu, 0, 0, 0xFF},
      {0x1FF0000u, 0xFF, 0, 0},
      {0xFFFFFFFFu, 0xFF, 0xFF, 0xFF},
      {0x12AB0Cu, 0x12, 0xAB, 0x0C},
  };
  for (const Row& row : rows) {
    const ColorChannels c = ChannelsOf(row.value);
    EXPECT_EQ(c.blue, row.blue) << std::hex << row.value;
    EXPECT_EQ(c.green, row.green) << std::hex << row.value;
    EXPECT_EQ(c.red, row.red) << std::hex << row.value;
    // As a pixel: byte 0 blue, 1 green, 2 red.
    EXPECT_EQ(PixelWordOf(c), static_cast<uint32_t>(row.blue) |
                                  (static_cast<uint32_t>(row.green) << 8) |
                                  (static_cast<uint32_t>(row.red) << 16));
  }
}

TEST(ToleranceFromSimilar, TruncatesTheHundredthsOfOneMinusSimilar) {
  struct Row {
    float similar;
    int32_t tolerance;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Row rows[] = {
      {1.0f, 0},    {0.99f, 0},   {0.95f, 5},    {0.9f, 10},   {0.85f, 14},
      {0.8f, 19},   {0.75f, 25},  {0.7f, 30},    {0.6f, 39},   {0.5f, 50},
      {0.0f, 100},  {1.5f, -50},  {-1.0f, 200},  {-10.0f, 1100},
      {10.0f, -900}, {-6.65f, 765}, {1.001f, 0},  {1.01f, 0},  {1.02f, -1},
      {-0.0f, 100},
      // Beyond the 32-bit range the tolerance is bound at its ends.
      {-21474836.0f, INT_MAX},
      {21474830.0f, -2147482900},
      {21474838.0f, INT_MIN},
      {-FLT_MAX, INT_MAX},
      {FLT_MAX, INT_MIN},
      {-inf, INT_MAX},
      {inf, INT_MIN},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ToleranceFromSimilar(row.similar), row.tolerance) << row.similar;
  }
  // NaN is within nothing.
  EXPECT_EQ(ToleranceFromSimilar(std::numeric_limits<float>::quiet_NaN()), -1);
  EXPECT_EQ(ToleranceFromSimilar(-std::numeric_limits<float>::quiet_NaN()), -1);
}

TEST(ColorDistance, SumsTheAbsoluteChannelDifferences) {
  struct Row {
    uint32_t pixel;  // byte 0 blue, 1 green, 2 red, 3 anything
    uint32_t color;  // the same layout
    int32_t distance;
  };
  const Row rows[] = {
      {0x001E140Au, 0x0022110Du, 10},  // (10, 20, 30) against 0D1122
      {0x00000000u, 0x00FFFFFFu, 765},
      {0x00FFFFFFu, 0x00000000u, 765},
      {0xFF123456u, 0x00123456u, 0},   // byte 3 plays no part
      {0x00123456u, 0xAB123456u, 0},
      {0x00FF0000u, 0x000000FFu, 510},
      {0x00010203u, 0x00030201u, 4},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ColorDistance(row.pixel, row.color), row.distance)
        << std::hex << row.pixel << " " << row.color;
  }
  // Read through the color text: pixel (10, 20, 30) against 0D1122 is within
  // 0.9 (tolerance 10) and not within 0.95 (5).
  const uint32_t color = ReadColorWord("0D1122");
  const uint32_t pixel = 10u | (20u << 8) | (30u << 16);
  EXPECT_LE(ColorDistance(pixel, color), ToleranceFromSimilar(0.9f));
  EXPECT_GT(ColorDistance(pixel, color), ToleranceFromSimilar(0.95f));
}

}  // namespace
}  // namespace vesk
