// The class object of Color: one static instance for the module's lifetime.
#pragma once

#include <windows.h>
#include <unknwn.h>

namespace vesk::com {

class CColorFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  // The factory lives as long as the module; references do not own it.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  // No aggregation; E_OUTOFMEMORY when the object cannot be allocated.
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
  // Counted in the same lock as the objects, so DllCanUnloadNow sees it.
  STDMETHODIMP LockServer(BOOL lock) override;
};

CColorFactory& ColorFactory();

}  // namespace vesk::com
