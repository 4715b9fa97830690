#include "plugin/methods.h"

namespace vesk {

// Not built yet: the dispatcher answers "not implemented".
VESK_METHOD(CountColor) { (void)host; (void)args; (void)result; return false; }
VESK_METHOD(FindMultiColor) { (void)host; (void)args; (void)result; return false; }
VESK_METHOD(FindMultiColorEx) { (void)host; (void)args; (void)result; return false; }
VESK_METHOD(FindShape) { (void)host; (void)args; (void)result; return false; }
VESK_METHOD(GetPixelColor) { (void)host; (void)args; (void)result; return false; }

}  // namespace vesk
