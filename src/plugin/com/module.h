// Module-wide state of VeskPlugin.dll: the instance handle, the server lock
// count that DllCanUnloadNow tests, and the language file path that start-up
// derives from the module's own path.
#pragma once

#include <windows.h>

#include <string>

#include "plugin/host.h"

namespace vesk::com {

// Set once at process attach, before any object exists.
void InitModule(HINSTANCE instance);
HINSTANCE ModuleInstance();

// Every living object holds one lock, and so does each LockServer(TRUE).
void LockModule();
void UnlockModule();
bool ModuleIsLocked();

const std::string& LanguageFilePath();

// What a method call reaches: the live screen of the calling object, the
// profile-file functions and the language file path.
Host MakeHost(Platform& screen);

}  // namespace vesk::com
