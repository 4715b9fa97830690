/*
 * Prints the help, usage and version texts of the command line. The lists come from the option,
 * command and method tables, so a new row there appears here without a change. ShowHelp chooses by
 * the number of words: none prints the whole list, one prints a method or a command, more is an
 * error. Text that was asked for goes to stdout with status 0; the short usage and the complaints
 * go to stderr with status 2.
 */
#include "help.h"

#include <cstdio>

#include "commands.h"
#include "options.h"
#include "plugin/method_table.h"
#include "spelling.h"

#ifndef VESK_VERSION
// Used when the build passes no version; a definition from the build must be a string literal, as
// it is printed with %s.
#define VESK_VERSION "unknown"
#endif

namespace vesk::cli {
namespace {

// A type code other than these three is worded as out-values, so a new kind of result needs its
// own case here.
const char* ResultName(TypeCode type) {
  switch (type) {
    case kTypeString: return "text";
    case kTypeInt: return "int";
    case kTypeBool: return "true or false";
    default: return "the out-values";
  }
}

// Which screen a screen method reads: the live one (of --display where the
// build has that option) or a --screen file.
std::string ScreenSources() {
  // The --display row may be absent, and the text then leaves it out. The --screen row must stay
  // in the table, since its pointer is used without a test.
  const OptionRow* display = FindOption("--display");
  return std::string("the live one") +
         (display ? std::string(" (--display ") + display->valueName + ", else DISPLAY)" : "") +
         ", or --screen " + FindOption("--screen")->valueName;
}

void PrintSignature(const MethodEntry& e) {
  std::printf("%s", e.name);
  for (size_t i = 0; i < ParamCount(e); ++i) {
    // Out-parameters are left out because the shell caller does not type them; the methods that
    // have them print their names separately.
    if (IsOutParam(e, i)) continue;
    std::printf(" %s:%s", ParamName(e, i).c_str(), TypeName(e.paramTypes[i]));
  }
  std::printf("\n");
}

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
      "usage: vesk-color [OPTION ...] METHOD [ARG ...]    call one method, print its answer\n"
      "       vesk-color [OPTION ...] --batch             calls from stdin, one a line\n"
      "       vesk-color help [METHOD]                    this list, or one method and an example\n"
      "Options may stand before or after the method name; \"--\" ends them.\n"
      "Colors are BBGGRR text (blue, green, red); rectangles are left top right bottom,\n"
      "inclusive. The guide for script authors is docs/guide.md.\n");
}

// "  LEFT  TEXT", with TEXT on a line of its own when LEFT is too wide.
void PrintRow(const std::string& left, const char* text) {
  // Both forms start TEXT in the same column: two spaces, a field of 20, one space. A LEFT of 20
  // characters still shares the line; one of 21 gets its own.
  if (left.size() > 20) {
    std::printf("  %s\n  %-20s %s\n", left.c_str(), "", text);
  } else {
    std::printf("  %-20s %s\n", left.c_str(), text);
  }
}

void PrintOptions() {
  std::printf("\noptions:\n");
  for (size_t i = 0; i < kOptionCount; ++i) {
    const OptionRow& o = kOptions[i];
    std::string left = o.name;
    if (o.valueName != nullptr) left += std::string(" ") + o.valueName;
    PrintRow(left, o.help);
  }
}

void PrintCommands() {
  std::printf("\ncommands (in place of a method):\n");
  for (size_t i = 0; i < kCommandCount; ++i) {
    const CommandRow& c = kCommands[i];
    PrintRow(std::string(c.name) + " " + c.usage, c.summary);
  }
}

void PrintMethodLine(const MethodEntry& e) {
  std::printf("  ");
  PrintSignature(e);
  if (HasFlag(e, kOutParams)) {
    std::printf("      prints \"%s\": %s\n", OutParamNames(e).c_str(), e.summary);
  } else {
    std::printf("      %s\n", e.summary);
  }
}

int ShowMethod(const MethodEntry& e) {
  PrintSignature(e);
  std::printf("  answers (%s): %s\n", ResultName(e.resultType), e.summary);
  if (HasFlag(e, kOutParams)) {
    std::printf("  on the command line it takes the color text alone and prints %s\n",
                OutParamNames(e).c_str());
  }
  if (HasFlag(e, kGbkResult)) {
    std::printf("  the text is GBK in the plug-in; printed here as UTF-8\n");
  }
  if (HasFlag(e, kReadsScreen)) std::printf("  reads the screen: %s\n", ScreenSources().c_str());
  std::printf("  parameters:\n");
  for (size_t i = 0; i < ParamCount(e); ++i) {
    if (IsOutParam(e, i)) continue;
    std::printf("    %-13s %-6s %s\n", ParamName(e, i).c_str(), TypeName(e.paramTypes[i]),
                e.paramNotes[i]);
  }
  // The --screen part is added only for methods that read the screen, so that the printed command
  // can be typed as it stands.
  std::printf("  example (the guide's screen.png, docs/examples/screen.scene):\n"
              "    $ vesk-color %s%s %s\n    %s\n",
              HasFlag(e, kReadsScreen) ? "--screen screen.png " : "", e.name, e.exampleArgs,
              e.exampleAnswer);
  std::printf("  more: docs/guide.md#%s\n", e.guideSection);
  return 0;
}

}  // namespace

int ShowHelp(const std::vector<std::string>& words) {
  if (words.empty()) {
    PrintUsage(stdout);
    PrintOptions();
    PrintCommands();
    std::printf("\nmethods (any letter case; int is 32-bit decimal, float a number such as 0.9):\n");
    // Ids start at 1, because ResolveMethodName answers 0 for a name it does not know.
    for (int id = 1; id <= kMethodCount; ++id) PrintMethodLine(*FindMethod(id));
    return 0;
  }
  if (words.size() > 1) {
    std::fprintf(stderr, "vesk-color: help takes one method name, not %zu words\n",
                 words.size());
    return 2;
  }
  // Methods are looked up before commands, so a word that named both would show the method.
  const int id = ResolveMethodName(words[0]);
  if (id != 0) return ShowMethod(*FindMethod(id));
  if (const CommandRow* c = FindCommand(words[0])) {
    std::printf("vesk-color %s %s\n  %s\n", c->name, c->usage, c->summary);
    return 0;
  }
  std::fprintf(stderr, "vesk-color: unknown method '%s'%s; vesk-color --help lists the methods\n",
               words[0].c_str(), MethodHint(words[0]).c_str());
  return 2;
}

int ShowUsage() {
  PrintUsage(stderr);
  std::fprintf(stderr, "vesk-color --help lists the options, the commands and the methods.\n");
  return 2;
}

int ShowVersion() {
  std::printf("vesk-color %s\n", VESK_VERSION);
  return 0;
}

}  // namespace vesk::cli
