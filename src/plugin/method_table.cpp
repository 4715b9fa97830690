#include "plugin/method_table.h"

#include "plugin/methods.h"

namespace vesk {
namespace {

// The aliases keep their own identifiers and forward to their targets.
bool Method_FindMutiColor(Host& host, std::vector<Argument>& args,
                          CallResult& result) {
  return Method_FindMultiColor(host, args, result);
}

bool Method_FindMutiColorEx(Host& host, std::vector<Argument>& args,
                            CallResult& result) {
  return Method_FindMultiColorEx(host, args, result);
}

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

// Type codes: 03 int, 04 float, 0E text, 4C VARIANT&.
const MethodEntry kMethodTable[kMethodCount] = {
    {"Get_Plugin_Description", "\x0E", kTypeString, Method_Get_Plugin_Description},
    {"Get_Plugin_Interpret_Template", "\x0E", kTypeString, Method_Get_Plugin_Interpret_Template},
    {"ColorToRGB", "\x0E\x4C\x4C\x4C", kTypeNone, Method_ColorToRGB},
    {"GetRGB", "\x03\x03\x03", kTypeString, Method_GetRGB},
    {"ColorToHSL", "\x0E\x4C\x4C\x4C", kTypeNone, Method_ColorToHSL},
    {"CountColor", "\x03\x03\x03\x03\x0E\x04", kTypeInt, Method_CountColor},
    {"FindMutiColor", "\x03\x03\x03\x03\x0E\x0E\x04", kTypeString, Method_FindMutiColor},
    {"FindMultiColor", "\x03\x03\x03\x03\x0E\x0E\x04", kTypeString, Method_FindMultiColor},
    {"FindMutiColorEx", "\x03\x03\x03\x03\x0E\x0E\x04\x03", kTypeString, Method_FindMutiColorEx},
    {"FindMultiColorEx", "\x03\x03\x03\x03\x0E\x0E\x04\x03", kTypeString, Method_FindMultiColorEx},
    {"FindShape", "\x03\x03\x03\x03\x0E\x04", kTypeString, Method_FindShape},
    {"GetPixelColor", "\x03\x03\x03", kTypeString, Method_GetPixelColor},
    {"FindColor", "\x03\x03\x03\x03\x0E\x03\x04", kTypeString, Method_FindColor},
    {"FindColorBlock", "\x03\x03\x03\x03\x0E\x03\x03\x03\x04", kTypeString, Method_FindColorBlock},
    {"CountBlockNum", "\x03\x03\x03\x03\x0E\x04", kTypeInt, Method_CountBlockNum},
    {"GetBlockRange", "\x03\x03\x03\x03\x0E\x04", kTypeString, Method_GetBlockRange},
    {"IsDisplayDead", "\x03\x03\x03\x03\x03", kTypeBool, Method_IsDisplayDead},
};

int ResolveMethodName(std::string_view name) {
  for (int i = 0; i < kMethodCount; ++i) {
    if (EqualsIgnoringCase(name, kMethodTable[i].name)) return i + 1;
  }
  return 0;
}

const MethodEntry* FindMethod(int id) {
  if (id < 1 || id > kMethodCount) return nullptr;
  return &kMethodTable[id - 1];
}

size_t ParamCount(const MethodEntry& entry) {
  size_t n = 0;
  while (entry.paramTypes[n] != '\0') ++n;
  return n;
}

DispatchStatus Dispatch(Host& host, int id, ArgumentSource& source,
                        CallResult& result) {
  const MethodEntry* entry = FindMethod(id);
  if (entry == nullptr) return DispatchStatus::kMemberNotFound;
  const size_t count = ParamCount(*entry);
  if (source.Count() != count) return DispatchStatus::kBadParamCount;

  std::vector<Argument> args(count);
  for (size_t i = 0; i < count; ++i) {
    bool ok = false;
    switch (static_cast<uint8_t>(entry->paramTypes[i])) {
      case kTypeInt: ok = source.GetInt(i, args[i].i); break;
      case kTypeFloat: ok = source.GetFloat(i, args[i].f); break;
      case kTypeText: ok = source.GetText(i, args[i].text); break;
      case kTypeVariantRef: ok = source.CheckOut(i); break;
      default: ok = false; break;
    }
    if (!ok) return DispatchStatus::kTypeMismatch;
  }

  CallResult out;
  out.type = entry->resultType;
  if (!entry->fn(host, args, out)) return DispatchStatus::kNotImplemented;
  for (size_t i = 0; i < count; ++i) {
    if (static_cast<uint8_t>(entry->paramTypes[i]) == kTypeVariantRef &&
        args[i].out.kind != OutValue::Kind::Unset) {
      source.SetOut(i, args[i].out);
    }
  }
  result = std::move(out);
  return DispatchStatus::kOk;
}

const char* DispatchStatusMessage(DispatchStatus status) {
  switch (status) {
    case DispatchStatus::kOk: return "ok";
    case DispatchStatus::kMemberNotFound: return "unknown method identifier";
    case DispatchStatus::kBadParamCount: return "wrong number of arguments";
    case DispatchStatus::kTypeMismatch: return "an argument does not convert to its parameter type";
    case DispatchStatus::kNotImplemented: return "not implemented";
  }
  return "unknown error";
}

}  // namespace vesk
