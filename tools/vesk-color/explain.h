// --explain: what came closest when a call's answer is not what its author
// hoped. Every figure comes from the methods' own tests (the similarity test
// of the whole-screen family, the distance and channel tests of the
// multi-point family) and every "it would be found at" is the method's own
// walk run again at that similarity on the same pixels.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/display_snapshot.h"
#include "capture/platform.h"
#include "color/similarity.h"
#include "plugin/host.h"
#include "plugin/method_table.h"
#include "snapshot/feature_string.h"

namespace vesk::workbench {

// A call as the command line made it: the method, its call record and its
// run's outcome as the method kept them, its converted arguments and the
// answer line it printed.
struct CallView {
  const MethodEntry* method = nullptr;
  const KeptOutcome* kept = nullptr;
  const std::vector<Argument>* args = nullptr;
  std::string answer;
  MethodId id() const { return method->id; }
  const Argument& arg(size_t i) const { return (*args)[i]; }
};

// The display snapshot of the multi-point methods, as they take it, for the
// workbench to look at. A rectangle that ClampToScreen's swap leaves far
// larger than the screen (one wholly off a side of it) gets none, with
// `tooLarge` set: the methods answer it from its on-display part, and a copy
// of it all could need gigabytes.
DisplaySnapshot WorkbenchSnapshot(Platform& platform, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom, bool& tooLarge);

// ---- FindMultiColorEx, FindMultiColor (and aliases), FindShape ----------

struct PatternCall {
  bool shape = false;  // FindShape: groups compare with the first point's own color
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  uint32_t firstColor = 0;  // pixel word; not for FindShape
  FeatureValues features;
  float similarity = 1.0f;
  int32_t tolerance = 0;
  int32_t iType = 1;
};

// The call's pattern, when `call` is one of the multi-point searches.
bool PatternCallOf(const CallView& call, PatternCall& out);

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

struct PatternAnalysis {
  bool captured = false;
  bool tooLarge = false;     // the rectangle lies far off the screen
  DisplaySnapshot snapshot;  // with its pixels
  int64_t answer = -1;       // the search's own answer, a snapshot index
  int64_t shown = -1;        // the answer, or else the candidate that came closest
  size_t passed = 0;         // tests passed at `shown` in list order, before the first failure
  std::vector<PointTest> tests;  // every test at `shown`
  // The similarity at which the whole pattern is found, and where.
  bool reachable = false;
  float neededSimilarity = 0.0f;
  int64_t foundAtNeeded = -1;
};

PatternAnalysis AnalyzePattern(Platform& platform, const PatternCall& call);

// Of every candidate of a call that finds nothing, in the call's scan order:
// the one that came closest (most tests passed in list order, then the
// smaller shortfall at the first failing test, then the earlier), and the
// smallest tolerance at which some candidate passes every test.
struct ClosestCandidate {
  int64_t shown = -1;                   // snapshot index, -1 when none
  size_t passed = 0;                    // tests passed there before the first failure
  int64_t shortfall = INT64_MAX;        // how far the first failing test is from holding
  int64_t lowestTolerance = INT64_MAX;  // INT64_MAX: no tolerance makes any match
};
// Every candidate measured one by one: the reference.
ClosestCandidate FindClosestCandidatePlain(const PatternCall& call, const DisplaySnapshot& snapshot);
// The same answer, measuring eight candidates at once and looking closer
// only at blocks where some candidate could come closer.
ClosestCandidate FindClosestCandidate(const PatternCall& call, const DisplaySnapshot& snapshot);

// The tests of every group (and the first point) at snapshot index p.
std::vector<PointTest> TestsAt(const PatternCall& call, const DisplaySnapshot& snapshot,
                               int64_t p);

// The search itself on the snapshot's pixels at `similarity`: a snapshot index or -1.
int64_t SearchPattern(const PatternCall& call, const DisplaySnapshot& snapshot,
                      float similarity);

// ---- The whole explanation ----------------------------------------------

// The lines --explain prints for the call; empty for a method it has
// nothing to say about.
std::vector<std::string> Explain(Platform& platform, const CallView& call);

}  // namespace vesk::workbench
