/*
 * Puts what workbench::AfterCall and the ini profile report into stderr lines, apart from the
 * answers.
 */
#include "call_report.h"

#include <cstdio>
#include <vector>

#include "workbench.h"

namespace vesk::cli {

bool SayAfterCall(Host& host, const CallOutput& out, const Options& options,
                  const std::string& markPath, const std::string& prefix) {
  std::vector<std::string> explanation;
  std::string error;
  const bool ok = workbench::AfterCall(host, out, options, markPath, explanation, error);
  // Printed before ok is looked at, so explanation lines survive a failed picture and come ahead
  // of its error.
  for (const std::string& e : explanation) std::fprintf(stderr, "%s%s\n", prefix.c_str(), e.c_str());
  if (!ok) std::fprintf(stderr, "vesk-color: %s%s\n", prefix.c_str(), error.c_str());
  return ok;
}

void SayLanguageFileProblem(IniProfile& ini, const std::string& path) {
  // An empty string means nothing to say, which lets a batch ask after each call.
  const std::string why = ini.TakeWriteError();
  if (!why.empty()) {
    std::fprintf(stderr, "vesk-color: language file '%s' was not updated: %s\n",
                 path.c_str(), why.c_str());
  }
}

}  // namespace vesk::cli
