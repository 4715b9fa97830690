/*
 * Runs a pattern search on a snapshot and turns the resulting index into a point and its answer
 * text. Evidence, when asked for, reads the same pixels, so it is gathered after the search and
 * before their release.
 */
#include "snapshot/pattern_search.h"

#include <climits>

#include "color/thresholds.h"

namespace vesk {
namespace {

PatternEvidence ExplainPattern(const DisplaySnapshot& s, const PatternSearch& search,
                               int64_t answer, const Ask& ask) {
  PatternEvidence e;
  e.left = s.left;
  e.top = s.top;
  e.right = s.right;
  e.bottom = s.bottom;
  e.tolerance = search.tolerance;
  e.featureValues = search.features.count;
  // The rectangle and tolerance are already filled in, so a failed capture or parse still reports
  // them.
  if (!s.grid.holds() || !search.features.ok) return e;
  e.captured = true;
  const bool backward = search.iType == kScanBackward;
  if (answer >= 0) {
    e.shown = PatternPointOf(s, answer, backward);
    e.tests = PatternTestsAt(search, s, answer);
    e.passed = e.tests.size();
    e.reachable = true;
    e.neededSimilarity = search.similarity;
    e.foundAtNeeded = e.shown;
    return e;
  }
  if (search.iType != kScanForward && search.iType != kScanBackward) return e;
  const ClosestCandidate closest = FindClosestCandidate(search, s.grid);
  if (closest.shown >= 0) {
    e.shown = PatternPointOf(s, closest.shown, backward);
    e.tests = PatternTestsAt(search, s, closest.shown);
    e.passed = closest.passed;
  }
  // INT64_MAX means no tolerance was found, and must be ruled out before the narrowing cast.
  if (ask.explain && closest.lowestTolerance != INT64_MAX) {
    e.neededSimilarity = LargestSimilarityForDistance(static_cast<int32_t>(closest.lowestTolerance));
    // Searches again because the first full match at this tolerance may lie elsewhere than the
    // closest candidate.
    const int64_t p = PatternIndex(search, s.grid, ToleranceFromSimilar(e.neededSimilarity));
    e.foundAtNeeded = PatternPointOf(s, p, backward);
    e.reachable = p >= 0;
  }
  return e;
}

}  // namespace

PatternOutcome SearchPattern(DisplaySnapshot& snapshot, const PatternSearch& search,
                             const Ask& ask) {
  PatternOutcome outcome;
  const int64_t found = PatternIndex(search, snapshot.grid, search.tolerance);
  if (ask.any()) outcome.evidence = ExplainPattern(snapshot, search, found, ask);
  // PatternPointOf runs again after this, so it must not read pixels.
  snapshot.grid.pixels.reset();
  outcome.found = PatternPointOf(snapshot, found, search.iType == kScanBackward);
  outcome.answer = FormatFoundPoint(outcome.found);
  return outcome;
}

}  // namespace vesk
