/*
 * Checks how a feature text is cut into tokens and turned into numbers, and how an offset from one
 * pixel becomes the index of another. Texts go through ParseFeatureString, whose count, values and
 * ok flag are compared, and through ForEachFeatureToken, which hands each token's place and value
 * to a callback. OffsetIndex is tested on plain numbers, with no text or screen. The tests share
 * no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "snapshot/feature_string.h"

namespace vesk {
namespace {

// Copies the first count values into a vector, so that a mismatch in number or content shows up in
// one comparison. A count of 0 gives an empty vector.
std::vector<int32_t> Values(const FeatureValues& f) {
  return std::vector<int32_t>(f.values.get(), f.values.get() + f.count);
}

// A token is read only once its end is known: '|' makes it decimal, ',' or the end of the text
// makes it hex. So "10,20,FF" gives 16, 32, 255, while the same "#FF" is 0 before '|' and 255 at
// the end. A terminator at the very end opens no further token: "1|2|3|" has three values, not
// four.
TEST(ParseFeatureString, TheTerminatorSetsTheKindOfEachToken) {
  struct Row {
    std::string text;
    std::vector<int32_t> values;
  };
  const std::vector<Row> rows = {
      {"5|0|0000FF,0|5|-00FF00", {5, 0, 255, 0, 5, -65280}},
      {"1|0|1,0|1|1,3|3|0", {1, 0, 1, 0, 1, 1, 3, 3, 0}},
      {"10,20,FF", {16, 32, 255}},
      {"1|2|3|4|5|6", {1, 2, 3, 4, 5, 6}},
      {"1|2|3|", {1, 2, 3}},
      {"1|2|FF,", {1, 2, 255}},
      {"#FF|2|#FF", {0, 2, 255}},
      {" -4|+2|#00ff00", {-4, 2, 65280}},
      {"1||FF", {1, 0, 255}},
      {"", {}},
      {"7", {7}},
      {",", {0}},
      {"|", {0}},
      {",,", {0, 0}},
      {"||||,,,,", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"1|2|,3|4|FF", {1, 2, 0, 3, 4, 255}},  // an empty hex token is black
      {"2147483647|-2147483648|1", {INT_MAX, INT_MIN, 1}},
      {"99999999999|-99999999999|1", {INT_MAX, INT_MIN, 1}},  // atol bounds
      {"0x10|010|0x10", {0, 10, 16}},  // decimal tokens know no prefix
      {" \t5 |\n6|x", {5, 6, 0}},
      {"\x80\xff|\xfe|\x81", {0, 0, 0}},
      {"1|1|FFFFFFFFF", {1, 1, -1}},
      // The text ends at its first NUL byte.
      {std::string("1|2|FF\0,9|9|9", 13), {1, 2, 255}},
      {std::string("\0" "1|2|3", 6), {}},
  };
  for (const Row& row : rows) {
    const FeatureValues f = ParseFeatureString(row.text.c_str());
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(Values(f), row.values) << "'" << row.text << "'";
    // Each token uses up at least one byte, its terminator or, for an unterminated last one, a
    // character. The text's length is therefore an upper bound for the count, reached by ",,".
    EXPECT_LE(f.count, row.text.size());
  }
  // A null text counts as an empty one: no values, and still ok.
  const FeatureValues none = ParseFeatureString(nullptr);
  EXPECT_EQ(none.count, 0u);
  EXPECT_TRUE(none.ok);
}

TEST(ForEachFeatureToken, GivesEachTokensBytesTerminatorAndValue) {
  struct Token {
    size_t start, length;
    // 0 marks a last token that runs to the end of the text.
    char terminator;
    int32_t value;
    bool operator==(const Token& o) const {
      return start == o.start && length == o.length && terminator == o.terminator &&
             value == o.value;
    }
  };
  struct Row {
    std::string text;
    std::vector<Token> tokens;
  };
  // Start and length are byte offsets without the terminator. A semicolon ends nothing: in the
  // second text "00FFFF;9" is one token of 8 bytes, and since '|' follows it, it is read as
  // decimal and gives 0.
  const std::vector<Row> rows = {
      {"16|12|FFFFFF", {{0, 2, '|', 16}, {3, 2, '|', 12}, {6, 6, 0, 0xFFFFFF}}},
      {"6|6|00FFFF;9|9|00FFFF",
       {{0, 1, '|', 6}, {2, 1, '|', 6}, {4, 8, '|', 0}, {13, 1, '|', 9}, {15, 6, 0, 0xFFFF}}},
      {"10,20,", {{0, 2, ',', 16}, {3, 2, ',', 32}}},
      {"1||FF|", {{0, 1, '|', 1}, {2, 0, '|', 0}, {3, 2, '|', 0}}},
      {",", {{0, 0, ',', 0}}},
      {"", {}},
  };
  for (const Row& row : rows) {
    std::vector<Token> got;
    ForEachFeatureToken(row.text.c_str(), row.text.size(), [&](const FeatureToken& t) {
      got.push_back({t.start, t.length, t.terminator, t.value});
      EXPECT_EQ(t.decimal(), t.terminator == '|');
    });
    EXPECT_TRUE(got == row.tokens) << "'" << row.text << "'";
  }
}

TEST(ParseFeatureString, AWholeGroupOfThreeOrNothing) {
  struct Row {
    const char* text;
    size_t groups;
  };
  const Row rows[] = {
      {"", 0},          {"1", 0},          {"1|2", 0},
      {"1|2|3", 1},     {"1|2|3,4", 1},    {"1|2|3,4|5", 1},
      {"1|2|3,4|5|6", 2},
  };
  // Groups are the count divided by three, rounded down: "1|2|3,4|5" has five values but one
  // group.
  for (const Row& row : rows) {
    EXPECT_EQ(ParseFeatureString(row.text).groupCount(), row.groups) << row.text;
  }
}

TEST(ParseFeatureString, ThousandsOfGroups) {
  std::string text;
  for (int i = 0; i < 5000; ++i) {
    // For i = 13 this appends "-2487|2487|-00FF03,", read back as -2487, 2487 and -65283. The last
    // digit is below 10, so it means the same in hex as in decimal.
    text += std::to_string(i - 2500) + "|" + std::to_string(2500 - i) + "|" +
            (i % 2 ? "-" : "") + "00FF0" + std::to_string(i % 10) + ",";
  }
  const FeatureValues f = ParseFeatureString(text.c_str());
  // Must stop the test on a mismatch, because the loop below indexes values up to 14999.
  ASSERT_EQ(f.count, 15000u);
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(f.values[3 * i], i - 2500);
    ASSERT_EQ(f.values[3 * i + 1], 2500 - i);
    ASSERT_EQ(f.values[3 * i + 2], (i % 2 ? -1 : 1) * (0xFF00 + i % 10));
  }
}

TEST(OffsetIndex, PlacesThePointOrSaysItIsOutside) {
  struct Row {
    // Indexes run row by row, so q is p + dy * width + dx. Both the column p % width + dx and q
    // itself must be in range: from 15 with width 10, dx = -6 gives index 9, which exists, but
    // column -1, so the answer is -1.
    int64_t p;
    int32_t dx, dy, width, pixelCount;
    int64_t q;  // -1: outside
  };
  const Row rows[] = {
      // Width 10, 100 pixels, first point at index 15 (column 5, row 1).
      {15, -5, 0, 10, 100, 10},
      {15, -6, 0, 10, 100, -1},  // column -1
      {15, 0, -1, 10, 100, 5},
      {15, 0, -2, 10, 100, -1},  // row -1
      {15, 0, 9, 10, 100, -1},   // index 105
      {15, 0, 8, 10, 100, 95},
      {15, 4, 0, 10, 100, 19},   // last column
      // Chosen: past the last column is outside, even where the index would
      // still lie inside (here 20, the next row's first pixel).
      {15, 5, 0, 10, 100, -1},
      {15, 14, -1, 10, 100, -1},
      {0, 0, 0, 10, 100, 0},
      {99, 0, 0, 10, 100, 99},
      {99, 1, 0, 10, 100, -1},
      {95, 0, 0, 10, 95, -1},  // a short last row: the index must be inside too
      {0, 0, 0, 1, 1, 0},
      {0, 1, 0, 1, 2, -1},
      {0, 0, 1, 1, 2, 1},
      // 32-bit extremes: every sum is 64-bit.
      {15, INT_MAX, 0, 10, 100, -1},
      {15, INT_MIN, 0, 10, 100, -1},
      {15, 0, INT_MAX, 10, 100, -1},
      {15, 0, INT_MIN, 10, 100, -1},
      {15, INT_MAX, INT_MIN, 10, 100, -1},
      {15, INT_MIN, INT_MAX, 10, 100, -1},
      {15, INT_MAX, INT_MAX, INT_MAX, INT_MAX, -1},
      {15, INT_MIN, INT_MAX, INT_MAX, INT_MAX, -1},
      // One row of INT_MAX columns: INT_MAX - 16 columns right of 15 is the last.
      {15, INT_MAX - 16, 0, INT_MAX, INT_MAX, INT_MAX - 1LL},
      {15, INT_MAX - 15, 0, INT_MAX, INT_MAX, -1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(OffsetIndex(row.p, row.dx, row.dy, row.width, row.pixelCount), row.q)
        << row.p << " " << row.dx << " " << row.dy << " " << row.width << " "
        << row.pixelCount;
  }
}

}  // namespace
}  // namespace vesk
