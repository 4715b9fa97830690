// The command line of vesk-color: its options, read from a table, and the
// words that are left (a method or command name, then its arguments).
//
// To add an option: give Options a field and kOptions a row. An option with
// a value name takes the next word (or the text after '=') into a string
// field; one without sets a flag. Options may stand anywhere on the line,
// before or after the method name; a lone "--" ends them, so that the words
// after it are arguments even when they start with "--".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vesk::cli {

struct Options {
  std::string screenPath;  // --screen IMAGE
  std::string displayName;  // --display NAME (the live screen; else DISPLAY)
  std::string displayTimeout;  // --display-timeout S
  std::string langPath;    // --lang-file INI
  bool batch = false;      // --batch
  bool help = false;       // --help, -h
  bool version = false;    // --version
  std::string markPath;    // --mark OUT.png (a folder with --batch)
  bool explain = false;    // --explain
  bool strict = false;     // --strict: an argument that reads other than written is an error
  std::string radius;      // --radius N, for pattern
  std::string similarity;  // --similarity S, for pattern
  std::string wait;        // --wait SECONDS: the call again until it finds
  std::string every;       // --every MS, the pause of --wait
};

struct OptionRow {
  const char* name;        // "--screen"
  const char* valueName;   // "IMAGE"; null for a flag
  const char* help;        // one line for --help
  std::string Options::*text;  // receives the value (valueName != null)
  bool Options::*flag;         // set by a flag (valueName == null)
};

extern const OptionRow kOptions[];
extern const size_t kOptionCount;

// The option named `name` ("--screen"), or null where the build has none.
const OptionRow* FindOption(const std::string& name);

struct CommandLine {
  Options options;
  std::vector<std::string> words;  // method or command name, then its arguments
};

// Reads argv[1..]. Returns false with a one-line `error` for an unknown
// option or an option without its value.
bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error);

}  // namespace vesk::cli
