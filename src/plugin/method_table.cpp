#include "plugin/method_table.h"

#include "plugin/ascii_case.h"
#include "plugin/methods.h"

namespace vesk {
namespace {

// The aliases keep their own identifiers and forward to their targets.
VESK_METHOD(FindMutiColor) { Method_FindMultiColor(host, args, result); }

VESK_METHOD(FindMutiColorEx) { Method_FindMultiColorEx(host, args, result); }

}  // namespace

// Type codes: 03 int, 04 float, 0E text, 4C VARIANT&.
constexpr uint32_t kScreen = kReadsScreen;
#define VESK_RECT_N "nLeft nTop nRight nBottom "
#define VESK_RECT_I "iLeft iTop iRight iBottom "

const MethodEntry kMethodTable[kMethodCount] = {
    {"Get_Plugin_Description", MethodId::kGetPluginDescription, "\x0E", kTypeString,
     Method_Get_Plugin_Description, kGbkResult, "bstrItemName",
     "the one-line description of a method, or of the plug-in for \"\""},
    {"Get_Plugin_Interpret_Template", MethodId::kGetPluginInterpretTemplate, "\x0E",
     kTypeString, Method_Get_Plugin_Interpret_Template, kGbkResult, "bstrItemName",
     "the sentence template of a call, with $1 to $9 for its arguments"},
    {"ColorToRGB", MethodId::kColorToRGB, "\x0E\x4C\x4C\x4C", kTypeNone, Method_ColorToRGB,
     kOutParams, "rgb R G B", "red, green and blue (0 to 255) of color text, in R, G and B"},
    {"GetRGB", MethodId::kGetRGB, "\x03\x03\x03", kTypeString, Method_GetRGB, 0, "R G B",
     "the color text (BBGGRR) of red, green and blue"},
    {"ColorToHSL", MethodId::kColorToHSL, "\x0E\x4C\x4C\x4C", kTypeNone, Method_ColorToHSL,
     kOutParams, "rgb H S L", "hue, saturation and lightness (0 to 240) of color text, in H, S and L"},
    {"CountColor", MethodId::kCountColor, "\x03\x03\x03\x03\x0E\x04", kTypeInt,
     Method_CountColor, kScreen, VESK_RECT_I "strColor Similar",
     "the number of pixels of the color in the rectangle, or -1"},
    {"FindMutiColor", MethodId::kFindMutiColor, "\x03\x03\x03\x03\x0E\x0E\x04", kTypeString,
     Method_FindMutiColor, kScreen, VESK_RECT_I "strColor cmpColor Similar",
     "the same as FindMultiColor (its historical spelling)"},
    {"FindMultiColor", MethodId::kFindMultiColor, "\x03\x03\x03\x03\x0E\x0E\x04", kTypeString,
     Method_FindMultiColor, kScreen, VESK_RECT_I "strColor cmpColor Similar",
     "x|y of the first point of the color whose offset points match, walked forward, or -1|-1"},
    {"FindMutiColorEx", MethodId::kFindMutiColorEx, "\x03\x03\x03\x03\x0E\x0E\x04\x03",
     kTypeString, Method_FindMutiColorEx, kScreen, VESK_RECT_I "strColor cmpColor Similar iType",
     "the same as FindMultiColorEx (its historical spelling)"},
    {"FindMultiColorEx", MethodId::kFindMultiColorEx, "\x03\x03\x03\x03\x0E\x0E\x04\x03",
     kTypeString, Method_FindMultiColorEx, kScreen, VESK_RECT_I "strColor cmpColor Similar iType",
     "x|y of the first point of the color whose offset points match, forward (1) or backward (0), or -1|-1"},
    {"FindShape", MethodId::kFindShape, "\x03\x03\x03\x03\x0E\x04", kTypeString,
     Method_FindShape, kScreen, VESK_RECT_I "cmpColor Similar",
     "x|y of the first point whose offset points agree or differ with its color as asked, or -1|-1"},
    {"GetPixelColor", MethodId::kGetPixelColor, "\x03\x03\x03", kTypeString,
     Method_GetPixelColor, kScreen, "x y iStyle",
     "the color text of one screen point (iStyle 0 leaves layered windows out)"},
    {"FindColor", MethodId::kFindColor, "\x03\x03\x03\x03\x0E\x03\x04", kTypeString,
     Method_FindColor, kScreen, VESK_RECT_N "ptszColor nDirect fSimilarity",
     "x|y of the first pixel of the color, walked from the corner nDirect (0 to 3) names, or -1|-1"},
    {"FindColorBlock", MethodId::kFindColorBlock, "\x03\x03\x03\x03\x0E\x03\x03\x03\x04",
     kTypeString, Method_FindColorBlock, kScreen,
     VESK_RECT_N "ptszColor nWidth nHeight nDirect fSimilarity",
     "x|y of the first solid nWidth x nHeight block of the color, or -1|-1"},
    {"CountBlockNum", MethodId::kCountBlockNum, "\x03\x03\x03\x03\x0E\x04", kTypeInt,
     Method_CountBlockNum, kScreen, VESK_RECT_N "ptszColor fSimilarity",
     "the number of 8-connected blocks of the color in the rectangle"},
    {"GetBlockRange", MethodId::kGetBlockRange, "\x03\x03\x03\x03\x0E\x04", kTypeString,
     Method_GetBlockRange, kScreen, VESK_RECT_N "ptszColor fSimilarity",
     "x,y,width,height of every block of the color, joined by |, or -1,-1,-1,-1"},
    {"IsDisplayDead", MethodId::kIsDisplayDead, "\x03\x03\x03\x03\x03", kTypeBool,
     Method_IsDisplayDead, kScreen, VESK_RECT_N "nWaitTime",
     "true when the rectangle stays unchanged while it is watched, false when it changes"},
};

#undef VESK_RECT_N
#undef VESK_RECT_I

int ResolveMethodName(std::string_view name) {
  for (int i = 0; i < kMethodCount; ++i) {
    if (EqualsIgnoringAsciiCase(name, kMethodTable[i].name)) return i + 1;
  }
  return 0;
}

const MethodEntry* FindMethod(int id) {
  if (id < 1 || id > kMethodCount) return nullptr;
  return &kMethodTable[id - 1];
}

const MethodEntry& MethodOf(MethodId id) {
  return kMethodTable[static_cast<int>(id) - 1];
}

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

DispatchStatus Dispatch(Host& host, int id, ArgumentSource& source,
                        CallResult& result, std::vector<Argument>* converted) {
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
  entry->fn(host, args, out);
  const auto isOut = [&](size_t i) {
    return IsOutParam(*entry, i) && args[i].out.kind != OutValue::Kind::Unset;
  };
  for (size_t i = 0; i < count; ++i) {
    if (isOut(i) && !source.CanSetOut(i, args[i].out)) {
      return DispatchStatus::kTypeMismatch;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    if (isOut(i)) source.SetOut(i, args[i].out);
  }
  result = std::move(out);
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
