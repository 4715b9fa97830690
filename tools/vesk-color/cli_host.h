// The command-line host: argv text in, one line of output per call.
#pragma once

#include <string>
#include <vector>

#include "plugin/host.h"
#include "plugin/method_table.h"

namespace vesk::cli {

struct CallOutput {
  bool ok = false;
  std::string line;  // the result line, or the error message when !ok
  // The method called and its converted arguments, when ok (for the
  // workbench: --mark and --explain look at the call again).
  const MethodEntry* method = nullptr;
  std::vector<Argument> args;
};

// The command line's conversions: an integer as 32-bit decimal (nothing
// after the digits, within the 32-bit range), a float as strtof reads it.
bool ParseInt32Argument(const std::string& text, int32_t& value);
bool ParseFloatArgument(const std::string& text, float& value);

// Runs one call: fields[0] is the method name, the rest its arguments.
// `haveScreen` false makes the screen methods an error instead of a capture.
CallOutput RunCall(Host& host, bool haveScreen,
                   const std::vector<std::string>& fields);

}  // namespace vesk::cli
