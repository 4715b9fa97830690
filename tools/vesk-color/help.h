// vesk-color --help, help METHOD and --version.
#pragma once

#include <string>
#include <vector>

namespace vesk::cli {

// With no words: the usage, the options, the commands and every method with
// its parameters and what it answers, on stdout. With one word: that method
// (or command) and an example. Returns the exit status.
int ShowHelp(const std::vector<std::string>& words);

// The short usage, on stderr, for a command line with nothing on it; exit
// status 2.
int ShowUsage();

int ShowVersion();

}  // namespace vesk::cli
