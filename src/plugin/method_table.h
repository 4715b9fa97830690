// The method table: the methods that the automation object and the
// command-line host expose, in their fixed order, and the dispatcher that both
// hosts use to call them. The rows and MethodId come from
// plugin/method_table.toml, through the build (plugin/method_ids.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/host.h"
#include "plugin/method_ids.h"

namespace vesk {

// One-byte type codes of parameters and results.
enum TypeCode : uint8_t {
  kTypeNone = 0x00,        // result: nothing
  kTypeInt = 0x03,         // 32-bit signed integer
  kTypeFloat = 0x04,       // parameter: 32-bit float
  kTypeString = 0x08,      // result: automation string
  kTypeBool = 0x0B,        // result: automation boolean
  kTypeText = 0x0E,        // parameter: 8-bit text in the ANSI code page
  kTypeVariantRef = 0x4C,  // parameter: VARIANT by reference (out-value)
};

// What a VARIANT& parameter receives from the method: the replacement value.
struct OutValue {
  enum class Kind { Unset, Int32, Double };
  Kind kind = Kind::Unset;
  int32_t i = 0;
  double d = 0.0;

  void SetInt(int32_t v) { kind = Kind::Int32; i = v; d = 0.0; }
  void SetDouble(double v) { kind = Kind::Double; d = v; i = 0; }
};

// One argument, already converted to its parameter's type.
struct Argument {
  int32_t i = 0;      // kTypeInt
  float f = 0.0f;     // kTypeFloat
  std::string text;   // kTypeText
  OutValue out;       // kTypeVariantRef
};

struct CallResult {
  TypeCode type = kTypeNone;
  int32_t i = 0;     // kTypeInt
  bool b = false;    // kTypeBool
  std::string text;  // kTypeString, 8-bit
};

// A method body: hands its converted arguments, in call order, to its worker
// and fills `result` with the worker's answer (Dispatch has set its type).
using MethodFn = void (*)(Host& host, std::vector<Argument>& args,
                          CallResult& result);

// What a host needs to know of a method besides its types.
enum MethodFlag : uint32_t {
  kReadsScreen = 1u << 0,  // captures from the platform's screen
  kGbkResult = 1u << 1,    // the text result is in the built-in texts' code page (GBK)
  kOutParams = 1u << 2,    // some parameters are VARIANT& out-values
};

struct MethodEntry {
  const char* name;
  MethodId id;
  const char* paramTypes;  // one type code per parameter, NUL-terminated
  TypeCode resultType;
  MethodFn fn;
  uint32_t flags;          // MethodFlag bits
  const char* paramNames;  // the type library's parameter names, space-separated
  const char* summary;     // one line: what the method answers
  // The type library's dispatch interface that lists the method and its
  // identifier there; null and 0 for a method that it leaves out.
  const char* typeLibInterface;
  int typeLibId;
  const char* const* paramNotes;  // what each parameter takes, for help
  // One call on the guide's picture (docs/examples/screen.scene): its
  // arguments after the method name, the line it prints, and the section of
  // docs/guide.md about the method.
  const char* exampleArgs;
  const char* exampleAnswer;
  const char* guideSection;
  // The answer of a search that found nothing ("-1|-1" ...), which the
  // command line's --wait repeats the call on; null for the other methods.
  const char* notFound;
};

extern const MethodEntry kMethodTable[kMethodCount];

// Identifier (1-based position) of a method name, compared without regard to
// ASCII letter case; 0 when no entry matches.
int ResolveMethodName(std::string_view name);

// The entry of identifier `id`, or null outside 1..kMethodCount.
const MethodEntry* FindMethod(int id);
const MethodEntry& MethodOf(MethodId id);

size_t ParamCount(const MethodEntry& entry);

inline bool HasFlag(const MethodEntry& entry, MethodFlag flag) {
  return (entry.flags & flag) != 0;
}

// The name of parameter `index` (0-based), or "" past the last one.
std::string ParamName(const MethodEntry& entry, size_t index);

// Whether parameter `index` is a VARIANT& out-value, which receives a value
// from the method instead of giving one.
bool IsOutParam(const MethodEntry& entry, size_t index);

// The parameters that take a value from the caller (all but the
// out-values): their number, and their names joined by spaces.
size_t InputParamCount(const MethodEntry& entry);
std::string InputParamNames(const MethodEntry& entry);

// The out-values' names joined by spaces.
std::string OutParamNames(const MethodEntry& entry);

// "int", "float", "text" or "out" for a parameter's type code.
const char* TypeName(char typeCode);

// Boundary errors of a call, reported before any method runs.
enum class DispatchStatus {
  kOk,
  kMemberNotFound,  // DISP_E_MEMBERNOTFOUND
  kBadParamCount,   // DISP_E_BADPARAMCOUNT
  kTypeMismatch,    // DISP_E_TYPEMISMATCH
};

// The arguments of one call as the host holds them. Positions are 0-based in
// call order. Each getter converts argument `index` to the type asked for and
// returns false when it cannot be converted.
class ArgumentSource {
 public:
  virtual ~ArgumentSource() = default;
  virtual size_t Count() const = 0;
  virtual bool GetInt(size_t index, int32_t& value) = 0;
  virtual bool GetFloat(size_t index, float& value) = 0;
  virtual bool GetText(size_t index, std::string& value) = 0;
  // Checks that a VARIANT& argument can be taken (any value can); the method's
  // replacement is handed back with SetOut after the call.
  virtual bool CheckOut(size_t index) = 0;
  // Whether the caller's VARIANT& argument can take `value`: false when it is
  // a reference of a type that cannot hold the value. Asked for every
  // out-value before any is handed back, so a call that fails changes none.
  virtual bool CanSetOut(size_t index, const OutValue& value) {
    (void)index;
    (void)value;
    return true;
  }
  // Replaces the caller's value of a VARIANT& argument. A host whose caller
  // passed a plain value instead of a reference drops the replacement.
  virtual void SetOut(size_t index, const OutValue& value) = 0;
};

// Calls method `id` with the arguments of `source`: checks the identifier and
// the count, converts every argument in order, runs the method, hands the
// out-values back and fills `result`. An out-value that the caller's argument
// cannot take is a type mismatch too, reported after the method ran. When
// the call ran, `converted` (if given) receives its arguments as the method
// saw them, with the out-values it set.
DispatchStatus Dispatch(Host& host, int id, ArgumentSource& source,
                        CallResult& result,
                        std::vector<Argument>* converted = nullptr);

// Dispatch's two steps, for a host that looks at a call's arguments before
// it runs: ConvertArguments checks the count and converts every argument in
// order (kOk, kBadParamCount or kTypeMismatch); RunConverted runs the method
// on what ConvertArguments gave, hands the out-values back to `source` and
// fills `result`, as Dispatch does.
DispatchStatus ConvertArguments(const MethodEntry& entry, ArgumentSource& source,
                                std::vector<Argument>& args);
DispatchStatus RunConverted(Host& host, const MethodEntry& entry, ArgumentSource& source,
                            std::vector<Argument>& args, CallResult& result);

const char* DispatchStatusMessage(DispatchStatus status);

}  // namespace vesk
