#include "cli_host.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "help.h"
#include "plugin/code_page.h"
#include "plugin/method_table.h"

namespace vesk::cli {
namespace {

// Arguments from the command line: integers as 32-bit decimal, floats as
// 32-bit floats, texts as given. ColorToRGB and ColorToHSL take the color
// text alone; their three out-values are collected here.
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
    if (outs_.size() < values_.size()) outs_.resize(values_.size());
    outs_[index] = value;
  }

  const std::vector<OutValue>& outs() const { return outs_; }
  const std::string& value(size_t index) const { return values_[index]; }
  // The argument whose conversion was tried last: the one that failed when
  // the call stops at a type mismatch.
  size_t failed() const { return failed_; }

 private:
  std::vector<std::string> values_;
  size_t failed_ = 0;
  std::vector<OutValue> outs_;
};


std::string FormatOut(const OutValue& v) {
  char buffer[64];
  if (v.kind == OutValue::Kind::Double) {
    std::snprintf(buffer, sizeof buffer, "%.0f", v.d);
  } else {
    std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(v.i));
  }
  return buffer;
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

CallOutput RunCall(Host& host, bool haveScreen,
                   const std::vector<std::string>& fields, ScreenGate* gate) {
  CallOutput output;
  if (fields.empty() || fields[0].empty()) {
    output.line = "no method named";
    return output;
  }
  const int id = ResolveMethodName(fields[0]);
  if (id == 0) {
    output.line = "unknown method '" + fields[0] + "'" + MethodHint(fields[0]) +
                  "; vesk-color --help lists the methods";
    return output;
  }
  const MethodEntry& entry = *FindMethod(id);
  if (HasFlag(entry, kReadsScreen) && !haveScreen) {
    output.line = std::string(entry.name) + " needs a screen: give --screen IMAGE";
    return output;
  }
  const bool gated = gate != nullptr && HasFlag(entry, kReadsScreen);
  std::string problem;
  if (gated && !gate->Ready(problem)) {
    // A screen that went away, or never answered, is no missing screen.
    const bool lost = gate->Lost(problem);
    output.line = std::string(entry.name) + (lost ? ": " : " needs a screen: ") + problem;
    return output;
  }

  std::vector<std::string> values(fields.begin() + 1, fields.end());
  // A command line has no variables to pass by reference: the out-parameters
  // are supplied here and printed.
  if (HasFlag(entry, kOutParams) && values.size() == CommandLineParamCount(entry)) {
    values.resize(ParamCount(entry));
  }

  CommandLineArguments source(values);
  CallResult result;
  // A method may say why its answer is the failure answer: on stderr.
  std::string notes;
  std::string* const callersNotes = host.notes;
  host.notes = &notes;
  const DispatchStatus status = Dispatch(host, id, source, result);
  host.notes = callersNotes;
  if (!notes.empty()) std::fprintf(stderr, "vesk-color: %s\n", notes.c_str());
  if (status == DispatchStatus::kBadParamCount) {
    const size_t expected = CommandLineParamCount(entry);
    output.line = std::string(entry.name) + ": wrong number of arguments: " +
                  std::to_string(values.size()) + " given, " + std::to_string(expected) +
                  " expected: " + entry.name;
    if (expected > 0) output.line += " " + CommandLineParams(entry);
    return output;
  }
  if (status == DispatchStatus::kTypeMismatch) {
    const size_t i = source.failed();
    const char type = entry.paramTypes[i];
    output.line = std::string(entry.name) + ": argument " + std::to_string(i + 1) + " (" +
                  ParamName(entry, i) + ", " + TypeName(type) + ") does not convert: '" +
                  source.value(i) + "' is not " +
                  (static_cast<uint8_t>(type) == kTypeInt ? "a 32-bit decimal integer"
                                                          : "a number");
    return output;
  }
  if (status != DispatchStatus::kOk) {
    output.line = std::string(entry.name) + ": " + DispatchStatusMessage(status);
    return output;
  }
  if (gated && gate->Lost(problem)) {
    output.line = std::string(entry.name) + ": " + problem;
    return output;
  }
  output.ok = true;
  output.method = &entry;
  output.args.resize(ParamCount(entry));
  for (size_t i = 0; i < output.args.size(); ++i) {
    switch (static_cast<uint8_t>(entry.paramTypes[i])) {
      case kTypeInt: source.GetInt(i, output.args[i].i); break;
      case kTypeFloat: source.GetFloat(i, output.args[i].f); break;
      case kTypeText: source.GetText(i, output.args[i].text); break;
      default: break;
    }
  }
  switch (result.type) {
    case kTypeString:
      output.line = HasFlag(entry, kGbkResult)
                        ? ConvertText(result.text, TextCode::kGbk, TextCode::kUtf8)
                        : result.text;
      break;
    case kTypeInt: output.line = std::to_string(result.i); break;
    case kTypeBool: output.line = result.b ? "true" : "false"; break;
    default: {
      std::string line;
      for (const OutValue& v : source.outs()) {
        if (v.kind == OutValue::Kind::Unset) continue;
        if (!line.empty()) line += ' ';
        line += FormatOut(v);
      }
      output.line = line;
      break;
    }
  }
  return output;
}

}  // namespace vesk::cli
