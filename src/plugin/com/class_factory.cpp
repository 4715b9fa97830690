/*
 * Creates plugin objects for COM clients from one static factory. Its reference counts are
 * constants, so QueryInterface hands out the pointer without AddRef, and LockServer passes its
 * calls to the module's lock count.
 */
#include "plugin/com/class_factory.h"

#include <new>

#include "plugin/com/module.h"
#include "plugin/com/plugin_object.h"

namespace vesk::com {

CColorFactory& ColorFactory() {
  static CColorFactory factory;
  return factory;
}

STDMETHODIMP CColorFactory::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
    *ppv = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP CColorFactory::CreateInstance(IUnknown* outer, REFIID riid,
                                           void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  CVeskPlugin* object = nullptr;
  try {
    object = new CVeskPlugin();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // The new object starts with one reference. Success makes it two and the Release below leaves
  // the caller's one; failure leaves none, so Release deletes it.
  const HRESULT hr = object->QueryInterface(riid, ppv);
  object->Release();  // the caller's reference, if any, keeps it alive
  return hr;
}

STDMETHODIMP CColorFactory::LockServer(BOOL lock) {
  if (lock) {
    LockModule();
  } else {
    UnlockModule();
  }
  return S_OK;
}

}  // namespace vesk::com
