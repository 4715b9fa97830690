/*
 * Compares how a call's arguments are read with what their writer most likely meant, and says the
 * differences. ReadingWarnings walks the parameters in order and chooses checks by parameter name;
 * the checks append finished lines to one shared list. A color or number is read twice, once by
 * the method family's reader and once strictly here (MeantColor, MeantNumber), and a line results
 * when the two disagree or the strict reading fails. A feature string goes token by token through
 * FeatureCheck, which gathers its findings into a single line. SayWarnings then prints the list,
 * drops it or turns its first line into the call's error.
 */
#include "warnings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "capture/display_snapshot.h"
#include "color/color_text.h"
#include "color/similarity.h"
#include "color/text_readers.h"
#include "color/tolerance.h"
#include "image/picture.h"
#include "plugin/ascii_case.h"
#include "quoted.h"
#include "snapshot/feature_string.h"
#include "snapshot/group_test.h"

namespace vesk::cli {
namespace {

// ---- what a text most likely means ------------------------------------------

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The text without the white space around it.
std::string_view Trimmed(std::string_view t) {
  while (!t.empty() && IsCSpace(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsCSpace(t.back())) t.remove_suffix(1);
  return t;
}

// True for an empty text as well, so callers test the length or emptiness themselves.
bool AllHex(std::string_view t) {
  for (char c : t) {
    if (!IsHexDigit(c)) return false;
  }
  return true;
}

bool SixDigits(std::string_view t) { return t.size() == 6 && AllHex(t); }

// The pixel word of six digits BBGGRR (byte 0 from the first pair).
uint32_t WordOfDigits(std::string_view six) {
  // The copy gives StrToL32 the terminating zero that a view into a longer text lacks.
  return PixelWordOfValue(static_cast<uint32_t>(StrToL32(std::string(six).c_str(), 16)));
}

// The same color with its first and last pair swapped: #RRGGBB as BBGGRR.
uint32_t SwappedPairs(uint32_t word) {
  // The middle pair stays in place, so 0x112233 becomes 0x332211, and a second swap gives the
  // first word back. A word whose outer pairs are equal, such as 0x336633, does not change.
  return ((word & 0xFFu) << 16) | (word & 0xFF00u) | ((word >> 16) & 0xFFu);
}

// A color as a method reads it: its pixel word, and for a point of a
// pattern whether it must not have that color.
struct ColorReading {
  uint32_t word = 0;
  bool negative = false;
};

bool operator==(const ColorReading& a, const ColorReading& b) {
  return a.word == b.word && a.negative == b.negative;
}

std::string Shown(const ColorReading& c) {
  if (c.negative) return "-" + FormatColorWord(c.word) + " (not that color)";
  return FormatColorWord(c.word) + (c.word == 0 ? " (black)" : "");
}

// Six hexadecimal digits BBGGRR, with white space around them, an 0x before
// them and, where the text allows one, a "-" before that: what a color text
// most likely means. False for any other text.
bool MeantColor(std::string_view text, bool minusAllowed, ColorReading& meant) {
  // The minus comes off before the 0x, so "-0x0000FF" is understood and "0x-0000FF" is not. On
  // failure `negative` may already be set while `word` is untouched, so `meant` counts only after
  // true.
  std::string_view t = Trimmed(text);
  meant.negative = minusAllowed && !t.empty() && t[0] == '-';
  if (meant.negative) t.remove_prefix(1);
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t.remove_prefix(2);
  if (!SixDigits(t)) return false;
  meant.word = WordOfDigits(t);
  return true;
}

struct ColorName {
  const char* name;
  const char* text;
};
// The texts are in BBGGRR order, which is why red is 0000FF and blue FF0000.
const ColorName kColorNames[] = {
    {"black", "000000"},  {"white", "FFFFFF"}, {"red", "0000FF"},
    {"green", "00FF00"},  {"blue", "FF0000"},  {"yellow", "00FFFF"},
    {"cyan", "FFFF00"},   {"magenta", "FF00FF"}, {"gray", "808080"},
    {"grey", "808080"},
};

constexpr const char kSixDigits[] = "color text is six hexadecimal digits, BBGGRR";

// What a color text that is no six digits is most likely: a color's name,
// or digits of another count ("" for anything else).
std::string ColorHint(std::string_view t) {
  // Names are tried before digits. A text such as "FFF" is no name but wholly hexadecimal, so the
  // hint is that it has 3 digits.
  for (const ColorName& n : kColorNames) {
    if (EqualsIgnoringAsciiCase(t, n.name)) return std::string(": ") + n.name + " is " + n.text;
  }
  if (!t.empty() && AllHex(t)) return "; this has " + std::to_string(t.size());
  return "";
}

// How a color text reads and how to write it, or "" when it reads as written.
std::string ColorFinding(std::string_view text, const ColorReading& read, bool minusAllowed) {
  // Tries three guesses in turn: six digits with something around them, a "#" with six digits,
  // then anything else with a hint. The caller passes in the reading already made, so the same
  // text can give a finding for one method family and none for another.
  const std::string reads = "reads as " + Shown(read);
  ColorReading meant;
  if (MeantColor(text, minusAllowed, meant)) {
    // Spaces or an 0x that did not change the result are not worth a warning.
    if (meant == read) return "";
    // The sign of the number carries the "not", and zero has no sign, so this wish is lost in the
    // reading. It gets its own text because rewriting the digits would not help.
    if (meant.negative && meant.word == 0) {
      return reads + ": -000000 is the number 0, so the point must be black; a point that "
                     "must not be black cannot be asked for";
    }
    return reads + "; " + kSixDigits + ", with nothing around them";
  }
  const std::string_view t = Trimmed(text);
  if (t.size() == 7 && t[0] == '#' && SixDigits(t.substr(1))) {
    const ColorReading asWritten{WordOfDigits(t.substr(1)), false};
    const uint32_t picker = SwappedPairs(asWritten.word);
    // Silent only when the text was read as BBGGRR and the order of the pairs makes no difference,
    // as with #336633. For #FF0000 the two orders give different colors, so the swapped 0000FF is
    // offered even when the reading matches the digits.
    if (read == asWritten && picker == asWritten.word) return "";
    std::string s = reads + (read == asWritten ? " (BBGGRR)" : "") +
                    "; if it is #RRGGBB, as color pickers write it, did you mean " +
                    FormatColorWord(picker) + "?";
    if (!(read == asWritten)) s += " As BBGGRR write " + FormatColorWord(asWritten.word) + ".";
    return s;
  }
  return reads + "; " + kSixDigits + ColorHint(t);
}

// ---- parameters by name -------------------------------------------------------

int ParamIndex(const MethodEntry& entry, const char* name) {
  // Gives -1 when the method has no such parameter, which callers also use to tell method families
  // apart.
  for (size_t i = 0; i < ParamCount(entry); ++i) {
    if (ParamName(entry, i) == name) return static_cast<int>(i);
  }
  return -1;
}

// Quotes the text as it was given, while the checks judge the converted argument in `args`.
std::string Lead(const GivenCall& call, size_t i) {
  return std::string(call.entry.name) + ": " + ParamName(call.entry, i) + " " +
         Quoted(call.given[i]) + " ";
}

// ---- color texts ----------------------------------------------------------------

// The color parameters and their family's reader, as pixel words.
struct ColorParam {
  const char* name;
  uint32_t (*read)(const std::string& text);
};

// Blue goes to byte 0, green to byte 1 and red to byte 2, the layout of the words that the strict
// reading is compared with.
uint32_t ReadConversion(const std::string& text) {
  const Rgb rgb = ReadColorText(text.c_str());
  return static_cast<uint32_t>(rgb.blue) | (static_cast<uint32_t>(rgb.green) << 8) |
         (static_cast<uint32_t>(rgb.red) << 16);
}

// The target's bytes keep their order, byte 0 lowest, so the result can be compared with
// WordOfDigits.
uint32_t ReadRegion(const std::string& text) {
  const ColorTarget t = ParseColorTarget(text.c_str());
  return static_cast<uint32_t>(t.bytes[0]) | (static_cast<uint32_t>(t.bytes[1]) << 8) |
         (static_cast<uint32_t>(t.bytes[2]) << 16);
}

uint32_t ReadSnapshot(const std::string& text) { return ReadColorWord(text.c_str()); }

const ColorParam kColorParams[] = {
    {"rgb", ReadConversion},      // ColorToRGB, ColorToHSL: a number from the start
    {"ptszColor", ReadRegion},    // the whole-screen searches: the last six characters
    {"strColor", ReadSnapshot},   // the multi-point family: "#" and blanks skipped
};

void CheckColor(const GivenCall& call, size_t i, const ColorParam& param,
                std::vector<std::string>& out) {
  const std::string& text = call.args[i].text;
  // These parameters cannot ask for "not that color", so a minus is not allowed for: "-0000FF"
  // gets the general advice on six digits.
  const std::string finding = ColorFinding(text, ColorReading{param.read(text), false}, false);
  if (!finding.empty()) out.push_back(Lead(call, i) + finding);
}

// A picture text with a "|*" that does not end it as the picture searches
// read a color left out ("|*" and six hexadecimal digits): the whole text
// is the file's path and every pixel is compared.
void CheckPictureText(const GivenCall& call, size_t i, std::vector<std::string>& out) {
  const std::string& text = call.args[i].text;
  // The last "|*" counts, as the color is expected at the end of the text. A text without the mark
  // is a plain path and gives no warning.
  const size_t mark = text.rfind("|*");
  if (mark == std::string::npos || ReadPictureText(text).ignores) return;
  const std::string_view color = Trimmed(std::string_view(text).substr(mark + 2));
  std::string finding =
      "reads as a file's path as it stands, with no color left out; a color left out is '|*' "
      "and six hexadecimal digits, BBGGRR, at the end of the text";
  ColorReading meant;
  // The digits themselves are good here, so what stands around them, such as a space or an 0x,
  // kept the ending from being accepted.
  if (MeantColor(color, false, meant)) {
    finding += ", with nothing around them";
  } else if (color.size() == 7 && color[0] == '#' && SixDigits(color.substr(1))) {
    // Unlike ColorFinding, this does not pass over colors that read the same in both orders: with
    // the "#" the ending was not accepted at all, so even #336633 needs rewriting.
    const uint32_t asWritten = WordOfDigits(color.substr(1));
    finding += "; if it is #RRGGBB, as color pickers write it, did you mean |*" +
               FormatColorWord(SwappedPairs(asWritten)) + "?";
  } else {
    finding += ColorHint(color);
  }
  out.push_back(Lead(call, i) + finding);
}

// ---- similarities ---------------------------------------------------------------

std::string FloatShown(double v) {
  char buffer[32];
  // %g drops trailing zeros, so 95 / 100 is shown as 0.95.
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

// fSimilarity (the whole-screen searches' threshold) or Similar and the
// picture searches' fSimilarity (read as a tolerance, ToleranceFromSimilar).
void CheckSimilarity(const GivenCall& call, size_t i, bool tolerance,
                     std::vector<std::string>& out) {
  const float v = call.args[i].f;
  // NaN fails both comparisons, so it gets past this return and must be tested for before the
  // branches on size.
  if (v >= 0.0f && v <= 1.0f) return;
  const std::string range = "a similarity is a fraction from 0, the loosest, to 1.0, the exact color";
  std::string finding;
  if (std::isnan(v)) {
    finding = "is not a number and matches nothing; " + range;
  } else if (v > 1.0f) {
    // A plain threshold above 1 can match nothing, which the -1 stands for. A tolerance is asked
    // of ToleranceFromSimilar, where a result below 0 means the same and any other is reported as
    // tolerance 0.
    const int32_t t = tolerance ? ToleranceFromSimilar(v) : -1;
    finding = std::string("is above 1 and ") +
              (t < 0 ? "matches nothing" : "reads as tolerance 0, the exact color, as 1.0 does") +
              "; " + range;
    // From 2 to 100 the number is taken for a percentage: 95 brings the question whether 0.95 was
    // meant. A value such as 1.5 gets the range alone.
    if (v >= 2.0f && v <= 100.0f) finding += ": did you mean " + FloatShown(v / 100.0) + "?";
  } else {
    finding = "is below 0";
    if (tolerance) {
      finding += " and reads as tolerance " + std::to_string(ToleranceFromSimilar(v));
    } else if (SimilarityTest(v).maxSureDifference() >= 255) {
      finding += " and accepts every color";
    }
    finding += "; " + range;
  }
  out.push_back(Lead(call, i) + finding);
}

// ---- rectangles -----------------------------------------------------------------

std::string Edges(int64_t l, int64_t t, int64_t r, int64_t b) {
  return std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
         std::to_string(b);
}

// The edges in parentheses are inclusive: a 1920 x 1080 screen is shown as 0 0 1919 1079.
std::string ScreenShown(const GivenCall& call) {
  return std::to_string(call.screenWidth) + " x " + std::to_string(call.screenHeight) +
         " screen (0 0 " + std::to_string(call.screenWidth - 1) + " " +
         std::to_string(call.screenHeight - 1) + ")";
}

// prefix "n": walked as given, each read clamped onto the screen (the
// whole-screen searches, the blocks, IsDisplayDead), or, for a picture, its
// places only where it lies wholly on the rectangle's part on the screen;
// prefix "i": fitted to the screen, then put in order (the multi-point
// family).
void CheckRectangle(const GivenCall& call, const char* prefix, bool picture,
                    std::vector<std::string>& out) {
  int index[4];
  const char* const sides[4] = {"Left", "Top", "Right", "Bottom"};
  for (int k = 0; k < 4; ++k) {
    index[k] = ParamIndex(call.entry, (std::string(prefix) + sides[k]).c_str());
    // A method that lacks one of the four edges has no rectangle of this kind to check.
    if (index[k] < 0) return;
  }
  const int32_t l = call.args[index[0]].i, t = call.args[index[1]].i;
  const int32_t r = call.args[index[2]].i, b = call.args[index[3]].i;
  const int32_t w = call.screenWidth, h = call.screenHeight;
  const bool reversed = l > r || t > b;
  // The same corners in order, left and top first. The right edge is `orr` because `or` is an
  // operator word in C++.
  const int32_t ol = l < r ? l : r, orr = l < r ? r : l;
  const int32_t ot = t < b ? t : b, ob = t < b ? b : t;
  // Edges are inclusive, so on a screen 1920 wide a left edge of 1919 still touches it and 1920
  // does not. Without a screen size nothing counts as off.
  const bool off = w > 0 && h > 0 && (orr < 0 || ob < 0 || ol >= w || ot >= h);
  const std::string lead = std::string(call.entry.name) + ": the rectangle " + Edges(l, t, r, b);
  std::string which;
  if (l > r) which = "right < left";
  if (t > b) which += std::string(which.empty() ? "" : ", ") + "bottom < top";

  if (prefix[0] == 'n') {
    // Being reversed is reported first and needs no screen size; a rectangle that is both reversed
    // and off the screen gets this line alone.
    if (reversed) {
      out.push_back(lead + " is reversed (" + which + ") and holds no pixel; write " +
                    Edges(ol, ot, orr, ob));
    } else if (off) {
      out.push_back(lead + " lies wholly off the " + ScreenShown(call) +
                    (picture ? ": it holds no place of the picture, which is searched only "
                               "where the rectangle lies on the screen"
                             : ": each of its points reads a pixel of the screen's edge"));
    }
    return;
  }
  // What an "i" rectangle reads depends on fitting it to the screen, so nothing can be said
  // without one.
  if (w <= 0 || h <= 0) return;
  // Fits the corners twice, once as given and once put in order beforehand. ClampToScreen changes
  // its arguments, hence the copies; l, t, r and b are still needed for the message.
  int32_t fl = l, ft = t, fr = r, fb = b;
  ClampToScreen(w, h, fl, ft, fr, fb);
  int32_t gl = ol, gt = ot, gr = orr, gb = ob;
  ClampToScreen(w, h, gl, gt, gr, gb);
  // When both ways give the same rectangle, the reversal did no harm and is not reported; the
  // rectangle may still be reported as off the screen.
  const bool sameAsOrdered = fl == gl && ft == gt && fr == gr && fb == gb;
  if (reversed && !sameAsOrdered) {
    out.push_back(lead + " is reversed (" + which + "): it is fitted to the screen before its " +
                  "corners are put in order and reads " + Edges(fl, ft, fr, fb) +
                  ", black off the screen; written in order, " + Edges(ol, ot, orr, ob) +
                  ", it reads " + Edges(gl, gt, gr, gb));
  } else if (off) {
    out.push_back(lead + " lies wholly off the " + ScreenShown(call) + ": it reads " +
                  Edges(fl, ft, fr, fb) + " there, black off the screen");
  }
}

// ---- feature strings --------------------------------------------------------------

// What the decimal text most likely means: an optionally signed whole
// number within 32 bits, white space around it.
bool MeantNumber(std::string_view text, int32_t& meant) {
  std::string_view t = Trimmed(text);
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  // Ten digits are enough for any 32-bit number and cannot overflow the 64-bit sum. Leading zeros
  // count too, so eleven digits are refused whatever their value.
  if (t.empty() || t.size() > 10) return false;
  int64_t v = 0;
  for (char c : t) {
    if (!IsDecimalDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  if (negative) v = -v;
  // Tested after the sign is applied, so -2147483648 passes and 2147483648 does not. `meant` is
  // written only on success.
  if (v < INT32_MIN || v > INT32_MAX) return false;
  meant = static_cast<int32_t>(v);
  return true;
}

// A feature string's third members: colors beside a first color
// (FindMultiColor, FindMultiColorEx), conditions in a shape (FindShape).
enum class Members { kColors, kConditions };

// A negative value means that the point must not have the color; GroupColorWord gives the color
// itself.
ColorReading ColorOfValue(int32_t value) { return ColorReading{GroupColorWord(value), value < 0}; }

// A terminator of 0 stands for the end of the string, which has no character to show.
std::string TokenEnd(const FeatureToken& t) {
  if (t.terminator == 0) return "ends the string";
  return std::string("ends at '") + t.terminator + "'";
}

// Collects what one feature string's groups read as and what is odd about them. It holds a
// reference to the text, and tokens are positions in it, so the text must outlive the check.
struct FeatureCheck {
  const std::string& text;
  Members members;
  std::vector<std::string> findings;  // the first few
  size_t more = 0;                    // and how many besides
  std::string reads;                  // the whole groups as read, the first few
  size_t groups = 0;

  static constexpr size_t kFindingsShown = 3;
  // Counts characters of `reads`, not groups. A group is added whole while the list is still
  // shorter, so the list can end somewhat past 64.
  static constexpr size_t kReadsShown = 64;

  void Find(std::string finding) {
    if (findings.size() < kFindingsShown) {
      findings.push_back(std::move(finding));
    } else {
      ++more;
    }
  }

  std::string TokenText(const FeatureToken& t) const {
    return Quoted(std::string_view(text).substr(t.start, t.length), 24);
  }

  // Two kinds of finding: text that is no whole number at all, and a number whose value came out
  // different. An offset written 10 but read in hexadecimal as 16 is reported; 5 is the same in
  // both bases and is not.
  void Offset(size_t group, const char* name, const FeatureToken& t) {
    int32_t meant = 0;
    const std::string what = "group " + std::to_string(group) + "'s " + name + " " + TokenText(t);
    if (!MeantNumber(std::string_view(text).substr(t.start, t.length), meant)) {
      Find(what + " reads as " + std::to_string(t.value));
    } else if (meant != t.value) {
      Find(what + " " + TokenEnd(t) + " and reads in hexadecimal as " + std::to_string(t.value));
    }
  }

  void Value(size_t group, const FeatureToken& t) {
    const std::string_view token = std::string_view(text).substr(t.start, t.length);
    const std::string g = "group " + std::to_string(group) + "'s ";
    if (members == Members::kConditions) {
      const std::string_view c = Trimmed(token);
      // The value is checked beside the text, so a lone digit that was read as something else is
      // still reported. Other spellings, such as "01", are reported even when they read as 1.
      if ((c == "1" && t.value == 1) || (c == "0" && t.value == 0)) return;
      Find(g + "condition " + TokenText(t) + (t.decimal() ? " " + TokenEnd(t) + " and" : "") +
           " reads as " + std::to_string(t.value) + ", " +
           (t.value == 1 ? "the same color" : "a different color") +
           ": a condition is 1 (the same color as the first point) or 0 (a different one)");
      return;
    }
    const ColorReading read = ColorOfValue(t.value);
    // A token read in decimal is reported unless its digits mean the same color either way, as
    // 000000 does. The message names the terminator, since the way the token ends belongs to the
    // explanation.
    if (t.decimal()) {
      ColorReading meant;
      if (MeantColor(token, true, meant) && meant == read) return;
      Find(g + "color " + TokenText(t) + " " + TokenEnd(t) + " and reads in decimal as " +
           std::to_string(t.value) + ", the color " + Shown(read));
      return;
    }
    const std::string finding = ColorFinding(token, read, true);
    if (!finding.empty()) Find(g + "color " + TokenText(t) + " " + finding);
  }

  void Group(const FeatureToken (&g)[3]) {
    // Counted before the checks, so groups are numbered from 1 in the findings, and groups beyond
    // the shown list count too.
    ++groups;
    Offset(groups, "dx", g[0]);
    Offset(groups, "dy", g[1]);
    Value(groups, g[2]);
    if (reads.size() >= kReadsShown) {
      // The final '.' marks the list as cut, so the dots are added once. A group ends in a digit
      // or a hexadecimal letter and cannot be mistaken for them.
      if (reads.back() != '.') reads += ",...";
      return;
    }
    std::string shown = std::to_string(g[0].value) + "|" + std::to_string(g[1].value) + "|";
    if (members == Members::kConditions) {
      shown += std::to_string(g[2].value);
    } else {
      // Puts the minus back before the color, so the list is in the form that a feature string is
      // written in.
      shown += (g[2].value < 0 ? "-" : "") + FormatColorWord(GroupColorWord(g[2].value));
    }
    reads += (reads.empty() ? "" : ",") + shown;
  }
};

void CheckFeatureString(const GivenCall& call, size_t i, Members members,
                        std::vector<std::string>& out) {
  const std::string& text = call.args[i].text;
  FeatureCheck check{text, members, {}, 0, {}, 0};
  FeatureToken group[3];
  size_t held = 0;
  // Gathers the tokens in threes and passes on full groups. The length ends at the first zero
  // byte, even if the std::string goes on after it.
  ForEachFeatureToken(text.c_str(), std::strlen(text.c_str()), [&](const FeatureToken& t) {
    group[held++] = t;
    if (held == 3) {
      check.Group(group);
      held = 0;
    }
  });
  // One or two tokens are left over. They are quoted from the start of the first to the end of the
  // last, with what stands between them: a final "3|4" has 2 of its 3 values.
  if (held > 0) {
    const size_t from = group[0].start;
    const size_t to = group[held - 1].start + group[held - 1].length;
    check.Find("the last group " +
               Quoted(std::string_view(text).substr(from, to - from), 24) + " has " +
               std::to_string(held) + " of its 3 values and is left out");
  }
  // Without findings the reading is not shown at all; it serves to explain them.
  if (check.findings.empty()) return;
  std::string line = Lead(call, i) + "reads as " +
                     (check.groups == 0 ? std::string("no point")
                                        : "'" + check.reads + "'" +
                                              (check.reads.back() == '.'
                                                   ? " (" + std::to_string(check.groups) + " points)"
                                                   : std::string())) +
                     ": ";
  for (size_t k = 0; k < check.findings.size(); ++k) {
    line += (k == 0 ? "" : "; ") + check.findings[k];
  }
  if (check.more > 0) line += "; and " + std::to_string(check.more) + " more";
  line += members == Members::kColors
              ? "; write each point as dx|dy|BBGGRR, joined by ','"
              : "; write each point as dx|dy|1 (the same color) or dx|dy|0 (a different one), "
                "joined by ','";
  out.push_back(line);
}

}  // namespace

std::vector<std::string> ReadingWarnings(const GivenCall& call) {
  std::vector<std::string> out;
  const MethodEntry& entry = call.entry;
  // Tells the two uses of cmpColor apart: beside a strColor its third members are colors, without
  // one they are conditions.
  const bool hasFirstColor = ParamIndex(entry, "strColor") >= 0;
  // The picture searches read their similarity as a tolerance.
  const bool picture = ParamIndex(entry, "strImage") >= 0;
  // Stops at the shortest of the three lists, so a call with fewer arguments than parameters is
  // checked as far as it goes.
  for (size_t i = 0; i < ParamCount(entry) && i < call.args.size() && i < call.given.size(); ++i) {
    const std::string name = ParamName(entry, i);
    // The left edge stands for the whole rectangle, so its four parameters give at most one line,
    // placed where the left edge comes.
    if (name == "nLeft") CheckRectangle(call, "n", picture, out);
    if (name == "iLeft") CheckRectangle(call, "i", false, out);
    if (name == "strImage") CheckPictureText(call, i, out);
    for (const ColorParam& p : kColorParams) {
      if (name == p.name) CheckColor(call, i, p, out);
    }
    if (name == "cmpColor") {
      CheckFeatureString(call, i, hasFirstColor ? Members::kColors : Members::kConditions, out);
    }
    if (name == "fSimilarity") CheckSimilarity(call, i, picture, out);
    if (name == "Similar") CheckSimilarity(call, i, true, out);
  }
  return out;
}

bool SayWarnings(const WarningPolicy& policy, Remark kind, const std::vector<std::string>& lines,
                 std::string& error) {
  if (lines.empty()) return true;
  // Strict is tested before quiet, so a repeated call that would say nothing still fails. Only the
  // first line is handed back; `error` is left alone whenever the result is true.
  if (policy.strict) {
    error = lines.front();
    return false;
  }
  if (policy.quiet) return true;
  const char* label = kind == Remark::kWarning ? "warning: " : "";
  for (const std::string& line : lines) {
    std::fprintf(stderr, "vesk-color: %s%s%s\n", policy.where.c_str(), label, line.c_str());
  }
  return true;
}

}  // namespace vesk::cli
