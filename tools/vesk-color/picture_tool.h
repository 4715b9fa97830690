// The workbench of the picture searches (FindImage, FindImageAll): the
// words of --explain and the drawing of --mark, both from one run of the
// method that asks for its evidence, and the command `cut L T R B OUT.png`,
// which writes a part of the screen as a picture and says where
// FindImageAll finds it.
#pragma once

#include <string>
#include <vector>

#include "cli_host.h"
#include "commands.h"
#include "options.h"
#include "plugin/host.h"

namespace vesk::workbench {

// Whether the call is one of the picture searches.
bool IsPictureSearch(const cli::CallOutput& call);

// --explain and --mark of a picture search, as AfterCall does them.
bool PictureAfterCall(Host& host, const cli::CallOutput& call, const cli::Options& options,
                      const std::string& markPath, std::vector<std::string>& explanation,
                      std::string& error);

// The command `cut LEFT TOP RIGHT BOTTOM OUT.png`.
int RunCut(cli::Session& session, const std::vector<std::string>& args);

}  // namespace vesk::workbench
