#include "batch.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "batch_input.h"
#include "call_report.h"
#include "commands.h"
#include "quoted.h"
#include "workbench.h"

namespace vesk::cli {
namespace {

// Blank lines and '#' lines are echoed, so that answers and calls stay line
// for line.
bool IsEchoed(const std::string& line) {
  if (!line.empty() && line[0] == '#') return true;
  return line.find_first_not_of(" \t") == std::string::npos;
}

// The most fields a batch line can hold for a call: a method name and the
// arguments of the method that takes the most.
size_t MaxCallFields() {
  size_t most = 0;
  for (int id = 1; id <= kMethodCount; ++id) {
    most = std::max(most, ParamCount(*FindMethod(id)));
  }
  return most + 1;
}

// The answer line of one batch line that is a call (or the reason it is
// none), with its warnings said on stderr.
CallOutput BatchCall(Host& host, ScreenGate* gate, const Options& options,
                     const BatchLine& line) {
  CallOutput out;
  if (line.tooLong) {
    out.line = "the line is " + std::to_string(line.length) + " bytes long; a line may hold " +
               std::to_string(kMaxBatchLineBytes) + " bytes at most";
    return out;
  }
  const size_t nul = line.text.find('\0');
  if (nul != std::string::npos) {
    out.line = "the line holds a NUL byte (byte " + std::to_string(nul + 1) +
               " of the line), which no argument can hold";
    return out;
  }
  const size_t maxFields = MaxCallFields();
  BatchFields split;
  if (!SplitBatchLine(line.text, maxFields, split, out.line)) return out;
  if (split.count > maxFields) {
    out.line = "the line has " + std::to_string(split.count) + " fields; a call has " +
               std::to_string(maxFields) + " at most (a method name and " +
               std::to_string(maxFields - 1) + " arguments)";
    return out;
  }
  const std::vector<std::string>& fields = split.fields;
  if (!fields.empty() && FindCommand(fields[0]) != nullptr) {
    out.line = Quoted(fields[0]) + " is a command of its own; a batch line calls a method";
    return out;
  }
  if (split.tabs && !fields.empty() && fields[0].find(' ') != std::string::npos &&
      ResolveMethodName(fields[0]) == 0) {
    out.line = UnknownMethodMessage(
        fields[0], "the line holds a TAB, so its fields are split at TABs only");
    return out;
  }
  const WarningPolicy warnings{options.strict, "line " + std::to_string(line.number) + ": "};
  return RunCall(host, fields, gate, warnings);
}

}  // namespace

int RunBatch(Host& host, ScreenGate* gate, const Options& options, IniProfile& ini,
             std::FILE* in, std::FILE* out) {
  if (!options.markPath.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.markPath, ec);
    if (!std::filesystem::is_directory(options.markPath, ec)) {
      std::fprintf(stderr, "vesk-color: --mark with --batch names a folder; '%s' cannot be one\n",
                   options.markPath.c_str());
      return 2;
    }
  }
  host.ask = workbench::AskOf(options);
  bool anyError = false;
  BatchInput input(in);
  BatchLine line;
  while (input.Next(line)) {
    const std::string where = "line " + std::to_string(line.number) + ": ";
    if (!line.tooLong && line.text.find('\0') == std::string::npos && IsEchoed(line.text)) {
      std::fprintf(out, "%s\n", line.text.c_str());
      std::fflush(out);
      continue;
    }
    // Memory that a line cannot have is that line's error; the run goes on.
    bool answered = false;
    try {
      const CallOutput call = BatchCall(host, gate, options, line);
      if (!call.ok) anyError = true;
      std::fprintf(out, "%s%s\n", call.ok ? "" : "error: ", call.line.c_str());
      std::fflush(out);
      answered = true;
      SayLanguageFileProblem(ini, host.languageFilePath);
      if (call.ok && (options.explain || !options.markPath.empty())) {
        // The answer line stands; a picture that cannot be written is
        // reported on stderr and makes the exit status 1.
        const std::string markPath =
            options.markPath.empty()
                ? std::string()
                : workbench::BatchMarkPath(options.markPath, line.number, call.method->name);
        if (!SayAfterCall(host, call, options, markPath, where)) anyError = true;
      }
    } catch (const std::bad_alloc&) {
      anyError = true;
      if (answered) {
        std::fprintf(stderr, "vesk-color: %snot enough memory for --explain or --mark\n",
                     where.c_str());
      } else {
        std::fprintf(out, "error: not enough memory for this line\n");
      }
    }
    std::fflush(out);
  }
  return anyError ? 1 : 0;
}

}  // namespace vesk::cli
