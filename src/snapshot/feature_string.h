// The feature strings of the multi-point methods (groups dx|dy|value joined
// by ","), the snapshot their offset points need, and the placing of an
// offset point in a snapshot. The color values, the tolerance and the distances are
// color/tolerance.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "capture/display_snapshot.h"
#include "capture/platform.h"
#include "color/text_readers.h"
#include "color/tolerance.h"

namespace vesk {

// The parsed values of a feature string, in token order.
struct FeatureValues {
  std::unique_ptr<int32_t[]> values;
  size_t count = 0;
  // False only when the array could not be had; the search then finds nothing.
  bool ok = true;
  // Whole groups of three; a last group of one or two members is left out.
  size_t groupCount() const { return count / 3; }
};

// One token of a feature string: the bytes [start, start + length) of the
// text, its terminator ('|', ',' or 0 for the end of the text) and its value:
// as atol reads it when "|" ends it (decimal), else with ReadHexColor.
struct FeatureToken {
  size_t start = 0;
  size_t length = 0;
  char terminator = 0;
  int32_t value = 0;
  bool decimal() const { return terminator == '|'; }
};

// Walks the tokens of the text (its first `length` bytes, none of them NUL) in
// order, calling visit(const FeatureToken&) for each: one ended by "|" is
// decimal, one ended by "," (at any position but the last) or by the end of
// the text hexadecimal. Each ended token is visited, an empty one too; a ","
// or "|" in the last position ends the last token and none follows it.
template <typename Visit>
void ForEachFeatureToken(const char* text, size_t length, Visit&& visit) {
  // The readers stop at the first byte that is not white space, a sign, an
  // 0x prefix or a digit; "|", "," and the final NUL are none of these, so
  // reading a token in place never reads past its terminator.
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    const bool last = i + 1 == length;
    if (c != '|' && c != ',' && !last) continue;
    FeatureToken token;
    token.start = start;
    token.terminator = (c == '|' || c == ',') ? c : 0;
    token.length = (token.terminator != 0 ? i : i + 1) - start;
    token.value = token.decimal() ? AtoL32(text + start) : ReadHexColor(text + start);
    visit(static_cast<const FeatureToken&>(token));
    start = i + 1;
  }
}

// Splits the text (up to its first NUL byte) into tokens (ForEachFeatureToken)
// and keeps their values. A null text gives no values.
FeatureValues ParseFeatureString(const char* text);

// The display snapshot of the rectangle with room for every offset point of
// the whole groups: margins of their largest |dx| and |dy|.
DisplaySnapshot SnapshotForGroups(Platform& platform, int32_t left, int32_t top,
                                  int32_t right, int32_t bottom,
                                  const FeatureValues& features);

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
