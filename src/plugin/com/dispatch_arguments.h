// The arguments of one IDispatch::Invoke as the method table reads them.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include "plugin/method_table.h"

namespace vesk::com {

// Reads DISPPARAMS positionally (rgvarg holds the arguments last first) and
// converts each with the automation runtime's coercion, VariantChangeType.
// A VARIANT& parameter hands its replacement to the caller: a reference to a
// VARIANT (VT_BYREF | VT_VARIANT) receives it as it is, a typed reference
// (VT_BYREF | VT_I4, VT_BYREF | VT_R8, VT_BYREF | VT_BSTR, ...) receives it
// converted to its type by VariantChangeType, and one whose type cannot hold
// it fails the call with a type mismatch at its position. A plain value is
// taken and the replacement dropped.
class DispParamsArguments : public ArgumentSource {
 public:
  explicit DispParamsArguments(const DISPPARAMS& params) : params_(params) {}

  size_t Count() const override { return params_.cArgs; }
  bool GetInt(size_t index, int32_t& value) override;
  bool GetFloat(size_t index, float& value) override;
  bool GetText(size_t index, std::string& value) override;
  bool CheckOut(size_t index) override;
  bool CanSetOut(size_t index, const OutValue& value) override;
  void SetOut(size_t index, const OutValue& value) override;

  // The rgvarg index of the argument that last failed to convert, as the
  // puArgErr of Invoke reports it.
  UINT FailedArgument() const { return failed_; }

 private:
  VARIANT& At(size_t index) const {
    return params_.rgvarg[params_.cArgs - 1 - index];
  }
  // Converts argument `index` into `out` (initialized by the caller, cleared
  // by it); false when the conversion fails.
  bool Convert(size_t index, VARTYPE type, VARIANT& out);
  // The out-value converted to the type of argument `index`'s typed
  // reference, into `out` (initialized and cleared by the caller); false when
  // the reference's type cannot hold it.
  bool ConvertForReference(size_t index, const OutValue& value, VARIANT& out);

  const DISPPARAMS& params_;
  UINT failed_ = 0;
};

// The 8-bit text in the ANSI code page of a UTF-16 string of `length` units.
std::string NarrowText(const OLECHAR* text, size_t length);

// A new automation string from 8-bit text in `codePage` (the ANSI code page
// unless said); null when out of memory.
BSTR WidenText(const std::string& text, UINT codePage = CP_ACP);

}  // namespace vesk::com
