// What came closest in a multi-point search that finds nothing (the evidence
// --explain words and --mark draws for FindMultiColorEx and FindShape): of
// every candidate in the search's scan order, the one that passes the most
// of the search's own tests in list order, its shortfall at the first test
// that fails, and the smallest tolerance at which some candidate passes
// every test. Every test is the search's own (group_test.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/display_snapshot.h"
#include "capture/pixel_image.h"
#include "capture/point_text.h"
#include "snapshot/candidate_kernels.h"
#include "snapshot/feature_string.h"
#include "snapshot/scan_direction.h"

namespace vesk {

// A multi-point search as its tests see it: FindShape (the groups compare
// with the candidate's own pixel) or FindMultiColorEx (the first point's own
// color, then the groups' colors), the parsed groups, the similarity and its
// tolerance, and the scan direction.
struct PatternSearch {
  bool shape = false;
  uint32_t firstColor = 0;  // pixel word; not for FindShape
  FeatureValues features;
  float similarity = 1.0f;
  int32_t tolerance = 0;  // ToleranceFromSimilar(similarity)
  int32_t iType = kScanForward;
};

// The tests of a search in list order: the first point's own color (not for
// FindShape), then each whole group.
std::vector<CandidateTest> CandidateTestsOf(const PatternSearch& search);

// The search itself on the grid of a snapshot at `tolerance`: a grid index
// or -1 (FindMultiColorIndex, FindShapeIndex).
int64_t PatternIndex(const PatternSearch& search, const PixelImage& grid, int32_t tolerance);

// Of every candidate of the grid, in the search's scan order, the one that
// came closest and the lowest tolerance that finds a match: every candidate
// measured one by one (the reference), and the same answer measuring eight
// candidates at once (CandidateFilter8, candidate_kernels.h) and, for long
// color patterns, only the candidates that rows of bits (BandBits) show
// could come closer.
ClosestCandidate FindClosestCandidatePlain(const PatternSearch& search, const PixelImage& grid);
ClosestCandidate FindClosestCandidate(const PatternSearch& search, const PixelImage& grid);

// One test of a candidate: the first point's own color (firstPoint), or a group.
struct PointTest {
  bool firstPoint = false;
  int32_t dx = 0, dy = 0;
  int32_t value = 0;       // the group's color value or condition
  bool inside = false;     // the point lies in the snapshot
  int32_t x = 0, y = 0;    // screen position (when inside)
  uint32_t pixel = 0;      // its pixel word (when inside)
  int32_t distance = 0;    // summed distance, or the largest channel difference (FindShape)
  bool farther = false;    // holds when distance > tolerance (negated color, different-group)
  bool holds = false;
};

// The screen point that grid index p of the snapshot stands for, met first
// in the scan's direction (of the lines it stands for, the last ones when
// backward).
FoundPoint PatternPointOf(const DisplaySnapshot& snapshot, int64_t p, bool backward);

// Every test of the search at grid index p of the snapshot, each point at
// its screen position (the candidate at PatternPointOf, the groups' points
// their offsets from it).
std::vector<PointTest> PatternTestsAt(const PatternSearch& search, const DisplaySnapshot& snapshot,
                                      int64_t p);

}  // namespace vesk
