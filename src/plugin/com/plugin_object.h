// CVeskPlugin, the Color automation object: IDispatch over the method table.
// It keeps no state beyond its reference count; every call works on its
// arguments and the screen alone.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace vesk::com {

class CVeskPlugin final : public IDispatch {
 public:
  // Holds a lock on the module from construction to destruction.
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
  ~CVeskPlugin();
  LONG refs_ = 1;
};

}  // namespace vesk::com
