// vesk-color --help, help METHOD and --version.
#pragma once

#include <string>
#include <vector>

#include "plugin/method_table.h"

namespace vesk::cli {

// With no words: the usage, the options, the commands and every method with
// its parameters and what it answers, on stdout. With one word: that method
// (or command) and an example. Returns the exit status.
int ShowHelp(const std::vector<std::string>& words);

int ShowVersion();

// "nLeft nTop ... fSimilarity" as a method takes them on the command line
// (without the out-values, which it prints).
std::string CommandLineParams(const MethodEntry& entry);

// The number of arguments a method takes on the command line.
size_t CommandLineParamCount(const MethodEntry& entry);

// The name of `names` nearest to a mistyped `word`, letter case aside: the
// one name that it begins (with four letters at least), or the first name
// within two edits (a letter added, dropped, changed, or two neighbours
// swapped) of which fewer than half are edited; "" when none is that near.
std::string NearestName(const std::string& word, const std::vector<std::string>& names);

// " (did you mean NAME?)" for the nearest method name, or "".
std::string MethodHint(const std::string& word);

// "int", "float", "text" for a parameter's type code.
const char* TypeName(char typeCode);

}  // namespace vesk::cli
