// Entry points of VeskPlugin.dll: process attach, the class object of Color,
// the unload query and self-registration.
#include <windows.h>
#include <objbase.h>

#include "plugin/com/class_factory.h"
#include "plugin/com/module.h"
#include "plugin/com/registration.h"
#include "VeskPlugin.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    try {
      vesk::com::InitModule(instance);
    } catch (...) {
      // Out of memory for the path: the module runs without a language file.
    }
  }
  return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (!IsEqualCLSID(rclsid, CLSID_Color)) return CLASS_E_CLASSNOTAVAILABLE;
  return vesk::com::ColorFactory().QueryInterface(riid, ppv);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() {
  return vesk::com::ModuleIsLocked() ? S_FALSE : S_OK;
}

extern "C" HRESULT WINAPI DllRegisterServer() {
  try {
    vesk::com::RegisterColorClass();
  } catch (...) {
  }
  return S_OK;
}
