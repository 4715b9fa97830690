// The groups of a feature string in an order that fails fast. A candidate
// matches when every group holds, whatever the order they are tested in and
// however often one is tested, so a search may test each distinct group once,
// the ones that hold least often first, and give the same answer; a long
// pattern then costs about one group a candidate instead of all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesk {

// The feature values (whole groups dx, dy, value of `values`) reordered for
// FindMultiColorEx: each distinct group once, those that hold at the fewest
// of a sample of the pixels first (ties in list order).
std::vector<int32_t> OrderColorGroups(const uint32_t* pixels, int32_t pixelCount,
                                      int32_t width, const int32_t* values,
                                      size_t groups, int32_t tolerance);

// The same for FindShape, whose groups compare with the candidate's own
// pixel: condition 1 asks for the same color and every other condition for a
// different one, so two groups of one offset and either kind are one test.
std::vector<int32_t> OrderShapeGroups(const uint32_t* pixels, int32_t pixelCount,
                                      int32_t width, const int32_t* values,
                                      size_t groups, int32_t tolerance);

}  // namespace vesk
