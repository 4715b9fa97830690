// The two pattern searches of the display-snapshot family (FindMultiColorEx,
// its forms and aliases, and FindShape) on a snapshot: the answer and, when
// asked, what came closest, from the same snapshot and the search's own
// tests (closest_candidate.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/display_snapshot.h"
#include "capture/evidence.h"
#include "capture/point_text.h"
#include "snapshot/closest_candidate.h"

namespace vesk {

struct PatternEvidence {
  // The rectangle was copied and the groups parsed: the search ran.
  bool captured = false;
  // The rectangle searched (after ClampToScreen).
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t tolerance = 0;
  size_t featureValues = 0;  // values parsed; a last group of one or two is left out
  // The answer, or else the candidate that came closest (none: !shown.found),
  // the tests passed there in list order before the first failure, and
  // every test there.
  FoundPoint shown;
  size_t passed = 0;
  std::vector<PointTest> tests;
  // With ask.explain: the similarity at which the whole pattern is found,
  // and where.
  bool reachable = false;
  float neededSimilarity = 0.0f;
  FoundPoint foundAtNeeded;
};

struct PatternOutcome {
  std::string answer;  // "x|y" or "-1|-1"
  FoundPoint found;
  std::optional<PatternEvidence> evidence;  // with ask.explain or ask.mark
};

// The search on the snapshot (taken for the search's groups, SnapshotForGroups),
// as the method answers; the snapshot's pixels are let go before the answer
// is formatted, the evidence (asked) taken from them first.
PatternOutcome SearchPattern(DisplaySnapshot& snapshot, const PatternSearch& search,
                             const Ask& ask);

}  // namespace vesk
