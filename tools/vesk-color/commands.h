// The words that vesk-color takes in place of a method name (help, ...), in
// a table that --help lists. A command that reads the screen runs after the
// screen is set up; one that does not runs before, and needs none.
#pragma once

#include <string>
#include <vector>

#include "options.h"
#include "plugin/host.h"

namespace vesk::cli {

struct Session {
  const Options& options;
  Host* host;  // the screen and the language file; null for a command that
               // does not read the screen
};

struct CommandRow {
  const char* name;     // the word, compared without regard to letter case
  const char* usage;    // its arguments, for --help: "[METHOD]"
  const char* summary;  // one line for --help
  bool readsScreen;
  // Returns the exit status; prints its own output and errors.
  int (*run)(Session& session, const std::vector<std::string>& args);
};

extern const CommandRow kCommands[];
extern const size_t kCommandCount;

// The command named `word`, or null.
const CommandRow* FindCommand(const std::string& word);

}  // namespace vesk::cli
