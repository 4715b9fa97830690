#include "plugin/com/plugin_object.h"

#include <new>
#include <string>

#include "plugin/code_page.h"
#include "plugin/com/dispatch_arguments.h"
#include "plugin/com/module.h"
#include "plugin/method_table.h"
#include "VeskPlugin.h"

namespace vesk::com {
namespace {

// Method names are ASCII; a name with any other character matches none. The
// table's longest name is well under this bound.
constexpr size_t kLongestName = 64;

DISPID ResolveWideName(const OLECHAR* name) {
  if (name == nullptr) return DISPID_UNKNOWN;
  std::string ascii;
  for (const OLECHAR* p = name; *p != 0; ++p) {
    if (*p >= 0x80 || ascii.size() >= kLongestName) return DISPID_UNKNOWN;
    ascii.push_back(static_cast<char>(*p));
  }
  const int id = ResolveMethodName(ascii);
  return id == 0 ? DISPID_UNKNOWN : static_cast<DISPID>(id);
}

// A text result in the ANSI code page; the description texts, GBK, through
// GBK's code page, so that they read right under any ANSI code page.
HRESULT StoreResult(const MethodEntry& method, const CallResult& call, VARIANT* out) {
  switch (call.type) {
    case kTypeString: {
      BSTR text = WidenText(call.text, HasFlag(method, kGbkResult) ? kGbkCodePage : CP_ACP);
      if (text == nullptr) return E_OUTOFMEMORY;
      V_VT(out) = VT_BSTR;
      V_BSTR(out) = text;
      return S_OK;
    }
    case kTypeInt:
      V_VT(out) = VT_I4;
      V_I4(out) = call.i;
      return S_OK;
    case kTypeBool:
      V_VT(out) = VT_BOOL;
      V_BOOL(out) = call.b ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    default:
      return S_OK;  // no result: VT_EMPTY
  }
}

}  // namespace

CVeskPlugin::CVeskPlugin() = default;

STDMETHODIMP CVeskPlugin::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
      IsEqualIID(riid, DIID_IVeskPlugin)) {
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CVeskPlugin::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&refs_));
}

STDMETHODIMP_(ULONG) CVeskPlugin::Release() {
  const LONG left = InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// No type information is offered: the type library's identifiers are not the
// object's, and a client binding through it would reach the wrong methods.
STDMETHODIMP CVeskPlugin::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo == nullptr) return E_INVALIDARG;
  *pctinfo = 0;
  return S_OK;
}

STDMETHODIMP CVeskPlugin::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  if (ppTInfo != nullptr) *ppTInfo = nullptr;
  return DISP_E_BADINDEX;
}

// The first name is the method; parameter names are not known (arguments go
// by position), so they get DISPID_UNKNOWN and the request reports an unknown
// name, with the method's identifier still in rgDispId[0].
STDMETHODIMP CVeskPlugin::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames,
                                        UINT cNames, LCID, DISPID* rgDispId) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (cNames == 0) return S_OK;
  if (rgszNames == nullptr || rgDispId == nullptr) return E_INVALIDARG;
  try {
    HRESULT hr = S_OK;
    rgDispId[0] = ResolveWideName(rgszNames[0]);
    if (rgDispId[0] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    for (UINT i = 1; i < cNames; ++i) {
      rgDispId[i] = DISPID_UNKNOWN;
      hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

STDMETHODIMP CVeskPlugin::Invoke(DISPID dispIdMember, REFIID riid, LCID,
                                 WORD wFlags, DISPPARAMS* pDispParams,
                                 VARIANT* pVarResult, EXCEPINFO*,
                                 UINT* puArgErr) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  const MethodEntry* method = FindMethod(static_cast<int>(dispIdMember));
  if (method == nullptr) return DISP_E_MEMBERNOTFOUND;
  // Every entry is a method; a property get is how some clients call one
  // that has a result. Nothing can be assigned.
  if ((wFlags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) == 0) {
    return DISP_E_MEMBERNOTFOUND;
  }
  if (pDispParams == nullptr) return E_INVALIDARG;
  if (pDispParams->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  if (pDispParams->cArgs != 0 && pDispParams->rgvarg == nullptr) {
    return E_INVALIDARG;
  }
  if (pVarResult != nullptr) VariantInit(pVarResult);

  try {
    DispParamsArguments args(*pDispParams);
    Host host = MakeHost(screen_);
    host.pictures = &pictures_;
    CallResult call;
    switch (Dispatch(host, static_cast<int>(dispIdMember), args, call)) {
      case DispatchStatus::kOk:
        return pVarResult != nullptr ? StoreResult(*method, call, pVarResult) : S_OK;
      case DispatchStatus::kMemberNotFound:
        return DISP_E_MEMBERNOTFOUND;
      case DispatchStatus::kBadParamCount:
        return DISP_E_BADPARAMCOUNT;
      case DispatchStatus::kTypeMismatch:
        if (puArgErr != nullptr) *puArgErr = args.FailedArgument();
        return DISP_E_TYPEMISMATCH;
    }
    return E_UNEXPECTED;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace vesk::com
