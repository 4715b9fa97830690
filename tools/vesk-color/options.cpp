/*
 * Sorts the words of a command line into option fields and plain words, driven by one table. For a
 * word that starts with "--", ParseCommandLine asks FindOption for the row, and the row's member
 * pointer says which field of Options to fill. Values stay text here; whether a radius or a wait
 * is a usable number is not checked. Parsing stops at the first error, and `out` then keeps what
 * was read before it.
 */
#include "options.h"

#include <algorithm>
#include <cstring>

#include "spelling.h"

namespace vesk::cli {

// Each row sets exactly one of the two member pointers, matching its value name: ParseCommandLine
// looks only at valueName and then uses `text` or `flag` without a null check. A row left out by
// the platform conditions makes that option unknown in that build.
const OptionRow kOptions[] = {
#ifdef _WIN32
    {"--screen", "IMAGE", "an image file (BMP or PNG) as the screen: its size, its pixels",
     &Options::screenPath, nullptr},
#else
    {"--screen", "IMAGE", "an image file (BMP, PNG or JPEG) as the screen: its size, its pixels",
     &Options::screenPath, nullptr},
#endif
#ifndef _WIN32
    {"--display", "NAME",
     "without --screen, the X11 display to read (\":1\", \"host:0\"; default $DISPLAY)",
     &Options::displayName, nullptr},
    {"--display-timeout", "S",
     "seconds the X11 display may take to answer the connection and each request (default 5)",
     &Options::displayTimeout, nullptr},
#endif
    {"--lang-file", "INI",
     "the language file of the two description methods (without it they read and write none)",
     &Options::langPath, nullptr},
    {"--batch", nullptr, "one call a line from stdin (split at TABs, else as a shell splits it), one answer a line",
     nullptr, &Options::batch},
    {"--strict", nullptr,
     "an argument that a method reads other than written is an error, not a warning",
     nullptr, &Options::strict},
    {"--help", nullptr, "this list, or with a method name that method and an example (also -h)",
     nullptr, &Options::help},
    {"--version", nullptr, "the version (also -V)", nullptr, &Options::version},
    {"--mark", "OUT.png",
     "draw the call on a copy of the screen, PNG or BMP by its extension (with --batch: a folder, one picture a line)",
     &Options::markPath, nullptr},
    {"--explain", nullptr, "after the answer, say on stderr what came closest", nullptr,
     &Options::explain},
    {"--radius", "N", "pattern: how far from the point its offset points may lie (default 8, then 16, 32, 64 while none is unique)",
     &Options::radius, nullptr},
    {"--similarity", "S", "pattern: the similarity the pattern is built for (default 0.9)",
     &Options::similarity, nullptr},
    {"--wait", "SECONDS",
     "call a search again until it finds or the time is up (then exit 1 with its last answer)",
     &Options::wait, nullptr},
    {"--every", "MS", "with --wait, a call every MS milliseconds (default 200)", &Options::every,
     nullptr},
};
// Counted here because the header declares the array without its size; a new row needs no other
// change.
const size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

// The match is exact, so abbreviations and other letter cases are not found.
const OptionRow* FindOption(const std::string& name) {
  for (size_t i = 0; i < kOptionCount; ++i) {
    if (name == kOptions[i].name) return &kOptions[i];
  }
  return nullptr;
}

bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error) {
  bool optionsEnded = false;
  // Holds pointers into kOptions, so comparing pointers is enough to spot a repeat, whether
  // written "--radius 8" or "--radius=8".
  std::vector<const OptionRow*> given;  // the options with a value, so far
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // Only a leading "--" makes an option, so a negative number such as "-5" passes through as an
    // argument.
    if (optionsEnded || word.size() < 2 || word.compare(0, 2, "--") != 0) {
      // "-h" and "-V" are help and the version only where a method name
      // would stand.
      if (!optionsEnded && (word == "-h" || word == "-V") && out.words.empty()) {
        (word == "-h" ? out.options.help : out.options.version) = true;
        continue;
      }
      out.words.push_back(word);
      continue;
    }
    // The first lone "--" is dropped; a second one is kept as a word, since optionsEnded is tested
    // earlier.
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // Without '=' eq is npos and substr takes the whole word; "--radius=16" splits at 8 into
    // "--radius" and "16".
    const size_t eq = word.find('=');
    const std::string name = word.substr(0, eq);
    const OptionRow* option = FindOption(name);
    if (option == nullptr) {
      std::vector<std::string> names;
      for (size_t k = 0; k < kOptionCount; ++k) names.push_back(kOptions[k].name);
      const std::string nearest = NearestName(name, names);
      error = "unknown option '" + name + "'" +
              (nearest.empty() ? std::string() : " (did you mean " + nearest + "?)") +
              "; vesk-color --help lists the options";
      return false;
    }
    if (option->valueName == nullptr) {
      // Even "--batch=" with nothing after it is refused.
      if (eq != std::string::npos) {
        error = "option " + name + " takes no value";
        return false;
      }
      out.options.*(option->flag) = true;
      continue;
    }
    // A value given twice would leave one of them unused, unsaid which.
    if (std::find(given.begin(), given.end(), option) != given.end()) {
      error = "option " + name + " is given twice; give it once";
      return false;
    }
    given.push_back(option);
    if (eq != std::string::npos) {
      // Only the first '=' separates, so "--lang-file=a=b" gives the path "a=b".
      out.options.*(option->text) = word.substr(eq + 1);
    } else if (i + 1 < argc) {
      // The next word is taken whatever it looks like, even one starting with "--", and the
      // increment keeps it from being read again.
      out.options.*(option->text) = argv[++i];
    } else {
      error = "option " + name + " needs a value: " + name + " " + option->valueName;
      return false;
    }
    // Catches "--radius=" as well as an empty next word. An empty field can therefore stand for an
    // option not given, as the test after the loop relies on.
    if ((out.options.*(option->text)).empty()) {
      error = "option " + name + " needs a value: " + name + " " + option->valueName;
      return false;
    }
  }
  // Tested after the loop because the two options may come in either order.
  if (!out.options.screenPath.empty() && !out.options.displayName.empty()) {
    error = "--screen and --display both name the screen; give one of them";
    return false;
  }
  return true;
}

}  // namespace vesk::cli
