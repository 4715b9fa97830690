// Self-registration of the Color class under HKEY_CLASSES_ROOT.
#pragma once

namespace vesk::com {

// Writes the ProgID, the class key with its in-process server and the
// apartment threading model. Failures are not reported: the class is then
// simply not creatable.
void RegisterColorClass();

}  // namespace vesk::com
