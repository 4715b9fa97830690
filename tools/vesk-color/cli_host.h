// The command-line host: argv text in, one line of output per call.
#pragma once

#include <string>
#include <vector>

#include "plugin/host.h"
#include "plugin/method_table.h"
#include "warnings.h"

namespace vesk::cli {

struct CallOutput {
  bool ok = false;
  std::string line;  // the result line, or the error message when !ok
  // The method called and its converted arguments, when ok (for the
  // workbench: --mark and --explain look at the call again).
  const MethodEntry* method = nullptr;
  std::vector<Argument> args;
  // What a screen method kept of its call, when the host asked for evidence
  // (Host::ask).
  KeptOutcome kept;
};

// The command line's conversions: an integer as 32-bit decimal (nothing
// after the digits, within the 32-bit range), a float as strtof reads it.
bool ParseInt32Argument(const std::string& text, int32_t& value);
bool ParseFloatArgument(const std::string& text, float& value);

// "unknown method 'NAME' (did you mean ...?); NOTE; vesk-color --help lists
// the methods", without the note when it is empty.
std::string UnknownMethodMessage(const std::string& name, const std::string& note = "");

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

// Whether `what` (a method or command that reads the screen) can run: true
// without a gate (the screen is always there) or with a gate that is ready;
// else false with "WHAT needs a screen: WHY" in `error` ("WHAT: WHY" for a
// screen that went away or never answered).
bool ScreenReady(ScreenGate* gate, const std::string& what, std::string& error);

// Runs one call: fields[0] is the method name, the rest its arguments. A
// screen method is an error instead of a capture when `gate` is not ready.
// What its arguments read other than they most likely meant is said before
// it runs, and the method's note on a failure answer after it (warnings.h);
// with warnings.strict the first of these is the call's error instead (a
// warning's call does not run).
// When host.ask asks for evidence, the method's call and outcome are kept in
// the output.
CallOutput RunCall(Host& host, const std::vector<std::string>& fields,
                   ScreenGate* gate = nullptr, const WarningPolicy& warnings = WarningPolicy());

}  // namespace vesk::cli
