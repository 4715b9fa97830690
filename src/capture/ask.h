// What a caller asks of a method's run besides its answer: the evidence that
// the command line's workbench words (--explain) and draws (--mark), taken
// from the same capture and the same walk as the answer. A method body asks
// for nothing; the answer is the same either way.
#pragma once

namespace vesk {

struct Ask {
  bool explain = false;  // what came closest, and what would change the answer
  bool mark = false;     // where the answers (or the closest place) lie
  bool any() const { return explain || mark; }
};

}  // namespace vesk
