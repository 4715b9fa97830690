// --batch: one call a line of the input, one line of output a line, in
// order; no line, however long, malformed or costly, ends the run.
#pragma once

#include <cstdio>

#include "cli_host.h"
#include "options.h"
#include "plugin/host.h"
#include "plugin/ini_profile.h"

namespace vesk::cli {

// Reads the calls from `in` and writes their lines to `out` (what a call
// says besides goes to stderr). Blank and '#' lines are echoed; a line that
// is no call it can run answers "error: " and why. Returns the exit status:
// 1 when some line answered an error (or its --mark picture could not be
// written), else 0; 2 when --mark names no folder.
int RunBatch(Host& host, ScreenGate* gate, const Options& options, IniProfile& ini,
             std::FILE* in, std::FILE* out);

}  // namespace vesk::cli
