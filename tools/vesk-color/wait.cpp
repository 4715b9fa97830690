/*
 * Repeats a search call until it finds something, fails or runs out of time. ReadWaitPlan turns
 * the option texts into a limit and a pause, CanWaitFor turns away methods that have no "not
 * found" answer, and WaitForCall runs the loop on the plan.
 */
#include "wait.h"

#include <cstdint>
#include <thread>

#include "plugin/method_table.h"

namespace vesk::cli {

// Works in integers, so no rounding enters: "1.25" gives 1, then 1000, 1200 and 1250 ms. A digit
// beyond the seven whole or three decimal ones is left unread and fails the length test below.
// "5." and ".5" pass, a lone "." does not.
bool ParseSeconds(const std::string& text, const char* option, bool zeroAllowed,
                  std::chrono::milliseconds& out, std::string& error) {
  uint64_t ms = 0;
  size_t i = 0, whole = 0, decimals = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && whole < 7; ++i, ++whole) {
    ms = ms * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  ms *= 1000;
  if (i < text.size() && text[i] == '.') {
    uint64_t scale = 100;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9' && decimals < 3;
         ++i, ++decimals, scale /= 10) {
      ms += static_cast<uint64_t>(text[i] - '0') * scale;
    }
  }
  if (i != text.size() || (whole == 0 && decimals == 0) || (ms == 0 && !zeroAllowed)) {
    error = std::string(option) + " takes seconds" + (zeroAllowed ? "" : " above 0") +
            " (at most 9999999, three decimals): '" + text + "'";
    return false;
  }
  out = std::chrono::milliseconds(ms);
  return true;
}

bool ReadWaitPlan(const Options& options, WaitPlan& plan, std::string& error) {
  plan.waiting = !options.wait.empty();
  if (!plan.waiting) {
    if (options.every.empty()) return true;
    error = "--every is the pause of --wait; give --wait SECONDS with it";
    return false;
  }
  if (!ParseSeconds(options.wait, "--wait", true, plan.limit, error)) return false;
  if (options.every.empty()) return true;
  // Whole milliseconds, 1 to an hour.
  uint32_t ms = 0;
  size_t i = 0;
  // Eight digits at most fit in 32 bits, so the range test below sees the true number.
  for (; i < options.every.size() && i < 8 && options.every[i] >= '0' && options.every[i] <= '9'; ++i) {
    ms = ms * 10 + static_cast<uint32_t>(options.every[i] - '0');
  }
  if (i == 0 || i != options.every.size() || ms == 0 || ms > 3600000) {
    error = "--every takes whole milliseconds from 1 to 3600000: '" + options.every + "'";
    return false;
  }
  plan.every = std::chrono::milliseconds(ms);
  return true;
}

bool CanWaitFor(const std::vector<std::string>& fields, std::string& error) {
  const MethodEntry* method = fields.empty() ? nullptr : FindMethod(ResolveMethodName(fields[0]));
  if (method == nullptr || method->notFound != nullptr) return true;  // the call says what is wrong
  // The searches, from the table; an alias (no place in the type library)
  // is its method again.
  std::string searches;
  for (const MethodEntry& e : kMethodTable) {
    if (e.notFound == nullptr || e.typeLibInterface == nullptr) continue;
    searches += std::string(searches.empty() ? "" : ", ") + e.name;
  }
  error = std::string("--wait repeats a search until it finds; ") + method->name +
          " is no search (" + searches + " are)";
  return false;
}

// Returns the output of the last call made; `found` tells a hit from a limit that ran out. A
// failed call ends the wait at once.
CallOutput WaitForCall(Host& host, const std::vector<std::string>& fields, ScreenGate* gate,
                       const WaitPlan& plan, const WarningPolicy& warnings,
                       const std::function<void()>& beforeAgain, bool& found) {
  WarningPolicy again = warnings;
  // Only the first round uses the caller's warning policy, so repeats do not say the same again.
  again.quiet = true;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + plan.limit;
  for (bool first = true;; first = false) {
    if (!first) beforeAgain();
    const Clock::time_point started = Clock::now();
    CallOutput out = RunCall(host, fields, gate, first ? warnings : again);
    found = out.ok && out.method != nullptr && out.method->notFound != nullptr &&
            out.line != out.method->notFound;
    if (!out.ok || found) return out;
    // The pause counts from the start of a call, not its end. With a limit of 1000 ms and a pause
    // of 300, quick calls start at about 0, 300, 600 and 900; 1200 lies past the end, so the last
    // answer is returned without sleeping.
    const Clock::time_point next = started + plan.every;
    if (next > end) return out;
    std::this_thread::sleep_until(next);
  }
}

}  // namespace vesk::cli
