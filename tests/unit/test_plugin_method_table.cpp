/*
 * Checks a table of plugin methods and the Dispatch call that runs one of them by number. The
 * table tests look entries up by position, by name and by MethodId, and compare each entry's type
 * codes, names, flags and type library numbers with fixed lists. The Dispatch tests feed it a
 * ScriptArguments, which converts script-like values on request, counts the conversions and
 * records the out-values written back. They then read the status, the CallResult, the recorded
 * out-values and, where asked for, the converted arguments. Refused calls are also checked for
 * leaving all of these as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "plugin/method_table.h"

namespace vesk {
namespace {

// Arguments held as they would come from a script: each either a number, a
// text, or an out-reference slot. Conversions follow the automation rules in
// miniature: numbers convert to text and text of digits to numbers.
struct ScriptValue {
  // kRef takes an out-value. kPlainForRef is an ordinary value passed where a reference belongs:
  // the call goes through, but nothing is written back.
  enum Kind { kNumber, kText, kRef, kPlainForRef } kind;
  double number = 0;
  std::string text;
};

// Dispatch pulls its inputs through the Get functions and hands results back through SetOut. The
// out-values go to a separate vector, so a test can tell a slot that was written from one that was
// skipped.
class ScriptArguments : public ArgumentSource {
 public:
  explicit ScriptArguments(std::vector<ScriptValue> values)
      : values_(std::move(values)), outs(values_.size()) {}
  size_t Count() const override { return values_.size(); }
  // The count goes up before the kind is checked, so a refused conversion counts too. Text is
  // refused even when it holds digits.
  bool GetInt(size_t i, int32_t& v) override {
    ++conversions;
    if (values_[i].kind != ScriptValue::kNumber) return false;
    v = static_cast<int32_t>(values_[i].number);
    return true;
  }
  bool GetFloat(size_t i, float& v) override {
    ++conversions;
    if (values_[i].kind != ScriptValue::kNumber) return false;
    v = static_cast<float>(values_[i].number);
    return true;
  }
  // A number goes through long first, so 255 becomes "255" and not "255.000000"; a fraction is cut
  // off. Both reference kinds fail here, which is how a reference in a text position becomes a
  // type mismatch.
  bool GetText(size_t i, std::string& v) override {
    ++conversions;
    if (values_[i].kind == ScriptValue::kText) { v = values_[i].text; return true; }
    if (values_[i].kind == ScriptValue::kNumber) { v = std::to_string(static_cast<long>(values_[i].number)); return true; }
    return false;
  }
  // Every kind is accepted, so a type mismatch in these tests can come only from one of the Get
  // functions.
  bool CheckOut(size_t) override { return true; }
  void SetOut(size_t i, const OutValue& v) override {
    if (values_[i].kind == ScriptValue::kRef) outs[i] = v;  // a plain value drops it
  }
  // Must stay declared before outs: members are initialized in declaration order, and outs takes
  // its size from this vector after the constructor's argument has been moved into it.
  std::vector<ScriptValue> values_;
  // One slot for each argument, at the same index, inputs included. A slot that SetOut never fills
  // keeps the kind Unset.
  std::vector<OutValue> outs;
  int conversions = 0;
};

ScriptValue Num(double v) { return {ScriptValue::kNumber, v, {}}; }
ScriptValue Text(const char* t) { return {ScriptValue::kText, 0, t}; }
ScriptValue Ref() { return {ScriptValue::kRef, 0, {}}; }
ScriptValue Plain() { return {ScriptValue::kPlainForRef, 0, {}}; }

std::string InCase(std::string name, int (*change)(int)) {
  // The cast to unsigned char is needed because the cctype functions are undefined for negative
  // values other than EOF, and a plain char may be negative.
  for (char& c : name) c = static_cast<char>(change(static_cast<unsigned char>(c)));
  return name;
}

TEST(MethodTable, NamesResolveToTheirPositionsInAnyCase) {
  // The first 17 identifiers never change; methods added later follow them.
  const char* names[] = {
      "Get_Plugin_Description", "Get_Plugin_Interpret_Template", "ColorToRGB",
      "GetRGB", "ColorToHSL", "CountColor", "FindMutiColor", "FindMultiColor",
      "FindMutiColorEx", "FindMultiColorEx", "FindShape", "GetPixelColor",
      "FindColor", "FindColorBlock", "CountBlockNum", "GetBlockRange",
      "IsDisplayDead"};
  // Stops the test here if the table is shorter, since FindMethod gives null past the end and the
  // next loop dereferences its result.
  ASSERT_GE(kMethodCount, 17);
  for (int i = 0; i < 17; ++i) EXPECT_STREQ(FindMethod(i + 1)->name, names[i]);
  for (int id = 1; id <= kMethodCount; ++id) {
    const std::string name = FindMethod(id)->name;
    EXPECT_EQ(ResolveMethodName(name), id) << name;
    EXPECT_EQ(ResolveMethodName(InCase(name, std::tolower)), id) << name;
    EXPECT_EQ(ResolveMethodName(InCase(name, std::toupper)), id) << name;
  }
  // Neither a shortened nor a lengthened name may match: the comparison has to cover the whole
  // text.
  EXPECT_EQ(ResolveMethodName("FindColo"), 0);
  EXPECT_EQ(ResolveMethodName("FindColorX"), 0);
  EXPECT_EQ(ResolveMethodName(""), 0);
  // Ten characters, the last one a NUL. A comparison that stopped at the NUL would take this for
  // FindColor, so the length has to count as well.
  EXPECT_EQ(ResolveMethodName(std::string("FindColor\0", 10)), 0);
  EXPECT_EQ(FindMethod(0), nullptr);
  EXPECT_EQ(FindMethod(kMethodCount + 1), nullptr);
  EXPECT_EQ(FindMethod(-1), nullptr);
}

TEST(MethodTable, TypeCodesOfEveryEntry) {
  // One character in params stands for one parameter: 0x03 int, 0x04 float, 0x0E text, 0x4C out.
  // Row 13 thus reads as four ints, a text, an int and a float, seven parameters in all.
  struct Row { int id; std::string params; TypeCode result; };
  const Row rows[] = {
      {1, "\x0E", kTypeString}, {2, "\x0E", kTypeString},
      {3, "\x0E\x4C\x4C\x4C", kTypeNone}, {4, "\x03\x03\x03", kTypeString},
      {5, "\x0E\x4C\x4C\x4C", kTypeNone}, {6, "\x03\x03\x03\x03\x0E\x04", kTypeInt},
      {7, "\x03\x03\x03\x03\x0E\x0E\x04", kTypeString},
      {8, "\x03\x03\x03\x03\x0E\x0E\x04", kTypeString},
      {9, "\x03\x03\x03\x03\x0E\x0E\x04\x03", kTypeString},
      {10, "\x03\x03\x03\x03\x0E\x0E\x04\x03", kTypeString},
      {11, "\x03\x03\x03\x03\x0E\x04", kTypeString}, {12, "\x03\x03\x03", kTypeString},
      {13, "\x03\x03\x03\x03\x0E\x03\x04", kTypeString},
      {14, "\x03\x03\x03\x03\x0E\x03\x03\x03\x04", kTypeString},
      {15, "\x03\x03\x03\x03\x0E\x04", kTypeInt},
      {16, "\x03\x03\x03\x03\x0E\x04", kTypeString},
      {17, "\x03\x03\x03\x03\x03", kTypeBool},
  };
  for (const Row& row : rows) {
    const MethodEntry* e = FindMethod(row.id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::string(e->paramTypes), row.params) << e->name;
    EXPECT_EQ(ParamCount(*e), row.params.size()) << e->name;
    EXPECT_EQ(e->resultType, row.result) << e->name;
  }
}

// The type library's identifiers of the methods it lists, which are not the
// object's; the aliases are not in it.
TEST(MethodTable, TypeLibraryIdentifiers) {
  // Numbers start again at 1 in each interface and pass over the aliases, so they drift from the
  // object's own: ColorToRGB is 3 on the object and 1 here, FindMultiColor is 8 and 5. An alias
  // has a null interface and the number 0.
  struct Row { MethodId id; const char* interface; int typeLibId; };
  const Row rows[] = {
      {MethodId::kGetPluginDescription, "IVeskPluginStandard", 1},
      {MethodId::kGetPluginInterpretTemplate, "IVeskPluginStandard", 2},
      {MethodId::kColorToRGB, "IVeskPlugin", 1}, {MethodId::kGetRGB, "IVeskPlugin", 2},
      {MethodId::kColorToHSL, "IVeskPlugin", 3}, {MethodId::kCountColor, "IVeskPlugin", 4},
      {MethodId::kFindMutiColor, nullptr, 0}, {MethodId::kFindMultiColor, "IVeskPlugin", 5},
      {MethodId::kFindMutiColorEx, nullptr, 0}, {MethodId::kFindMultiColorEx, "IVeskPlugin", 6},
      {MethodId::kFindShape, "IVeskPlugin", 7}, {MethodId::kGetPixelColor, "IVeskPlugin", 8},
      {MethodId::kFindColor, "IVeskPlugin", 9}, {MethodId::kFindColorBlock, "IVeskPlugin", 10},
      {MethodId::kCountBlockNum, "IVeskPlugin", 11}, {MethodId::kGetBlockRange, "IVeskPlugin", 12},
      {MethodId::kIsDisplayDead, "IVeskPlugin", 13},
  };
  for (const Row& row : rows) {
    const MethodEntry& e = MethodOf(row.id);
    EXPECT_EQ(e.typeLibId, row.typeLibId) << e.name;
    if (row.interface == nullptr) {
      EXPECT_EQ(e.typeLibInterface, nullptr) << e.name;
    } else {
      ASSERT_NE(e.typeLibInterface, nullptr) << e.name;
      EXPECT_STREQ(e.typeLibInterface, row.interface) << e.name;
    }
  }
}

// Hosts read what a method needs from its entry: the names must cover every
// parameter, and the flags must agree with the types; help finds a note for
// every parameter it shows and an example; no two entries share an
// identifier of the type library.
TEST(MethodTable, EntriesDescribeThemselves) {
  std::vector<std::string> typeLibMembers;
  for (int id = 1; id <= kMethodCount; ++id) {
    const MethodEntry& e = *FindMethod(id);
    EXPECT_EQ(static_cast<int>(e.id), id) << e.name;
    // Compares addresses, so lookup by MethodId and lookup by position must lead to the same entry
    // and not merely to equal ones.
    EXPECT_EQ(&MethodOf(e.id), &e) << e.name;
    const size_t count = ParamCount(e);
    for (size_t i = 0; i < count; ++i) {
      EXPECT_FALSE(ParamName(e, i).empty()) << e.name << " " << i;
      // An out parameter needs a name but no note.
      if (!IsOutParam(e, i)) {
        EXPECT_STRNE(e.paramNotes[i], "") << e.name << " " << i;
      }
    }
    // One past the last parameter gives an empty name, so the list of names may not be longer than
    // the type codes.
    EXPECT_EQ(ParamName(e, count), "") << e.name;
    const bool hasOut = std::string(e.paramTypes).find('\x4C') != std::string::npos;
    EXPECT_EQ(HasFlag(e, kOutParams), hasOut) << e.name;
    EXPECT_NE(std::string(e.summary), "") << e.name;
    EXPECT_NE(std::string(e.exampleAnswer), "") << e.name;
    EXPECT_NE(std::string(e.guideSection), "") << e.name;
    // Both sides are true or both false: an entry has an interface exactly when it has a number in
    // it.
    EXPECT_EQ(e.typeLibInterface == nullptr, e.typeLibId == 0) << e.name;
    if (e.typeLibInterface != nullptr) {
      // The number alone would not do as a key, because both interfaces have a member 1; the
      // interface name keeps the two apart.
      typeLibMembers.push_back(std::string(e.typeLibInterface) + " " + std::to_string(e.typeLibId));
    }
  }
  std::sort(typeLibMembers.begin(), typeLibMembers.end());
  // Sorting has put equal keys side by side, so finding no equal neighbours means there are no
  // duplicates at all.
  EXPECT_EQ(std::adjacent_find(typeLibMembers.begin(), typeLibMembers.end()), typeLibMembers.end());
  EXPECT_EQ(ParamName(MethodOf(MethodId::kFindColor), 5), "nDirect");
  EXPECT_TRUE(HasFlag(MethodOf(MethodId::kIsDisplayDead), kReadsScreen));
  EXPECT_FALSE(HasFlag(MethodOf(MethodId::kGetRGB), kReadsScreen));
  EXPECT_TRUE(HasFlag(MethodOf(MethodId::kGetPluginDescription), kGbkResult));
  EXPECT_FALSE(HasFlag(MethodOf(MethodId::kGetRGB), kGbkResult));
}

// The parameters that a caller gives a value, and the out-values' names.
TEST(MethodTable, InputAndOutParameters) {
  const MethodEntry& rgb = MethodOf(MethodId::kColorToRGB);
  EXPECT_EQ(InputParamCount(rgb), 1u);
  EXPECT_EQ(InputParamNames(rgb), "rgb");
  EXPECT_EQ(OutParamNames(rgb), "R G B");
  EXPECT_TRUE(IsOutParam(rgb, 1));
  EXPECT_FALSE(IsOutParam(rgb, 0));
  const MethodEntry& find = MethodOf(MethodId::kFindColor);
  EXPECT_EQ(InputParamCount(find), 7u);
  EXPECT_EQ(InputParamNames(find), "nLeft nTop nRight nBottom ptszColor nDirect fSimilarity");
  EXPECT_EQ(OutParamNames(find), "");
  EXPECT_STREQ(TypeName(find.paramTypes[4]), "text");
  EXPECT_STREQ(TypeName(find.paramTypes[6]), "float");
  EXPECT_STREQ(TypeName(rgb.paramTypes[3]), "out");
  EXPECT_STREQ(TypeName(find.paramTypes[0]), "int");
}

class DispatchTest : public ::testing::Test {
 protected:
  // Declared before host, which is constructed from it. Each test gets a fresh pair, as gtest
  // builds a new fixture object every time.
  test::FakePlatform platform{4, 4};
  Host host{platform, nullptr, std::string()};
};

TEST_F(DispatchTest, OutValuesReplaceTheCallersReferences) {
  ScriptArguments rgb({Text("0000FF"), Ref(), Ref(), Ref()});
  CallResult result;
  ASSERT_EQ(Dispatch(host, 3, rgb, result), DispatchStatus::kOk);
  EXPECT_EQ(result.type, kTypeNone);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(rgb.outs[i].kind, OutValue::Kind::Int32);
  // The color text runs blue, green, red, so "0000FF" is pure red: 255, 0, 0 at argument positions
  // 1 to 3.
  EXPECT_EQ(rgb.outs[1].i, 255);
  EXPECT_EQ(rgb.outs[2].i, 0);
  EXPECT_EQ(rgb.outs[3].i, 0);

  ScriptArguments hsl({Text("0000FF"), Ref(), Ref(), Ref()});
  ASSERT_EQ(Dispatch(host, 5, hsl, result), DispatchStatus::kOk);
  // This method sets doubles where ColorToRGB sets 32-bit integers, so the kind is checked before
  // the d member is read.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(hsl.outs[i].kind, OutValue::Kind::Double);
  EXPECT_EQ(hsl.outs[1].d, 0.0);
  EXPECT_EQ(hsl.outs[2].d, 240.0);
  EXPECT_EQ(hsl.outs[3].d, 120.0);
}

TEST_F(DispatchTest, PlainValuesForReferencesAreAcceptedAndKeepTheirValue) {
  ScriptArguments args({Text("0000FF"), Plain(), Ref(), Plain()});
  CallResult result;
  ASSERT_EQ(Dispatch(host, 3, args, result), DispatchStatus::kOk);
  // The dropped values on either side do not keep the real reference between them from being
  // filled.
  EXPECT_EQ(args.outs[1].kind, OutValue::Kind::Unset);
  EXPECT_EQ(args.outs[2].kind, OutValue::Kind::Int32);
  EXPECT_EQ(args.outs[3].kind, OutValue::Kind::Unset);
}

TEST_F(DispatchTest, BoundaryErrorsComeBeforeTheMethodRuns) {
  struct Row {
    int id;
    std::vector<ScriptValue> args;
    DispatchStatus status;
  };
  // The rows go through the checks in turn: unknown number, wrong count, then a value that will
  // not convert. In the last row the first Ref fails as text; the other three are in out positions
  // and would pass.
  const Row rows[] = {
      {0, {}, DispatchStatus::kMemberNotFound},
      {kMethodCount + 1, {}, DispatchStatus::kMemberNotFound},
      {-5, {}, DispatchStatus::kMemberNotFound},
      {4, {Num(1), Num(2)}, DispatchStatus::kBadParamCount},
      {4, {Num(1), Num(2), Num(3), Num(4)}, DispatchStatus::kBadParamCount},
      {3, {Text("FF")}, DispatchStatus::kBadParamCount},
      {4, {Num(1), Text("x"), Num(3)}, DispatchStatus::kTypeMismatch},
      {3, {Ref(), Ref(), Ref(), Ref()}, DispatchStatus::kTypeMismatch},
  };
  for (const Row& row : rows) {
    ScriptArguments args(row.args);
    CallResult result;
    // A marker: a refused call must leave the caller's result as it found it.
    result.text = "untouched";
    EXPECT_EQ(Dispatch(host, row.id, args, result), row.status) << row.id;
    EXPECT_EQ(result.text, "untouched");
    for (const OutValue& v : args.outs) EXPECT_EQ(v.kind, OutValue::Kind::Unset);
  }
}

TEST_F(DispatchTest, ArgumentsAreConvertedInOrderAndResultsTyped) {
  ScriptArguments args({Num(18), Num(171), Num(12)});
  CallResult result;
  ASSERT_EQ(Dispatch(host, ResolveMethodName("getrgb"), args, result), DispatchStatus::kOk);
  EXPECT_EQ(result.type, kTypeString);
  // 18, 171 and 12 are 0x12, 0xAB and 0x0C, written with the last argument first.
  EXPECT_EQ(result.text, "0CAB12");
  EXPECT_EQ(args.conversions, 3);

  // A number where text is expected converts, as the automation layer does.
  ScriptArguments numberAsText({Num(255), Ref(), Ref(), Ref()});
  ASSERT_EQ(Dispatch(host, 3, numberAsText, result), DispatchStatus::kOk);
  EXPECT_EQ(numberAsText.outs[1].i, 0x55);  // "255" read as hexadecimal
  // 0x255 has 0x55 in its lowest byte, which is red, and 0x02 in the next, which is green.
  EXPECT_EQ(numberAsText.outs[2].i, 0x02);
}

// The converted arguments come back to the caller of a call that ran, as the
// method saw them and with the out-values it set, each converted once; a
// call that Dispatch refuses hands back nothing.
TEST_F(DispatchTest, ConvertedArgumentsComeBackOnce) {
  ScriptArguments find({Num(0), Num(1), Num(3), Num(2), Num(255), Num(3), Num(0.5)});
  CallResult result;
  std::vector<Argument> converted;
  ASSERT_EQ(Dispatch(host, static_cast<int>(MethodId::kFindColor), find, result, &converted),
            DispatchStatus::kOk);
  // Seven inputs and seven conversions: asking for the converted arguments must not convert any of
  // them again.
  EXPECT_EQ(find.conversions, 7);
  ASSERT_EQ(converted.size(), 7u);
  EXPECT_EQ(converted[2].i, 3);
  EXPECT_EQ(converted[4].text, "255");
  EXPECT_EQ(converted[5].i, 3);
  EXPECT_EQ(converted[6].f, 0.5f);

  ScriptArguments rgb({Text("0000FF"), Ref(), Plain(), Ref()});
  ASSERT_EQ(Dispatch(host, static_cast<int>(MethodId::kColorToRGB), rgb, result, &converted),
            DispatchStatus::kOk);
  // The vector still held seven entries from the call before, so a size of 4 shows that the old
  // contents are replaced and not added to.
  ASSERT_EQ(converted.size(), 4u);
  EXPECT_EQ(converted[0].text, "0000FF");
  // Position 2 was a plain value, whose write-back ScriptArguments drops, yet the converted
  // argument still carries what the method set.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(converted[i].out.kind, OutValue::Kind::Int32) << i;
  EXPECT_EQ(converted[1].out.i, 255);

  ScriptArguments bad({Num(1), Text("x"), Num(3)});
  // Two entries and the 77 are markers. The first argument converts before the second fails, so a
  // partly filled list would show up as a changed size or value.
  converted.assign(2, Argument());
  converted[0].i = 77;
  EXPECT_EQ(Dispatch(host, static_cast<int>(MethodId::kGetRGB), bad, result, &converted),
            DispatchStatus::kTypeMismatch);
  ASSERT_EQ(converted.size(), 2u);
  EXPECT_EQ(converted[0].i, 77);
}

}  // namespace
}  // namespace vesk
