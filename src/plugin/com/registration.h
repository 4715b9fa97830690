// Self-registration of the Color class under HKEY_CLASSES_ROOT.
#pragma once

namespace vesk::com {

// Writes the ProgID, the class key with its in-process server and the
// apartment threading model. Failures are not reported: the class is then
// simply not creatable.
//
// The keys go through HKEY_CLASSES_ROOT in the registry view of the calling
// process, which is the DLL's own bitness. On 64-bit Windows the class key
// is kept per view, so VeskPlugin.dll and VeskPlugin64.dll each write their
// own, naming their own file; the ProgID key is one key that both views
// share, and both builds write it with the same values (the type name and
// the class identifier, no path), so registering either build leaves what
// the other needs as it was.
void RegisterColorClass();

}  // namespace vesk::com
