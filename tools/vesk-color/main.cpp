// vesk-color [OPTION ...] METHOD [ARG ...]
// vesk-color [OPTION ...] --batch
// vesk-color help [METHOD]
//
// Calls the plug-in's methods from a shell: on an image file as the screen,
// or (in the Windows build) on the live screen. The options are in
// options.cpp, the commands that stand in place of a method in commands.cpp.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "capture/image_screen.h"
#include "cli_host.h"
#include "commands.h"
#include "help.h"
#include "options.h"
#include "plugin/ini_profile.h"

#ifdef VESK_LIVE_SCREEN
#include "capture/win32_platform.h"
#endif

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "vesk-color: %s\n", message.c_str());
  return 2;
}

// A batch line: fields separated by TABs, or, in a line without a TAB, by
// runs of spaces.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  if (line.find('\t') != std::string::npos) {
    size_t start = 0;
    for (;;) {
      const size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    return fields;
  }
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i == line.size()) break;
    const size_t end = line.find(' ', i);
    fields.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
    i = end == std::string::npos ? line.size() : end;
  }
  return fields;
}

// Blank lines and '#' lines are echoed, so that answers and calls stay line
// for line.
bool IsEchoed(const std::string& line) {
  if (!line.empty() && line[0] == '#') return true;
  return line.find_first_not_of(" \t") == std::string::npos;
}

int RunBatch(vesk::Host& host, bool haveScreen) {
  bool anyError = false;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (IsEchoed(line)) {
      std::printf("%s\n", line.c_str());
    } else {
      const vesk::cli::CallOutput out = vesk::cli::RunCall(host, haveScreen, SplitFields(line));
      if (!out.ok) anyError = true;
      std::printf("%s%s\n", out.ok ? "" : "error: ", out.line.c_str());
    }
    std::fflush(stdout);
  }
  return anyError ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vesk::cli;
  CommandLine cl;
  std::string error;
  if (!ParseCommandLine(argc, argv, cl, error)) return Fail(error);
  const Options& opt = cl.options;

  if (opt.version) return ShowVersion();
  if (opt.help) return ShowHelp(cl.words);
  if (opt.batch && !cl.words.empty()) {
    return Fail("--batch reads its calls from stdin; '" + cl.words[0] +
                "' stands where no word goes");
  }
  if (!opt.batch && cl.words.empty()) {
    return Fail("no method named; vesk-color --help lists the methods");
  }

  const CommandSpec* command = opt.batch ? nullptr : FindCommand(cl.words[0]);
  const std::vector<std::string> commandArgs =
      command ? std::vector<std::string>(cl.words.begin() + 1, cl.words.end())
              : std::vector<std::string>();
  if (command && !command->readsScreen) {
    Session session{opt, nullptr, false};
    return command->run(session, commandArgs);
  }

  std::unique_ptr<vesk::Platform> platform;
  bool haveScreen = false;
  if (!opt.screenPath.empty()) {
    vesk::ImageScreen* screen = nullptr;
    if (!vesk::ImageScreen::Load(opt.screenPath, screen, error)) return Fail(error);
    platform.reset(screen);
    haveScreen = true;
  } else {
#ifdef VESK_LIVE_SCREEN
    platform.reset(new vesk::Win32Platform());
    haveScreen = true;
#else
    platform.reset(new vesk::ImageScreen(1, 1, std::vector<uint32_t>(1, 0)));
#endif
  }

  vesk::IniProfile ini;
  vesk::Host host{*platform, nullptr, std::string()};
  if (!opt.langPath.empty()) {
    host.profile = &ini;
    host.languageFilePath = opt.langPath;
  }

  if (opt.batch) return RunBatch(host, haveScreen);
  if (command) {
    Session session{opt, &host, haveScreen};
    return command->run(session, commandArgs);
  }
  const CallOutput out = RunCall(host, haveScreen, cl.words);
  if (!out.ok) return Fail(out.line);
  std::printf("%s\n", out.line.c_str());
  return 0;
}
