#include "plugin/methods.h"

namespace vesk {

// Not built yet: the dispatcher answers "not implemented".
VESK_METHOD(Get_Plugin_Description) { (void)host; (void)args; (void)result; return false; }
VESK_METHOD(Get_Plugin_Interpret_Template) { (void)host; (void)args; (void)result; return false; }

}  // namespace vesk
