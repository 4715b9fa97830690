#include "plugin/methods.h"

namespace vesk {

// Not built yet: the dispatcher answers "not implemented".
VESK_METHOD(FindColor) { (void)host; (void)args; (void)result; return false; }
VESK_METHOD(FindColorBlock) { (void)host; (void)args; (void)result; return false; }
VESK_METHOD(IsDisplayDead) { (void)host; (void)args; (void)result; return false; }

}  // namespace vesk
