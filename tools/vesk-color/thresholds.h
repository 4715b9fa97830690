// Similarities at the edges of the methods' own tests: the largest or
// smallest similarity at which a given distance still passes. Every answer
// is found by asking the methods' tests themselves (ToleranceFromSimilar for
// the multi-point family, the threshold comparison of IsColorSimilar for the
// whole-screen family), never by a formula of its own.
#pragma once

#include <cstdint>
#include <string>

namespace vesk::workbench {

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

// The shortest text in plain decimals (90, not 9e+01; 0, not -0) that
// reads back (strtof) as exactly `value`.
std::string FloatText(float value);

// A double similarity in plain decimals with enough digits to tell
// neighbouring values apart (at most ten decimals, no trailing zeros).
std::string SimilarityText(double similarity);

// Where a test holds at `limit` and every smaller similarity, said of the
// similarities a call is given, 0 to 1: "up to similarity 0.95" (1 for any
// limit above it, which holds as 1 does), or "at no similarity from 0 to 1"
// for a limit below 0.
std::string UpToSimilarity(float limit);

// Where a test holds at `limit` and every larger similarity: "from
// similarity 0.5" (0 for any limit below it), or "at no similarity from 0 to
// 1" for a limit above 1.
std::string FromSimilarity(float limit);

}  // namespace vesk::workbench
