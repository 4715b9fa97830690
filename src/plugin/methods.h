// The method bodies of the table: each reads its call record from its
// converted arguments, runs its family's run and fills the result with the
// answer. One file a family: methods_text.cpp, methods_color.cpp,
// methods_snapshot.cpp, methods_search.cpp, methods_blocks.cpp. The table's
// rows (generated from plugin/method_table.toml) declare the bodies they
// name.
#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include "plugin/method_table.h"

namespace vesk {

#define VESK_METHOD(name) \
  void Method_##name(Host& host, std::vector<Argument>& args, CallResult& result)

// Keeps a screen method's call and outcome for a host that looks at the call
// again (Host::kept); nothing for one that does not.
template <typename Call, typename Outcome>
void KeepCall(Host& host, const Call& call, Outcome&& outcome) {
  if (host.kept != nullptr) host.kept->Keep(call, std::forward<Outcome>(outcome));
}

// The body of a screen method: its family's run (RunXxx) on the call
// record, with the host's Ask where the run has evidence to give; the
// outcome's answer into `answer` (a field of the result); the call and the
// outcome kept.
template <typename Call, typename Run, typename Answer>
void RunMethod(Host& host, Run run, const Call& call, Answer& answer) {
  auto outcome = [&] {
    if constexpr (std::is_invocable_v<Run, Platform&, const Call&, const Ask&>) {
      return run(host.platform, call, host.ask);
    } else {
      return run(host.platform, call);
    }
  }();
  if (host.kept == nullptr) {
    answer = std::move(outcome.answer);
    return;
  }
  answer = outcome.answer;
  host.kept->Keep(call, std::move(outcome));
}

}  // namespace vesk
