// CVeskPlugin, the Color automation object: IDispatch over the method table.
// Every call works on its arguments and the screen alone; what the object
// keeps beyond its reference count is its screen's GDI objects (a kept
// "DISPLAY" context and the canvases the screen is copied onto), made at its
// first call that reads the screen and released with the object, and the
// pictures its image searches decoded (image/picture_cache.h).
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "capture/win32_platform.h"
#include "image/picture_cache.h"
#include "plugin/com/module.h"

namespace vesk::com {

class CVeskPlugin final : public IDispatch {
 public:
  // Holds a lock on the module from construction to destruction. Throws
  // std::bad_alloc when there is no memory for it.
  CVeskPlugin();
  CVeskPlugin(const CVeskPlugin&) = delete;
  CVeskPlugin& operator=(const CVeskPlugin&) = delete;

  // IUnknown: answers IUnknown, IDispatch and IVeskPlugin with this one
  // implementation; IVeskPluginStandard is described in the type library
  // but not answered here.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IDispatch: names resolve to positions in the method table (1 to 17).
  STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
  STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                             LCID lcid, DISPID* rgDispId) override;
  STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                      DISPPARAMS* pDispParams, VARIANT* pVarResult,
                      EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

 private:
  ~CVeskPlugin() = default;

  // The module's lock, taken before the screen and let go after it, so that
  // the module is not unloaded while the screen's objects are released.
  struct ModuleLock {
    ModuleLock() { LockModule(); }
    ~ModuleLock() { UnlockModule(); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;
  };
  ModuleLock lock_;
  Win32Platform screen_;
  PictureCache pictures_;
  LONG refs_ = 1;
};

}  // namespace vesk::com
