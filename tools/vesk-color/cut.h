// The command `cut L T R B OUT.png`: writes a part of the screen as a
// picture and says where FindImageAll finds it.
#pragma once

#include <string>
#include <vector>

#include "cli_host.h"
#include "commands.h"
#include "options.h"
#include "plugin/host.h"

namespace vesk::workbench {

// The command `cut LEFT TOP RIGHT BOTTOM OUT.png`.
int RunCut(cli::Session& session, const std::vector<std::string>& args);

}  // namespace vesk::workbench
