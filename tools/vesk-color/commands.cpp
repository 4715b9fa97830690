#include "commands.h"

#include "help.h"

namespace vesk::cli {
namespace {

int RunHelp(Session& session, const std::vector<std::string>& args) {
  (void)session;
  return ShowHelp(args);
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWord(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return i == a.size() && b[i] == '\0';
}

}  // namespace

const CommandSpec kCommands[] = {
    {"help", "[METHOD]", "the methods and options, or one method with an example", false,
     RunHelp},
};
const size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

const CommandSpec* FindCommand(const std::string& word) {
  for (size_t i = 0; i < kCommandCount; ++i) {
    if (SameWord(word, kCommands[i].name)) return &kCommands[i];
  }
  return nullptr;
}

}  // namespace vesk::cli
