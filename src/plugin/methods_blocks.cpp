#include "plugin/methods.h"

namespace vesk {

// Not built yet: the dispatcher answers "not implemented".
VESK_METHOD(CountBlockNum) { (void)host; (void)args; (void)result; return false; }
VESK_METHOD(GetBlockRange) { (void)host; (void)args; (void)result; return false; }

}  // namespace vesk
