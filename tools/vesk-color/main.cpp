// vesk-color [OPTION ...] METHOD [ARG ...]
// vesk-color [OPTION ...] --batch
// vesk-color help [METHOD]
//
// Calls the plug-in's methods from a shell: on an image file as the screen,
// or on the live screen (the X11 display of --display or DISPLAY; in the
// Windows build, the Windows screen). The options are in
// options.cpp, the commands that stand in place of a method in commands.cpp.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "batch.h"
#include "call_report.h"
#include "cli_host.h"
#include "commands.h"
#include "file_screen.h"
#include "help.h"
#include "mark.h"
#include "image/picture_cache.h"
#include "options.h"
#include "plugin/ini_profile.h"
#include "wait.h"
#include "workbench.h"

#ifdef _WIN32
#include "capture/win32_platform.h"
#else
#include "capture/x11_platform.h"
#include "live_screen.h"
#endif

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "vesk-color: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vesk::cli;
  if (argc <= 1) return ShowUsage();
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

  // No picture the run writes replaces a file it reads; one that cannot be
  // written is refused before the call.
  vesk::workbench::ProtectInput(opt.langPath, "the language file");
  if (!opt.batch && !opt.markPath.empty() &&
      vesk::workbench::RefusedOutput(opt.markPath, opt.screenPath, "the mark picture", error)) {
    return Fail(error);
  }
  WaitPlan wait;
  if (!ReadWaitPlan(opt, wait, error)) return Fail(error);
  if (wait.waiting && opt.batch) return Fail("--wait repeats one call; it does not go with --batch");

  const CommandRow* command = opt.batch ? nullptr : FindCommand(cl.words[0]);
  if (wait.waiting && command) {
    return Fail("--wait repeats a search until it finds; '" + cl.words[0] + "' is a command");
  }
  if (wait.waiting && !CanWaitFor(cl.words, error)) return Fail(error);
  const std::vector<std::string> commandArgs =
      command ? std::vector<std::string>(cl.words.begin() + 1, cl.words.end())
              : std::vector<std::string>();
  if (command && !command->readsScreen) {
    Session session{opt, nullptr};
    return command->run(session, commandArgs);
  }

  // From here on there is a screen: the file, or the live one, which the
  // gate reads or opens at the first call that reads the screen.
  std::unique_ptr<vesk::Platform> platform;
  ScreenGate* gate = nullptr;
  FileScreen* file = nullptr;
  if (!opt.screenPath.empty()) {
    file = new FileScreen(opt.screenPath);
    platform.reset(file);
    gate = file;
  } else {
#ifdef _WIN32
    platform.reset(new vesk::Win32Platform());
#else
    // The X11 display of --display or DISPLAY, opened by the first call that
    // reads the screen.
    std::chrono::milliseconds timeout = vesk::X11Platform::kDefaultTimeout;
    if (!opt.displayTimeout.empty() &&
        !LiveScreen::ParseTimeout(opt.displayTimeout, timeout, error)) {
      return Fail(error);
    }
    auto* live = new LiveScreen(opt.displayName, timeout);
    platform.reset(live);
    gate = live;
#endif
  }

  vesk::IniProfile ini;
  vesk::PictureCache pictures;  // the pictures of the image searches, for the whole run
  vesk::Host host{*platform, nullptr, std::string()};
  host.pictures = &pictures;
  if (!opt.langPath.empty()) {
    host.profile = &ini;
    host.languageFilePath = opt.langPath;
  }
  // What --explain words and --mark draws, kept by each call's run.
  host.ask = vesk::workbench::AskOf(opt);

  if (opt.batch) return RunBatch(host, gate, opt, ini, stdin, stdout);
  if (command) {
    if (!ScreenReady(gate, cl.words[0], error)) return Fail(error);
    Session session{opt, &host};
    return command->run(session, commandArgs);
  }
  bool found = true;
  const WarningPolicy warnings{opt.strict, ""};
  const CallOutput out =
      wait.waiting ? WaitForCall(host, cl.words, gate, wait, warnings,
                                 [file] { if (file) file->Refresh(); }, found)
                   : RunCall(host, cl.words, gate, warnings);
  if (!out.ok) return Fail(out.line);
  std::printf("%s\n", out.line.c_str());
  std::fflush(stdout);
  SayLanguageFileProblem(ini, host.languageFilePath);
  if (!SayAfterCall(host, out, opt, opt.markPath, "")) return 2;
  // --wait: the time ran out on a not-found answer.
  return found ? 0 : 1;
}
