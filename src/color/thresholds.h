// The similarities at which an answer changes: the edges of the two color
// tests, found by asking the tests themselves (ToleranceFromSimilar for the
// multi-point family, the threshold comparison of IsColorSimilar for the
// whole-screen family), never by a formula of their own; and the few
// similarities around a call's own at which its counts are worth knowing.
#pragma once

#include <cstdint>
#include <vector>

namespace vesk {

// The largest float similarity whose tolerance (ToleranceFromSimilar) is at
// least `distance`: a point at that distance passes a "has the color" test
// at this similarity and at no larger one.
float LargestSimilarityForDistance(int32_t distance);

// The smallest float similarity whose tolerance is at most `tolerance`: a
// "has not the color" test of a point at distance tolerance + 1 passes from
// this similarity up.
float SmallestSimilarityForTolerance(int32_t tolerance);

// The largest float threshold t with (double) t <= similarity: the largest
// threshold at which IsColorSimilar passes a pair of that similarity.
float LargestThresholdFor(double similarity);

// The call's similarity and those 0.05 and 0.1 to either side of it (to two
// decimals, within 0 to 1), each once, in rising order with the call's own
// where it falls.
std::vector<float> NearbySimilarities(float similarity);

}  // namespace vesk
