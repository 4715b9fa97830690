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

// A screen that can be missing or go away while the host runs (the live
// display): asked before each call that reads the screen, and after it.
class ScreenGate {
 public:
  virtual ~ScreenGate() = default;
  // False, with the reason, when there is no screen to read.
  virtual bool Ready(std::string& problem) = 0;
  // True, with the reason, when the screen went away; a call that read it
  // then answers an error, not what a failed capture gave.
  virtual bool Lost(std::string& problem) = 0;
};

// Runs one call: fields[0] is the method name, the rest its arguments.
// `haveScreen` false makes the screen methods an error instead of a capture;
// so does a `gate` that is not ready.
CallOutput RunCall(Host& host, bool haveScreen,
                   const std::vector<std::string>& fields,
                   ScreenGate* gate = nullptr);

}  // namespace vesk::cli
