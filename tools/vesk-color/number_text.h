// Numbers as the workbench writes them: a float similarity as the shortest
// text that reads back as it, a double similarity with the digits that tell
// its neighbours apart.
#pragma once

#include <string>

namespace vesk::workbench {

// The shortest decimal text that reads back (strtof) as exactly `value`.
std::string FloatText(float value);

// A double similarity with enough digits to tell neighbouring values apart.
std::string SimilarityText(double similarity);

}  // namespace vesk::workbench
