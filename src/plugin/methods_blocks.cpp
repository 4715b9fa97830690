#include "blocks/block_methods.h"
#include "plugin/methods.h"

namespace vesk {
namespace {

// nLeft, nTop, nRight, nBottom, ptszColor, fSimilarity: the call record of
// both methods, from the arguments in the order of the table's rows.
BlockCall BlockCallOf(const std::vector<Argument>& args) {
  return BlockCall{args[0].i, args[1].i, args[2].i, args[3].i, args[4].text, args[5].f};
}

// The note of a failure answer, for a host that asks for it.
void Note(Host& host, const std::string& note) {
  if (host.notes != nullptr && !note.empty()) *host.notes = note;
}

}  // namespace

VESK_METHOD(CountBlockNum) {
  const BlockCall call = BlockCallOf(args);
  CountBlockNumOutcome outcome = RunCountBlockNum(host.platform, call, host.ask);
  result.i = outcome.answer;
  Note(host, outcome.note);
  KeepCall(host, call, std::move(outcome));
}

VESK_METHOD(GetBlockRange) {
  const BlockCall call = BlockCallOf(args);
  GetBlockRangeOutcome outcome = RunGetBlockRange(host.platform, call, host.ask);
  result.text = outcome.answer;
  Note(host, outcome.note);
  KeepCall(host, call, std::move(outcome));
}

}  // namespace vesk
