#include "cli_host.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "plugin/code_page.h"
#include "plugin/method_table.h"
#include "quoted.h"
#include "spelling.h"

namespace vesk::cli {
namespace {

// Arguments from the command line: integers as 32-bit decimal, floats as
// 32-bit floats, texts as given. The out-values that the method sets come
// back with the converted arguments, not through here.
class CommandLineArguments : public ArgumentSource {
 public:
  explicit CommandLineArguments(std::vector<std::string> values)
      : values_(std::move(values)) {}

  size_t Count() const override { return values_.size(); }

  bool GetInt(size_t index, int32_t& value) override {
    failed_ = index;
    return ParseInt32Argument(values_[index], value);
  }

  bool GetFloat(size_t index, float& value) override {
    failed_ = index;
    return ParseFloatArgument(values_[index], value);
  }

  bool GetText(size_t index, std::string& value) override {
    value = values_[index];
    return true;
  }

  bool CheckOut(size_t index) override { (void)index; return true; }

  void SetOut(size_t index, const OutValue& value) override {
    (void)index;
    (void)value;
  }

  const std::string& value(size_t index) const { return values_[index]; }
  const std::vector<std::string>& values() const { return values_; }
  // The argument whose conversion was tried last: the one that failed when
  // the call stops at a type mismatch.
  size_t failed() const { return failed_; }

 private:
  std::vector<std::string> values_;
  size_t failed_ = 0;
};

// The method that fields[0] names, or null with the message.
const MethodEntry* ResolveCall(const std::vector<std::string>& fields, std::string& error) {
  if (fields.empty() || fields[0].empty()) {
    error = "no method named";
    return nullptr;
  }
  const MethodEntry* entry = FindMethod(ResolveMethodName(fields[0]));
  if (entry == nullptr) error = UnknownMethodMessage(fields[0]);
  return entry;
}

// The argument values of a call. A command line has no variables to pass
// by reference: a call that gives the inputs alone gets a slot for each
// out-value, which is printed.
std::vector<std::string> CallValues(const MethodEntry& entry,
                                    const std::vector<std::string>& fields) {
  std::vector<std::string> values(fields.begin() + 1, fields.end());
  if (HasFlag(entry, kOutParams) && values.size() == InputParamCount(entry)) {
    values.resize(ParamCount(entry));
  }
  return values;
}

// The method run on its converted arguments, with what it says about a
// failure answer in `notes` and, when the host asks for evidence, what it
// keeps of its call in `kept`.
DispatchStatus RunNoting(Host& host, const MethodEntry& entry, ArgumentSource& source,
                         std::vector<Argument>& args, CallResult& result, std::string& notes,
                         KeptOutcome& kept) {
  std::string* const callersNotes = host.notes;
  KeptOutcome* const callersKept = host.kept;
  host.notes = &notes;
  host.kept = host.ask.any() ? &kept : nullptr;
  const DispatchStatus status = RunConverted(host, entry, source, args, result);
  host.notes = callersNotes;
  host.kept = callersKept;
  return status;
}

// The message of a call that Dispatch refused.
std::string BoundaryError(const MethodEntry& entry, DispatchStatus status,
                          const CommandLineArguments& source) {
  const std::string name = entry.name;
  if (status == DispatchStatus::kBadParamCount) {
    const size_t expected = InputParamCount(entry);
    std::string line = name + ": wrong number of arguments: " + std::to_string(source.Count()) +
                       " given, " + std::to_string(expected) + " expected: " + name;
    if (expected > 0) line += " " + InputParamNames(entry);
    return line;
  }
  if (status == DispatchStatus::kTypeMismatch) {
    const size_t i = source.failed();
    const char type = entry.paramTypes[i];
    return name + ": argument " + std::to_string(i + 1) + " (" + ParamName(entry, i) + ", " +
           TypeName(type) + ") does not convert: '" + source.value(i) + "' is not " +
           (static_cast<uint8_t>(type) == kTypeInt ? "a 32-bit decimal integer" : "a number");
  }
  return name + ": " + DispatchStatusMessage(status);
}

std::string FormatOut(const OutValue& v) {
  char buffer[64];
  if (v.kind == OutValue::Kind::Double) {
    std::snprintf(buffer, sizeof buffer, "%.0f", v.d);
  } else {
    std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(v.i));
  }
  return buffer;
}

// The line a call that ran prints: its result, or the out-values it set.
std::string AnswerLine(const MethodEntry& entry, const CallResult& result,
                       const std::vector<Argument>& args) {
  switch (result.type) {
    case kTypeString:
      return HasFlag(entry, kGbkResult)
                 ? ConvertText(result.text, TextCode::kGbk, TextCode::kUtf8)
                 : result.text;
    case kTypeInt: return std::to_string(result.i);
    case kTypeBool: return result.b ? "true" : "false";
    default: break;
  }
  std::string line;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!IsOutParam(entry, i) || args[i].out.kind == OutValue::Kind::Unset) continue;
    if (!line.empty()) line += ' ';
    line += FormatOut(args[i].out);
  }
  return line;
}

}  // namespace

