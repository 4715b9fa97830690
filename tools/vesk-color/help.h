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

// "int", "float", "text" for a parameter's type code.
const char* TypeName(char typeCode);

}  // namespace vesk::cli
