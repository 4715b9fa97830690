// The method bodies of the table: each reads its call record from its
// converted arguments, runs its family's run and fills the result with the
// answer. One file a family: methods_text.cpp, methods_color.cpp,
// methods_snapshot.cpp, methods_search.cpp, methods_blocks.cpp. The table's
// rows (generated from plugin/method_table.toml) declare the bodies they
// name.
#pragma once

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

}  // namespace vesk
