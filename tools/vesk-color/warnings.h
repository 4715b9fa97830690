// What the command line says about a call before it runs: an argument that
// the method reads other than its writer most likely meant (an offset group
// dropped or cut short, a color word that is not six hexadecimal digits, a
// similarity outside 0..1, a reversed rectangle, a rectangle wholly off the
// screen, a picture's color left out written otherwise than "|*BBGGRR"). The method still reads it as it always does and its answer line
// stays what it answers; the warning goes to stderr, or, with --strict, is
// the call's error in place of its answer.
//
// Each check finds the parameters it knows by their names in the method
// table (nLeft ... nBottom, iLeft ... iBottom, rgb, ptszColor, strColor,
// cmpColor, strImage, fSimilarity, Similar; a method with a strImage reads
// its fSimilarity as a tolerance, as the picture searches do), so a new
// method with such a parameter is checked as the others are. A check of a new kind of argument adds its
// lines to ReadingWarnings' list; SayWarnings is the one place that says
// them, and the methods' notes too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/method_table.h"

namespace vesk::cli {

// A call about to run: the method, its arguments as the method will see
// them and as they were given (the texts, in call order), and the size of
// the screen it reads (0 x 0 when it reads none or there is none).
struct GivenCall {
  const MethodEntry& entry;
  const std::vector<Argument>& args;
  const std::vector<std::string>& given;
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
};

// One line for each argument that reads other than it most likely meant,
// "Method: what was read ...; how to write it", in the order of the
// parameters; none when every argument reads as written.
std::vector<std::string> ReadingWarnings(const GivenCall& call);

// How a call's warnings are said: `where` stands before each line ("line 7:
// " in --batch).
struct WarningPolicy {
  bool strict = false;  // --strict: a warning is the call's error
  std::string where;
  bool quiet = false;   // said already: a call made again by --wait says none
};

// What a line says: a warning about an argument, before the call runs, or
// the method's note on why its answer is the failure answer (a picture that
// cannot be read, a block grid too large), after it.
enum class Remark { kWarning, kNote };

// The one place where both are said: on stderr, "vesk-color: WHEREwarning:
// TEXT" or "vesk-color: WHERETEXT" each (none when quiet), returning
// true; with --strict nothing is said, and false returns the first of them
// in `error`, which the call answers in place of its answer.
bool SayWarnings(const WarningPolicy& policy, Remark kind, const std::vector<std::string>& lines,
                 std::string& error);

}  // namespace vesk::cli
