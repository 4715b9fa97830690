#include "commands.h"

#include "help.h"
#include "cut.h"
#include "workbench.h"
#include "plugin/ascii_case.h"

namespace vesk::cli {
namespace {

int RunHelp(Session& session, const std::vector<std::string>& args) {
  (void)session;
  return ShowHelp(args);
}

}  // namespace

const CommandRow kCommands[] = {
    {"help", "[METHOD]", "the methods and options, or one method with an example", false,
     RunHelp},
    {"pick", "X Y", "the color of a point as color text, #RRGGBB, R G B and H S L", true,
     workbench::RunPick},
    {"pattern", "X Y [LEFT TOP RIGHT BOTTOM]",
     "build a FindMultiColorEx pattern that finds the point and no other (--radius, --similarity)",
     true, workbench::RunPattern},
    {"cut", "LEFT TOP RIGHT BOTTOM OUT.png",
     "write that part of the screen as a picture and say where FindImageAll finds it", true,
     workbench::RunCut},
};
const size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

const CommandRow* FindCommand(const std::string& word) {
  for (size_t i = 0; i < kCommandCount; ++i) {
    if (EqualsIgnoringAsciiCase(word, kCommands[i].name)) return &kCommands[i];
  }
  return nullptr;
}

}  // namespace vesk::cli
