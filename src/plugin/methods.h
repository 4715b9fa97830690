// The method bodies of the table: each decodes its converted arguments, calls
// its subsystem's worker and fills the result. One file a subsystem:
// methods_text.cpp, methods_color.cpp, methods_pattern.cpp,
// methods_search.cpp, methods_blocks.cpp.
#pragma once

#include <vector>

#include "plugin/method_table.h"

namespace vesk {

#define VESK_METHOD(name) \
  void Method_##name(Host& host, std::vector<Argument>& args, CallResult& result)

VESK_METHOD(Get_Plugin_Description);
VESK_METHOD(Get_Plugin_Interpret_Template);
VESK_METHOD(ColorToRGB);
VESK_METHOD(GetRGB);
VESK_METHOD(ColorToHSL);
VESK_METHOD(CountColor);
VESK_METHOD(FindMultiColor);
VESK_METHOD(FindMultiColorEx);
VESK_METHOD(FindShape);
VESK_METHOD(GetPixelColor);
VESK_METHOD(FindColor);
VESK_METHOD(FindColorBlock);
VESK_METHOD(CountBlockNum);
VESK_METHOD(GetBlockRange);
VESK_METHOD(IsDisplayDead);

}  // namespace vesk
