#include "plugin/com/dispatch_arguments.h"

#include <climits>
#include <new>

namespace vesk::com {
namespace {

// Owns a VARIANT for the length of a conversion.
struct ScopedVariant {
  VARIANT v;
  ScopedVariant() { VariantInit(&v); }
  ~ScopedVariant() { VariantClear(&v); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;
};

}  // namespace

std::string NarrowText(const OLECHAR* text, size_t length) {
  if (text == nullptr || length == 0) return std::string();
  if (length > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
  const int units = static_cast<int>(length);
  const int bytes =
      WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  const int written = WideCharToMultiByte(CP_ACP, 0, text, units, &out[0], bytes,
                                          nullptr, nullptr);
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return out;
}

BSTR WidenText(const std::string& text) {
  if (text.empty()) return SysAllocStringLen(nullptr, 0);
  if (text.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  const int bytes = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), bytes, nullptr, 0);
  if (units <= 0) return SysAllocStringLen(nullptr, 0);
  BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(units));
  if (out == nullptr) return nullptr;
  const int written = MultiByteToWideChar(CP_ACP, 0, text.data(), bytes, out, units);
  out[written > 0 ? written : 0] = L'\0';
  return out;
}

bool DispParamsArguments::Convert(size_t index, VARTYPE type, VARIANT& out) {
  // VariantChangeType reads through a reference to the caller's value.
  if (FAILED(VariantChangeType(&out, &At(index), 0, type)) || V_VT(&out) != type) {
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
  const BSTR text = V_BSTR(&v.v);
  value = NarrowText(text, text != nullptr ? SysStringLen(text) : 0);
  return true;
}

bool DispParamsArguments::CheckOut(size_t) { return true; }

void DispParamsArguments::SetOut(size_t index, const OutValue& value) {
  VARIANT& arg = At(index);
  if (V_VT(&arg) != (VT_BYREF | VT_VARIANT) || V_VARIANTREF(&arg) == nullptr) {
    return;  // a plain value: the caller has nowhere to receive it
  }
  VARIANT* target = V_VARIANTREF(&arg);
  VariantClear(target);
  switch (value.kind) {
    case OutValue::Kind::Int32:
      V_VT(target) = VT_I4;
      V_I4(target) = value.i;
      break;
    case OutValue::Kind::Double:
      V_VT(target) = VT_R8;
      V_R8(target) = value.d;
      break;
    case OutValue::Kind::Unset:
      break;
  }
}

}  // namespace vesk::com
