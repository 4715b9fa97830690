/*
 * Moves values between a call's DISPPARAMS and the plain types the methods use. Inputs go through
 * Convert into a temporary VARIANT, and text is then narrowed to the ANSI code page. Replacements
 * go the other way: CanSetOut tries the conversion without storing, and SetOut converts again and
 * stores. Both conversion helpers record the failing position in failed_, which Invoke reports for
 * a type mismatch.
 */
#include "plugin/com/dispatch_arguments.h"

#include <climits>
#include <new>

namespace vesk::com {
namespace {

// Owns a VARIANT for the length of a conversion.
struct ScopedVariant {
  VARIANT v;
  // VariantClear in the destructor needs a valid type tag even when the conversion never wrote
  // one.
  ScopedVariant() { VariantInit(&v); }
  ~ScopedVariant() { VariantClear(&v); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;
};

}  // namespace

std::string NarrowText(const OLECHAR* text, size_t length) {
  if (text == nullptr || length == 0) return std::string();
  // The conversion function takes its length as an int; Invoke turns this exception into
  // E_OUTOFMEMORY.
  if (length > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
  const int units = static_cast<int>(length);
  // The first call only measures. With an explicit length no terminator is counted, and embedded
  // nulls are kept.
  const int bytes =
      WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  const int written = WideCharToMultiByte(CP_ACP, 0, text, units, &out[0], bytes,
                                          nullptr, nullptr);
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return out;
}

BSTR WidenText(const std::string& text, UINT codePage) {
  // An empty text still gets an allocated string, because null tells the caller that memory ran
  // out.
  if (text.empty()) return SysAllocStringLen(nullptr, 0);
  if (text.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  const int bytes = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(codePage, 0, text.data(), bytes, nullptr, 0);
  if (units <= 0) return SysAllocStringLen(nullptr, 0);
  BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(units));
  if (out == nullptr) return nullptr;
  const int written = MultiByteToWideChar(codePage, 0, text.data(), bytes, out, units);
  out[written > 0 ? written : 0] = L'\0';
  return out;
}

bool DispParamsArguments::Convert(size_t index, VARTYPE type, VARIANT& out) {
  // VariantChangeType reads through a reference to the caller's value.
  if (FAILED(VariantChangeType(&out, &At(index), 0, type)) || V_VT(&out) != type) {
    // Arguments are stored last first: with 3 arguments, index 0 is rgvarg[2].
    failed_ = static_cast<UINT>(params_.cArgs - 1 - index);
    return false;
  }
  return true;
}

bool DispParamsArguments::GetInt(size_t index, int32_t& value) {
  ScopedVariant v;
  if (!Convert(index, VT_I4, v.v)) return false;
  value = V_I4(&v.v);
  return true;
}

bool DispParamsArguments::GetFloat(size_t index, float& value) {
  ScopedVariant v;
  if (!Convert(index, VT_R4, v.v)) return false;
  value = V_R4(&v.v);
  return true;
}

bool DispParamsArguments::GetText(size_t index, std::string& value) {
  ScopedVariant v;
  if (!Convert(index, VT_BSTR, v.v)) return false;
  // A null BSTR is a valid empty string in automation.
  const BSTR text = V_BSTR(&v.v);
  value = NarrowText(text, text != nullptr ? SysStringLen(text) : 0);
  return true;
}

// Accepts every argument, since whether a reference can hold the replacement depends on the value,
// which CanSetOut receives.
bool DispParamsArguments::CheckOut(size_t) { return true; }

namespace {

bool IsVariantReference(const VARIANT& arg) {
  return V_VT(&arg) == (VT_BYREF | VT_VARIANT);
}

bool IsTypedReference(const VARIANT& arg) {
  return (V_VT(&arg) & VT_BYREF) != 0 && !IsVariantReference(arg);
}

// Every kind but Double becomes VT_I4, Unset included, so SetOut tests for Unset before filling a
// VARIANT.
void ToVariant(const OutValue& value, VARIANT& out) {
  if (value.kind == OutValue::Kind::Double) {
    V_VT(&out) = VT_R8;
    V_R8(&out) = value.d;
  } else {
    V_VT(&out) = VT_I4;
    V_I4(&out) = value.i;
  }
}

// Stores the converted value `v` (of the reference's own type) through the
// typed reference `arg`; false for a type it does not store. A text replaces
// the caller's text, which is freed; `v` then no longer owns it.
bool StoreThrough(VARIANT& arg, VARIANT& v) {
  switch (V_VT(&arg) & VT_TYPEMASK) {
    case VT_I1: *V_I1REF(&arg) = V_I1(&v); return true;
    case VT_UI1: *V_UI1REF(&arg) = V_UI1(&v); return true;
    case VT_I2: *V_I2REF(&arg) = V_I2(&v); return true;
    case VT_UI2: *V_UI2REF(&arg) = V_UI2(&v); return true;
    case VT_I4: *V_I4REF(&arg) = V_I4(&v); return true;
    case VT_UI4: *V_UI4REF(&arg) = V_UI4(&v); return true;
    case VT_INT: *V_INTREF(&arg) = V_INT(&v); return true;
    case VT_UINT: *V_UINTREF(&arg) = V_UINT(&v); return true;
    case VT_I8: *V_I8REF(&arg) = V_I8(&v); return true;
    case VT_UI8: *V_UI8REF(&arg) = V_UI8(&v); return true;
    case VT_R4: *V_R4REF(&arg) = V_R4(&v); return true;
    case VT_R8: *V_R8REF(&arg) = V_R8(&v); return true;
    case VT_CY: *V_CYREF(&arg) = V_CY(&v); return true;
    case VT_DATE: *V_DATEREF(&arg) = V_DATE(&v); return true;
    case VT_BOOL: *V_BOOLREF(&arg) = V_BOOL(&v); return true;
    case VT_DECIMAL: *V_DECIMALREF(&arg) = V_DECIMAL(&v); return true;
    case VT_BSTR:
      SysFreeString(*V_BSTRREF(&arg));
      *V_BSTRREF(&arg) = V_BSTR(&v);
      // Without this the ScopedVariant holding `v` would free the string the caller now owns.
      V_VT(&v) = VT_EMPTY;
      return true;
    default:
      return false;
  }
}

// Whether StoreThrough stores references of this type.
bool Storable(VARTYPE type) {
  // Must list the same types as the cases of StoreThrough: ConvertForReference relies on it to
  // refuse a type before anything is stored.
  switch (type) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4:
    case VT_INT: case VT_UINT: case VT_I8: case VT_UI8: case VT_R4: case VT_R8:
    case VT_CY: case VT_DATE: case VT_BOOL: case VT_DECIMAL: case VT_BSTR:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool DispParamsArguments::ConvertForReference(size_t index, const OutValue& value,
                                              VARIANT& out) {
  const VARIANT& arg = At(index);
  const VARTYPE type = V_VT(&arg) & VT_TYPEMASK;
  // The mask has dropped the array and vector flags, so they are tested on the full type;
  // otherwise a reference to an array of VT_I4 would pass as a plain VT_I4.
  bool ok = (V_VT(&arg) & (VT_ARRAY | VT_VECTOR)) == 0 && Storable(type) &&
            V_BYREF(&arg) != nullptr;
  if (ok) {
    ScopedVariant source;
    ToVariant(value, source.v);
    ok = SUCCEEDED(VariantChangeType(&out, &source.v, 0, type)) && V_VT(&out) == type;
  }
  if (!ok) failed_ = static_cast<UINT>(params_.cArgs - 1 - index);
  return ok;
}

bool DispParamsArguments::CanSetOut(size_t index, const OutValue& value) {
  // A VARIANT reference takes any value and a plain value drops it, so neither can fail.
  if (!IsTypedReference(At(index))) return true;
  ScopedVariant converted;
  return ConvertForReference(index, value, converted.v);
}

void DispParamsArguments::SetOut(size_t index, const OutValue& value) {
  VARIANT& arg = At(index);
  if (IsTypedReference(arg)) {
    ScopedVariant converted;
    // When the conversion fails, the caller's variable keeps its old value.
    if (ConvertForReference(index, value, converted.v)) StoreThrough(arg, converted.v);
    return;
  }
  if (!IsVariantReference(arg) || V_VARIANTREF(&arg) == nullptr) {
    return;  // a plain value: the caller has nowhere to receive it
  }
  VARIANT* target = V_VARIANTREF(&arg);
  // Frees what the caller's VARIANT held and leaves it VT_EMPTY, which is what an Unset value
  // hands back.
  VariantClear(target);
  if (value.kind != OutValue::Kind::Unset) ToVariant(value, *target);
}

}  // namespace vesk::com
