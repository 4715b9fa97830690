#include "plugin/com/registration.h"

#include <windows.h>
#include <objbase.h>

#include <cstring>

#include "plugin/com/module.h"
#include "plugin/language_path.h"
#include "VeskPlugin.h"

namespace vesk::com {
namespace {

constexpr char kProgId[] = "VeskPlugin.Color";
constexpr char kProgIdClsidKey[] = "VeskPlugin.Color\\CLSID";
constexpr char kTypeName[] = "VeskPlugin.Color";

// Sets the default value (name null) or a named value of HKCR\key to a
// string, creating the key when missing.
void SetStringValue(const char* key, const char* name, const char* value) {
  HKEY handle = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS) {
    return;
  }
  RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 static_cast<DWORD>(std::strlen(value) + 1));
  RegCloseKey(handle);
}

// "CLSID\" + clsid + suffix into `out`; false when it does not fit.
bool ClassKey(const char* clsid, const char* suffix, char* out, size_t size) {
  const size_t need = 6 + std::strlen(clsid) + std::strlen(suffix) + 1;
  if (need > size) return false;
  std::strcpy(out, "CLSID\\");
  std::strcat(out, clsid);
  std::strcat(out, suffix);
  return true;
}

}  // namespace

void RegisterColorClass() {
  // The class identifier as registry text: {XXXXXXXX-XXXX-...}, 38 characters.
  char clsid[256] = {};
  LPOLESTR wide = nullptr;
  if (FAILED(StringFromCLSID(CLSID_Color, &wide)) || wide == nullptr) return;
  const int converted = WideCharToMultiByte(CP_ACP, 0, wide, -1, clsid,
                                            sizeof clsid, nullptr, nullptr);
  CoTaskMemFree(wide);
  if (converted <= 0) return;
  clsid[sizeof clsid - 1] = '\0';

  char modulePath[kModulePathBufferSize] = {};
  const DWORD length = GetModuleFileNameA(ModuleInstance(), modulePath, sizeof modulePath);
  const bool havePath = length != 0 && length < sizeof modulePath;

  // The standard entries of an in-process automation class.
  char key[512];
  SetStringValue(kProgId, nullptr, kTypeName);
  SetStringValue(kProgIdClsidKey, nullptr, clsid);
  if (ClassKey(clsid, "", key, sizeof key)) SetStringValue(key, nullptr, kTypeName);
  if (ClassKey(clsid, "\\ProgID", key, sizeof key)) SetStringValue(key, nullptr, kProgId);
  if (havePath && ClassKey(clsid, "\\InprocServer32", key, sizeof key)) {
    SetStringValue(key, nullptr, modulePath);
  }

  // The threading model goes on the existing server key only.
  if (!ClassKey(clsid, "\\InProcServer32", key, sizeof key)) return;
  HKEY server = nullptr;
  if (RegOpenKeyA(HKEY_CLASSES_ROOT, key, &server) != ERROR_SUCCESS) return;
  static const char kApartment[] = "Apartment";
  RegSetValueExA(server, "ThreadingModel", 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(kApartment), sizeof kApartment);
  RegCloseKey(server);
}

}  // namespace vesk::com
