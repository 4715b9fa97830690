// The method bodies of the table: each decodes its converted arguments, calls
// its subsystem's worker and fills the result. One file a subsystem:
// methods_text.cpp, methods_color.cpp, methods_pattern.cpp,
// methods_search.cpp, methods_blocks.cpp. The table's rows (generated from
// plugin/method_table.toml) declare the bodies they name.
#pragma once

#include <vector>

#include "plugin/method_table.h"

namespace vesk {

#define VESK_METHOD(name) \
  void Method_##name(Host& host, std::vector<Argument>& args, CallResult& result)

}  // namespace vesk
