#include "help.h"

#include <cstdio>

#include "commands.h"
#include "options.h"
#include "plugin/method_table.h"
#include "spelling.h"

#ifndef VESK_VERSION
#define VESK_VERSION "unknown"
#endif

namespace vesk::cli {
namespace {

// One example call of each method. The screen methods run on screen.png,
// the picture that the guide's examples use (docs/examples/screen.scene);
// the command-line tests run every example here and compare its answer.
struct Example {
  MethodId id;
  const char* args;    // after the method name
  const char* answer;  // the line it prints
  const char* guide;   // the section of docs/guide.md about the method
};

const Example kExamples[] = {
    {MethodId::kGetPluginDescription, "GetRGB",
     "把红绿蓝分量转化为颜色RGB值(R<10进制>,G<10进制>,B<10进制>)[返回16进制颜色]",
     "the-description-texts-and-the-language-file"},
    {MethodId::kGetPluginInterpretTemplate, "ColorToRGB",
     "分解颜色$1的RGB值，保存到变量（$2，$3，$4）中",
     "the-description-texts-and-the-language-file"},
    {MethodId::kColorToRGB, "3C14DC", "220 20 60",
     "reading-and-converting-colors"},
    {MethodId::kGetRGB, "220 20 60", "3C14DC",
     "color-text-bbggrr"},
    {MethodId::kColorToHSL, "3C14DC", "232 200 113",
     "reading-and-converting-colors"},
    {MethodId::kCountColor, "2 24 6 24 D9904A 0.95", "4",
     "counting-pixels-countcolor"},
    {MethodId::kFindMutiColor, "0 0 63 47 D9904A '16|12|FFFFFF' 1.0", "20|2",
     "multi-point-patterns-findmulticolor-and-findmulticolorex"},
    {MethodId::kFindMultiColor, "0 0 63 47 D9904A '16|12|FFFFFF' 1.0", "20|2",
     "multi-point-patterns-findmulticolor-and-findmulticolorex"},
    {MethodId::kFindMutiColorEx, "0 0 63 47 D9904A '16|12|FFFFFF' 1.0 0", "25|3",
     "multi-point-patterns-findmulticolor-and-findmulticolorex"},
    {MethodId::kFindMultiColorEx, "0 0 63 47 D9904A '16|12|FFFFFF' 1.0 0", "25|3",
     "multi-point-patterns-findmulticolor-and-findmulticolorex"},
    {MethodId::kFindShape, "0 0 63 47 '1|0|1,0|1|1,-1|0|0,0|-1|0' 1.0", "20|2",
     "shapes-findshape"},
    {MethodId::kGetPixelColor, "20 2 0", "D9904A",
     "reading-and-converting-colors"},
    {MethodId::kFindColor, "0 0 10 10 0000FF 3 1.0", "8|9",
     "finding-one-color-findcolor-and-the-four-directions"},
    {MethodId::kFindColorBlock, "0 0 63 47 D9904A 4 4 3 1.0", "46|14",
     "solid-blocks-findcolorblock"},
    {MethodId::kCountBlockNum, "50 0 63 20 00FF00 1.0", "3",
     "connected-blocks-countblocknum-and-getblockrange"},
    {MethodId::kGetBlockRange, "50 0 63 20 00FF00 1.0", "54,12,2,2|60,6,1,4|52,2,3,2",
     "connected-blocks-countblocknum-and-getblockrange"},
    {MethodId::kIsDisplayDead, "0 0 63 47 100", "true",
     "waiting-for-the-screen-isdisplaydead"},
};

// What each parameter takes, by its name; the offsets text of the
// multi-point searches and the shape text of FindShape share the name
// cmpColor and are told apart by the method.
struct ParamNote {
  const char* name;
  const char* note;
};

const ParamNote kParamNotes[] = {
    {"bstrItemName", "a method name as listed here (letter case counts), or \"\" for the plug-in"},
    {"rgb", "color text, BBGGRR, read as one hexadecimal number from its start"},
    {"R", "red, 0 to 255"},
    {"G", "green, 0 to 255"},
    {"B", "blue, 0 to 255"},
    {"iLeft", "left edge, inclusive"},
    {"iTop", "top edge, inclusive"},
    {"iRight", "right edge, inclusive"},
    {"iBottom", "bottom edge, inclusive"},
    {"nLeft", "left edge, inclusive"},
    {"nTop", "top edge, inclusive"},
    {"nRight", "right edge, inclusive"},
    {"nBottom", "bottom edge, inclusive"},
    {"strColor", "color text, BBGGRR (of the first point); a leading # is skipped"},
    {"ptszColor", "color text, BBGGRR; only its last six characters count"},
    {"Similar", "1.0 exact; else a tolerance of (1 - Similar) x 100 on the sum of the channel differences"},
    {"fSimilarity", "1.0 exact (and so is anything above 0.9374); 0.9 accepts 2 a channel"},
    {"iType", "1 forward from the top-left, 0 backward from the bottom-right"},
    {"nDirect", "the corner the walk starts from: 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right"},
    {"nWidth", "block width in pixels"},
    {"nHeight", "block height in pixels"},
    {"nWaitTime", "milliseconds; nWaitTime / 100 polls in pairs, so it watches about half of it"},
    {"x", "column of the point"},
    {"y", "row of the point"},
    {"iStyle", "0 leaves layered windows out, any other value takes them in"},
};

const char kOffsetsNote[] =
    "points dx|dy|BBGGRR joined by \",\" (dx, dy decimal); -BBGGRR: not this color";
const char kShapeNote[] =
    "points dx|dy|1 (same color as the first point) or dx|dy|0 (different), joined by \",\"";

const char* ParamNoteOf(const MethodEntry& e, const std::string& name) {
  if (name == "cmpColor") return e.id == MethodId::kFindShape ? kShapeNote : kOffsetsNote;
  for (const ParamNote& n : kParamNotes) {
    if (name == n.name) return n.note;
  }
  return "";
}

const Example* ExampleOf(MethodId id) {
  for (const Example& e : kExamples) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

const char* ResultName(TypeCode type) {
  switch (type) {
    case kTypeString: return "text";
    case kTypeInt: return "int";
    case kTypeBool: return "true or false";
    default: return "the out-values";
  }
}

// Which screen a screen method reads: the live one (of --display where the
// build has that option) or a --screen file.
std::string ScreenSources() {
  const OptionRow* display = FindOption("--display");
  return std::string("the live one") +
         (display ? std::string(" (--display ") + display->valueName + ", else DISPLAY)" : "") +
         ", or --screen " + FindOption("--screen")->valueName;
}

void PrintSignature(const MethodEntry& e) {
  std::printf("%s", e.name);
  for (size_t i = 0; i < ParamCount(e); ++i) {
    if (IsOutParam(e, i)) continue;
    std::printf(" %s:%s", ParamName(e, i).c_str(), TypeName(e.paramTypes[i]));
  }
  std::printf("\n");
}

void PrintUsage() {
  std::printf(
      "usage: vesk-color [OPTION ...] METHOD [ARG ...]    call one method, print its answer\n"
      "       vesk-color [OPTION ...] --batch             calls from stdin, one a line\n"
      "       vesk-color help [METHOD]                    this list, or one method and an example\n"
      "Options may stand before or after the method name; \"--\" ends them.\n"
      "Colors are BBGGRR text (blue, green, red); rectangles are left top right bottom,\n"
      "inclusive. The guide for script authors is docs/guide.md.\n");
}

// "  LEFT  TEXT", with TEXT on a line of its own when LEFT is too wide.
void PrintRow(const std::string& left, const char* text) {
  if (left.size() > 20) {
    std::printf("  %s\n  %-20s %s\n", left.c_str(), "", text);
  } else {
    std::printf("  %-20s %s\n", left.c_str(), text);
  }
}

void PrintOptions() {
  std::printf("\noptions:\n");
  for (size_t i = 0; i < kOptionCount; ++i) {
    const OptionRow& o = kOptions[i];
    std::string left = o.name;
    if (o.valueName != nullptr) left += std::string(" ") + o.valueName;
    PrintRow(left, o.help);
  }
}

void PrintCommands() {
  std::printf("\ncommands (in place of a method):\n");
  for (size_t i = 0; i < kCommandCount; ++i) {
    const CommandRow& c = kCommands[i];
    PrintRow(std::string(c.name) + " " + c.usage, c.summary);
  }
}

void PrintMethodLine(const MethodEntry& e) {
  std::printf("  ");
  PrintSignature(e);
  if (HasFlag(e, kOutParams)) {
    std::printf("      prints \"%s\": %s\n", OutParamNames(e).c_str(), e.summary);
  } else {
    std::printf("      %s\n", e.summary);
  }
}

int ShowMethod(const MethodEntry& e) {
  PrintSignature(e);
  std::printf("  answers (%s): %s\n", ResultName(e.resultType), e.summary);
  if (HasFlag(e, kOutParams)) {
    std::printf("  on the command line it takes the color text alone and prints %s\n",
                OutParamNames(e).c_str());
  }
  if (HasFlag(e, kGbkResult)) {
    std::printf("  the text is GBK in the plug-in; printed here as UTF-8\n");
  }
  if (HasFlag(e, kReadsScreen)) std::printf("  reads the screen: %s\n", ScreenSources().c_str());
  std::printf("  parameters:\n");
  for (size_t i = 0; i < ParamCount(e); ++i) {
    if (IsOutParam(e, i)) continue;
    const std::string name = ParamName(e, i);
    std::printf("    %-13s %-6s %s\n", name.c_str(), TypeName(e.paramTypes[i]),
                ParamNoteOf(e, name));
  }
  if (const Example* ex = ExampleOf(e.id)) {
    std::printf("  example (the guide's screen.png, docs/examples/screen.scene):\n"
                "    $ vesk-color %s%s %s\n    %s\n",
                HasFlag(e, kReadsScreen) ? "--screen screen.png " : "", e.name, ex->args,
                ex->answer);
    std::printf("  more: docs/guide.md#%s\n", ex->guide);
  }
  return 0;
}

}  // namespace

int ShowHelp(const std::vector<std::string>& words) {
  if (words.empty()) {
    PrintUsage();
    PrintOptions();
    PrintCommands();
    std::printf("\nmethods (any letter case; int is 32-bit decimal, float a number such as 0.9):\n");
    for (int id = 1; id <= kMethodCount; ++id) PrintMethodLine(*FindMethod(id));
    return 0;
  }
  if (words.size() > 1) {
    std::fprintf(stderr, "vesk-color: help takes one method name, not %zu words\n",
                 words.size());
    return 2;
  }
  const int id = ResolveMethodName(words[0]);
  if (id != 0) return ShowMethod(*FindMethod(id));
  if (const CommandRow* c = FindCommand(words[0])) {
    std::printf("vesk-color %s %s\n  %s\n", c->name, c->usage, c->summary);
    return 0;
  }
  std::fprintf(stderr, "vesk-color: unknown method '%s'%s; vesk-color --help lists the methods\n",
               words[0].c_str(), MethodHint(words[0]).c_str());
  return 2;
}

int ShowVersion() {
  std::printf("vesk-color %s\n", VESK_VERSION);
  return 0;
}

}  // namespace vesk::cli
