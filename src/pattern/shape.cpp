/*
 * Searches a snapshot for the first pixel, in index order, around which a whole set of relative
 * conditions holds. FindShape parses the text into values and the similarity into a tolerance,
 * FindShapeIndex scans with them, and the index found, or -1 for no pixels, unparsed text or no
 * match, is formatted as the result.
 */
#include "pattern/shape.h"

#include <utility>

#include "pattern/feature_string.h"
#include "pattern/multi_color.h"

namespace vesk {
namespace {

// True when every channel of a and b differs by at most `tolerance`.
inline bool ChannelsWithin(uint32_t a, uint32_t b, int32_t tolerance) {
  // Shifts 0, 8 and 16 cover the low three bytes; the top byte is ignored.
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t d = static_cast<int32_t>((a >> shift) & 0xFFu) -
                      static_cast<int32_t>((b >> shift) & 0xFFu);
    if ((d < 0 ? -d : d) > tolerance) return false;
  }
  return true;
}

}  // namespace

int64_t FindShapeIndex(const uint32_t* pixels, int32_t pixelCount, int32_t width,
                       const int32_t* values, size_t count, int32_t tolerance) {
  if (pixels == nullptr || pixelCount <= 0 || width <= 0) return -1;
  // Values go in threes, so 7 values give 2 groups and the last is ignored. With no groups, pixel
  // 0 matches.
  const size_t groups = count / 3;
  // The column and row of p are carried along instead of divided out.
  int64_t column = 0;
  int64_t row = 0;
  for (int64_t p = 0; p < pixelCount; ++p) {
    const uint32_t own = pixels[p];
    bool all = true;
    for (size_t g = 0; g < groups; ++g) {
      const int32_t* group = values + 3 * g;
      const int64_t q = OffsetIndexAt(p, column, row, group[0], group[1], width,
                                      pixelCount);
      // A third value of 1 demands a pixel like p's own, any other value an unlike one; a negative
      // q fails either way.
      if (q < 0 || ChannelsWithin(pixels[q], own, tolerance) != (group[2] == 1)) {
        all = false;
        break;
      }
    }
    if (all) return p;
    if (++column == width) {
      column = 0;
      ++row;
    }
  }
  return -1;
}

std::string FindShape(DisplaySnapshot snapshot, const std::string& cmpColor,
                      float similar) {
  std::unique_ptr<uint32_t[]> pixels = std::move(snapshot.pixels);
  int64_t found = -1;
  if (pixels) {
    FeatureValues features = ParseFeatureString(cmpColor.c_str());
    const int32_t tolerance = ToleranceFromSimilar(similar);
    if (features.ok) {
      found = FindShapeIndex(pixels.get(), snapshot.pixelCount, snapshot.width,
                             features.values.get(), features.count, tolerance);
    }
  }
  pixels.reset();
  return FormatSnapshotIndex(snapshot, found);
}

}  // namespace vesk
