// The "did you mean" of vesk-color: the known name nearest to a mistyped one.
#pragma once

#include <string>
#include <vector>

namespace vesk::cli {

// The name of `names` nearest to a mistyped `word`, letter case aside: the
// one name that it begins (with four letters at least), or the first name
// within two edits (a letter added, dropped, changed, or two neighbours
// swapped) of which fewer than half are edited; "" when none is that near.
std::string NearestName(const std::string& word, const std::vector<std::string>& names);

// " (did you mean NAME?)" for the nearest method or command name, or "".
std::string MethodHint(const std::string& word);

}  // namespace vesk::cli
