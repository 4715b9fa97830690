/*
 * Runs the pick and pattern commands and adds a picture or an explanation to a finished call.
 * RunPick and RunPattern parse their words, hand the numbers to Pick or BuildPattern, and print
 * the resulting lines or, through Fail, one error. AfterCall puts a call's output into a CallView,
 * which Explain and MarkCall both read.
 */
#include "workbench.h"

#include <cstdio>
#include <filesystem>

#include "explain.h"
#include "mark.h"
#include "pattern_builder.h"
#include "pick.h"

namespace vesk::workbench {
namespace {

// Returns the exit status 2, so a command can report and leave in one statement.
int Fail(const std::string& error) {
  std::fprintf(stderr, "vesk-color: %s\n", error.c_str());
  return 2;
}

}  // namespace

std::string ShellQuote(const std::string& text) {
  // An empty text must be quoted too, or the shell would see no word at all.
  if (!text.empty() && text.find_first_not_of(
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./:=+,") == std::string::npos) {
    return text;
  }
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so an apostrophe closes them, stands escaped and
  // opens them again.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

Ask AskOf(const cli::Options& options) {
  Ask ask;
  ask.explain = options.explain;
  ask.mark = !options.markPath.empty();
  return ask;
}

std::string ScreenArgument(const std::string& path) {
  return path.empty() ? "" : "--screen " + ShellQuote(path);
}

int RunPick(cli::Session& session, const std::vector<std::string>& args) {
  int32_t x = 0, y = 0;
  if (args.size() != 2) return Fail("pick: expected X Y");
  if (!cli::ParseInt32Argument(args[0], x) || !cli::ParseInt32Argument(args[1], y)) {
    return Fail("pick: X and Y must be 32-bit integers");
  }
  std::string line, error;
  if (!Pick(session.host->platform, x, y, line, error)) return Fail("pick: " + error);
  std::printf("%s\n", line.c_str());
  return 0;
}

int RunPattern(cli::Session& session, const std::vector<std::string>& args) {
  PatternRequest request;
  const cli::Options& o = session.options;
  if (!o.radius.empty() && !cli::ParseInt32Argument(o.radius, request.radius)) {
    return Fail("pattern: --radius '" + o.radius + "' is not a 32-bit integer");
  }
  // The search may widen only when no radius was asked for.
  request.widen = o.radius.empty();
  if (!o.similarity.empty() && !cli::ParseFloatArgument(o.similarity, request.similarity)) {
    return Fail("pattern: --similarity '" + o.similarity + "' is not a number");
  }
  std::vector<int32_t> numbers(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    // Words are parsed before they are counted, so a bad number is reported ahead of a wrong
    // count.
    if (!cli::ParseInt32Argument(args[i], numbers[i])) {
      return Fail("pattern: '" + args[i] + "' is not a 32-bit integer");
    }
  }
  if (numbers.size() != 2 && numbers.size() != 6) {
    return Fail("pattern: expected X Y [LEFT TOP RIGHT BOTTOM]");
  }
  request.x = numbers[0];
  request.y = numbers[1];
  if (numbers.size() == 6) {
    request.haveRect = true;
    request.left = numbers[2];
    request.top = numbers[3];
    request.right = numbers[4];
    request.bottom = numbers[5];
  }
  const BuiltPattern built = BuildPattern(session.host->platform, request);
  if (!built.ok) return Fail("pattern: " + built.error);
  for (const std::string& line : PatternLines(request, built, ScreenArgument(o.screenPath))) {
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

bool AfterCall(Host& host, const cli::CallOutput& call, const cli::Options& options,
               const std::string& markPath, std::vector<std::string>& explanation,
               std::string& error) {
  CallView view;
  view.method = call.method;
  // Points into `call`, so the view must not outlive it.
  view.kept = &call.kept;
  view.answer = call.line;
  // Comes before the picture, so the explanation is filled even when MarkCall fails.
  if (options.explain) explanation = Explain(host.platform, view);
  if (!markPath.empty()) return MarkCall(host.platform, view, markPath, options.screenPath, error);
  return true;
}

std::string BatchMarkPath(const std::string& folder, size_t lineNumber, const std::string& method) {
  char name[64];
  std::snprintf(name, sizeof name, "%04zu-", lineNumber);
  return (std::filesystem::path(folder) / (name + method + ".png")).string();
}

}  // namespace vesk::workbench