bool ParseInt32Argument(const std::string& s, int32_t& value) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool ParseFloatArgument(const std::string& s, float& value) {
  if (s.empty()) return false;
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  if (*end != '\0') return false;
  value = v;  // out-of-range values become infinities, as a float holds them
  return true;
}

std::string UnknownMethodMessage(const std::string& name, const std::string& note) {
  return "unknown method " + Quoted(name) + MethodHint(name) + (note.empty() ? "" : "; ") + note +
         "; vesk-color --help lists the methods";
}

bool ScreenReady(ScreenGate* gate, const std::string& what, std::string& error) {
  std::string problem;
  if (gate == nullptr || gate->Ready(problem)) return true;
  // A screen that went away, or never answered, is no missing screen.
  const bool lost = gate->Lost(problem);
  error = what + (lost ? ": " : " needs a screen: ") + problem;
  return false;
}

CallOutput RunCall(Host& host, const std::vector<std::string>& fields, ScreenGate* gate,
                   const WarningPolicy& warnings) {
  CallOutput output;
  const MethodEntry* entry = ResolveCall(fields, output.line);
  if (entry == nullptr) return output;
  const bool readsScreen = HasFlag(*entry, kReadsScreen);
  ScreenGate* const screen = readsScreen ? gate : nullptr;
  if (!ScreenReady(screen, entry->name, output.line)) return output;

  CommandLineArguments source(CallValues(*entry, fields));
  std::vector<Argument> args;
  std::string notes;
  DispatchStatus status = ConvertArguments(*entry, source, args);
  if (status == DispatchStatus::kOk) {
    GivenCall given{*entry, args, source.values(), 0, 0};
    if (readsScreen) {
      given.screenWidth = host.platform.ScreenWidth();
      given.screenHeight = host.platform.ScreenHeight();
    }
    if (!SayWarnings(warnings, Remark::kWarning, ReadingWarnings(given), output.line)) {
      return output;
    }
    CallResult result;
    status = RunNoting(host, *entry, source, args, result, notes, output.kept);
    if (status == DispatchStatus::kOk) output.line = AnswerLine(*entry, result, args);
  }
  if (status != DispatchStatus::kOk) {
    output.line = BoundaryError(*entry, status, source);
    return output;
  }
  std::string problem;
  if (screen != nullptr && screen->Lost(problem)) {
    output.line = std::string(entry->name) + ": " + problem;
    return output;
  }
  if (!notes.empty() && !SayWarnings(warnings, Remark::kNote, {notes}, output.line)) {
    return output;
  }
  output.ok = true;
  output.method = entry;
  output.args = std::move(args);
  return output;
}

}  // namespace vesk::cli
