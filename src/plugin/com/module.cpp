#include "plugin/com/module.h"

#include "plugin/language_path.h"
#include "plugin/win32_profile.h"

namespace vesk::com {
namespace {

HINSTANCE g_instance = nullptr;
LONG g_locks = 0;
std::string g_languageFilePath;

// The description methods read and write the language file through the
// platform's profile-file functions.
ProfileStore* ModuleProfile() {
  static Win32Profile profile;
  return &profile;
}

}  // namespace

void InitModule(HINSTANCE instance) {
  g_instance = instance;
  char path[kModulePathBufferSize] = {};
  const DWORD length = GetModuleFileNameA(instance, path, sizeof path);
  // A failed or cut query names no file beside the module: no language file.
  if (length == 0 || length >= sizeof path) {
    g_languageFilePath.clear();
    return;
  }
  path[sizeof path - 1] = '\0';
  g_languageFilePath = LanguageFilePathFor(path);
}

HINSTANCE ModuleInstance() { return g_instance; }

void LockModule() { InterlockedIncrement(&g_locks); }
void UnlockModule() { InterlockedDecrement(&g_locks); }
bool ModuleIsLocked() { return InterlockedCompareExchange(&g_locks, 0, 0) != 0; }

const std::string& LanguageFilePath() { return g_languageFilePath; }

Host MakeHost(Platform& screen) {
  return Host{screen, ModuleProfile(), g_languageFilePath};
}

}  // namespace vesk::com
