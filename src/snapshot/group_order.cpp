#include "snapshot/group_order.h"

#include <algorithm>

#include "snapshot/feature_string.h"
#include "snapshot/group_test.h"

namespace vesk {
namespace {

// Candidates at which each group is tried to learn how often it holds: as
// many as keep the tries to about kTries, from kFewest to kMost.
constexpr int64_t kMost = 64, kFewest = 8, kTries = 65536;

struct Group {
  int32_t dx, dy, value;  // value as the search reads it
  size_t position;        // in the list
  int32_t holds = 0;      // at how many of the samples
};

// `holds(p, column, row, q)` tells whether a group holds at candidate p
// (at column, row) whose offset point q lies inside the snapshot; `key`
// gives the value by which two groups are the same test.
template <typename Holds, typename Key>
std::vector<int32_t> Order(int32_t pixelCount, int32_t width,
                           const int32_t* values, size_t groups, Holds holds, Key key) {
  std::vector<Group> list;
  list.reserve(groups);
  for (size_t g = 0; g < groups; ++g) {
    list.push_back({values[3 * g], values[3 * g + 1], key(values[3 * g + 2]), g});
  }
  // Identical groups once: the first of each in the list stays.
  std::stable_sort(list.begin(), list.end(), [](const Group& a, const Group& b) {
    if (a.dx != b.dx) return a.dx < b.dx;
    if (a.dy != b.dy) return a.dy < b.dy;
    return a.value < b.value;
  });
  list.erase(std::unique(list.begin(), list.end(),
                         [](const Group& a, const Group& b) {
                           return a.dx == b.dx && a.dy == b.dy && a.value == b.value;
                         }),
             list.end());
  // How often each holds at candidates spread evenly over the snapshot.
  const int64_t spread =
      std::clamp<int64_t>(kTries / static_cast<int64_t>(list.size()), kFewest, kMost);
  const int64_t samples = pixelCount < spread ? pixelCount : spread;
  for (int64_t k = 0; k < samples; ++k) {
    const int64_t p = samples > 1 ? k * (pixelCount - 1) / (samples - 1) : 0;
    const int64_t column = p % width, row = p / width;
    for (Group& g : list) {
      const int64_t q = OffsetIndexAt(p, column, row, g.dx, g.dy, width, pixelCount);
      if (q >= 0 && holds(p, q, g.value)) ++g.holds;
    }
  }
  std::stable_sort(list.begin(), list.end(), [](const Group& a, const Group& b) {
    if (a.holds != b.holds) return a.holds < b.holds;
    return a.position < b.position;
  });
  std::vector<int32_t> out;
  out.reserve(list.size() * 3);
  for (const Group& g : list) {
    out.push_back(g.dx);
    out.push_back(g.dy);
    out.push_back(g.value);
  }
  return out;
}

}  // namespace

std::vector<int32_t> OrderColorGroups(const uint32_t* pixels, int32_t pixelCount,
                                      int32_t width, const int32_t* values,
                                      size_t groups, int32_t tolerance) {
  return Order(
      pixelCount, width, values, groups,
      [&](int64_t, int64_t q, int32_t value) { return GroupHolds(pixels[q], value, tolerance); },
      [](int32_t value) { return value; });
}

std::vector<int32_t> OrderShapeGroups(const uint32_t* pixels, int32_t pixelCount,
                                      int32_t width, const int32_t* values,
                                      size_t groups, int32_t tolerance) {
  return Order(
      pixelCount, width, values, groups,
      [&](int64_t p, int64_t q, int32_t condition) {
        return ShapeGroupHolds(pixels[q], pixels[p], condition, tolerance);
      },
      // 1 for a same-group, 0 for a different-group: the search reads the
      // value only as "is it 1".
      [](int32_t condition) { return condition == 1 ? 1 : 0; });
}

}  // namespace vesk
