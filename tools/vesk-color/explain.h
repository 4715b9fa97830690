// --explain: what came closest when a call's answer is not what its author
// hoped. Every figure is the evidence that the method's own run gave with
// its answer (Host::ask), from the same capture and the same walk: the
// tests at a candidate, the closest candidate and its shortfall, the
// similarities at which the answer changes, the counts at nearby
// similarities. This file only words them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture/platform.h"
#include "plugin/host.h"
#include "plugin/method_table.h"

namespace vesk::workbench {

// A call as the command line made it: the method, its call record and its
// run's outcome as the method kept them, and the answer line it printed.
struct CallView {
  const MethodEntry* method = nullptr;
  const KeptOutcome* kept = nullptr;
  std::string answer;
};

// Whether the rectangle (as a call gives it) is one that ClampToScreen's
// swap leaves far larger than the screen (one wholly off a side of it): the
// methods answer it from its on-display part, and the workbench, which looks
// at rectangles on the screen, says no more of it.
bool FarOffScreen(Platform& platform, int32_t left, int32_t top, int32_t right, int32_t bottom);

// The lines --explain prints for the call; a "nothing to explain" line for
// a method whose outcome it does not know.
std::vector<std::string> Explain(Platform& platform, const CallView& call);

}  // namespace vesk::workbench
