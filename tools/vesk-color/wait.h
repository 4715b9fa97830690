// --wait SECONDS [--every MS]: one call made again and again until its
// answer is not its method's not-found answer (MethodEntry::notFound) or
// the time is up, so that a script need not write the loop.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "cli_host.h"
#include "options.h"

namespace vesk::cli {

// Seconds as the options take them: digits, then at most three decimals
// after a point, up to 9999999 s; zero only when `zeroAllowed`. False with
// an error that names `option` otherwise.
bool ParseSeconds(const std::string& text, const char* option, bool zeroAllowed,
                  std::chrono::milliseconds& out, std::string& error);

struct WaitPlan {
  bool waiting = false;                  // --wait was given
  std::chrono::milliseconds limit{0};    // how long the calls may go on
  std::chrono::milliseconds every{200};  // from the start of one call to the next
};

// The plan of the options (--every needs --wait); false with the error.
bool ReadWaitPlan(const Options& options, WaitPlan& plan, std::string& error);

// Whether `fields` (a method name and its arguments) name a method that
// --wait can repeat; false with the error otherwise.
bool CanWaitFor(const std::vector<std::string>& fields, std::string& error);

// Calls `fields` until the answer is not the not-found one or the next call
// would start after the limit, with `beforeAgain` run before each call but
// the first (the screen file read again when it changed). The first call
// says its warnings and notes as `warnings` asks, the others none again.
// Gives the last call's output; `found` tells whether it found.
CallOutput WaitForCall(Host& host, const std::vector<std::string>& fields, ScreenGate* gate,
                       const WaitPlan& plan, const WarningPolicy& warnings,
                       const std::function<void()>& beforeAgain, bool& found);

}  // namespace vesk::cli
