/*
 * Turns a method name or identifier into its table row and runs that row's function on arguments
 * drawn from an ArgumentSource. Dispatch is the whole path: find the row, convert the arguments,
 * call, then hand back the out values and the result; the first step that fails ends it with its
 * status. The row's type string, one character a parameter, drives both the conversion and the
 * split into inputs and outs.
 */
#include "plugin/method_table.h"

#include "plugin/ascii_case.h"

namespace vesk {

int ResolveMethodName(std::string_view name) {
  for (int i = 0; i < kMethodCount; ++i) {
    // Identifiers are table positions counted from 1, which leaves 0 free to mean an unknown name.
    if (EqualsIgnoringAsciiCase(name, kMethodTable[i].name)) return i + 1;
  }
  return 0;
}

const MethodEntry* FindMethod(int id) {
  if (id < 1 || id > kMethodCount) return nullptr;
  return &kMethodTable[id - 1];
}

// Unlike FindMethod this checks no range: an id outside 1 to kMethodCount would index outside the
// table.
const MethodEntry& MethodOf(MethodId id) {
  return kMethodTable[static_cast<int>(id) - 1];
}

// Names are parted by single spaces: with "x y color", index 1 drops "x " and returns "y", and
// index 3 gives empty text.
std::string ParamName(const MethodEntry& entry, size_t index) {
  std::string_view names = entry.paramNames;
  for (;;) {
    const size_t space = names.find(' ');
    if (index == 0) return std::string(names.substr(0, space));
    if (space == std::string_view::npos) return std::string();
    names.remove_prefix(space + 1);
    --index;
  }
}

size_t ParamCount(const MethodEntry& entry) {
  size_t n = 0;
  while (entry.paramTypes[n] != '\0') ++n;
  return n;
}

bool IsOutParam(const MethodEntry& entry, size_t index) {
  // The cast keeps a code of 0x80 or above from comparing as a negative number where char is
  // signed.
  return static_cast<uint8_t>(entry.paramTypes[index]) == kTypeVariantRef;
}

size_t InputParamCount(const MethodEntry& entry) {
  size_t n = 0;
  for (size_t i = 0; i < ParamCount(entry); ++i) {
    if (!IsOutParam(entry, i)) ++n;
  }
  return n;
}

namespace {

std::string JoinParamNames(const MethodEntry& entry, bool out) {
  std::string names;
  for (size_t i = 0; i < ParamCount(entry); ++i) {
    if (IsOutParam(entry, i) != out) continue;
    if (!names.empty()) names += ' ';
    names += ParamName(entry, i);
  }
  return names;
}

}  // namespace

std::string InputParamNames(const MethodEntry& entry) { return JoinParamNames(entry, false); }

std::string OutParamNames(const MethodEntry& entry) { return JoinParamNames(entry, true); }

const char* TypeName(char typeCode) {
  switch (static_cast<uint8_t>(typeCode)) {
    case kTypeInt: return "int";
    case kTypeFloat: return "float";
    case kTypeText: return "text";
    case kTypeVariantRef: return "out";
    default: return "?";
  }
}

DispatchStatus ConvertArguments(const MethodEntry& entry, ArgumentSource& source,
                                std::vector<Argument>& args) {
  const size_t count = ParamCount(entry);
  if (source.Count() != count) return DispatchStatus::kBadParamCount;
  args.assign(count, Argument());
  for (size_t i = 0; i < count; ++i) {
    bool ok = false;
    switch (static_cast<uint8_t>(entry.paramTypes[i])) {
      case kTypeInt: ok = source.GetInt(i, args[i].i); break;
      case kTypeFloat: ok = source.GetFloat(i, args[i].f); break;
      case kTypeText: ok = source.GetText(i, args[i].text); break;
      // An out parameter is only checked here; its value comes from the method.
      case kTypeVariantRef: ok = source.CheckOut(i); break;
      default: ok = false; break;
    }
    if (!ok) return DispatchStatus::kTypeMismatch;
  }
  return DispatchStatus::kOk;
}

DispatchStatus RunConverted(Host& host, const MethodEntry& entry, ArgumentSource& source,
                            std::vector<Argument>& args, CallResult& result) {
  const size_t count = args.size();
  CallResult out;
  out.type = entry.resultType;
  entry.fn(host, args, out);
  // An out value that the method left Unset is skipped, so SetOut is not called for it.
  const auto isOut = [&](size_t i) {
    return IsOutParam(entry, i) && args[i].out.kind != OutValue::Kind::Unset;
  };
  for (size_t i = 0; i < count; ++i) {
    // Every out value is checked before the first is set, so a refusal of the second leaves the
    // first unset too. The method has already run by then, and what it did stays done.
    if (isOut(i) && !source.CanSetOut(i, args[i].out)) {
      return DispatchStatus::kTypeMismatch;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    if (isOut(i)) source.SetOut(i, args[i].out);
  }
  result = std::move(out);
  return DispatchStatus::kOk;
}

DispatchStatus Dispatch(Host& host, int id, ArgumentSource& source,
                        CallResult& result, std::vector<Argument>* converted) {
  const MethodEntry* entry = FindMethod(id);
  if (entry == nullptr) return DispatchStatus::kMemberNotFound;
  std::vector<Argument> args;
  DispatchStatus status = ConvertArguments(*entry, source, args);
  if (status != DispatchStatus::kOk) return status;
  status = RunConverted(host, *entry, source, args, result);
  if (status != DispatchStatus::kOk) return status;
  // Handed over only on success, and after the call, so the caller sees the out values as well.
  if (converted != nullptr) *converted = std::move(args);
  return DispatchStatus::kOk;
}

const char* DispatchStatusMessage(DispatchStatus status) {
  switch (status) {
    case DispatchStatus::kOk: return "ok";
    case DispatchStatus::kMemberNotFound: return "unknown method identifier";
    case DispatchStatus::kBadParamCount: return "wrong number of arguments";
    case DispatchStatus::kTypeMismatch: return "an argument does not convert to its parameter type";
  }
  return "unknown error";
}

}  // namespace vesk
