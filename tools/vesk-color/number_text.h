// Numbers as the workbench writes them: a float similarity as the shortest
// text that reads back as it, a double similarity with the digits that tell
// its neighbours apart, and the limits of a test said of the similarities a
// call is given.
#pragma once

#include <string>

namespace vesk::workbench {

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
