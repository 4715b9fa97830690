// vesk-color [OPTION ...] METHOD [ARG ...]
// vesk-color [OPTION ...] --batch
// vesk-color help [METHOD]
//
// Calls the plug-in's methods from a shell: on an image file as the screen,
// or on the live screen (the X11 display of --display or DISPLAY; in the
// Windows build, the Windows screen). The options are in
// options.cpp, the commands that stand in place of a method in commands.cpp.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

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

// --mark and --explain after a call that answered; false when the picture
// could not be written (the message is on stderr).
bool AfterCall(vesk::Host& host, const vesk::cli::CallOutput& out,
               const vesk::cli::Options& options, const std::string& markPath,
               const std::string& prefix) {
  std::vector<std::string> explanation;
  std::string error;
  const bool ok = vesk::workbench::AfterCall(host, out, options, markPath, explanation, error);
  for (const std::string& e : explanation) std::fprintf(stderr, "%s%s\n", prefix.c_str(), e.c_str());
  if (!ok) std::fprintf(stderr, "vesk-color: %s%s\n", prefix.c_str(), error.c_str());
  return ok;
}

// A language-file entry that could not be written: the text was answered
// all the same, and stderr says that the file was left as it was.
void ReportLanguageFile(vesk::IniProfile& ini, const std::string& path) {
  const std::string why = ini.TakeWriteError();
  if (!why.empty()) {
    std::fprintf(stderr, "vesk-color: language file '%s' was not updated: %s\n",
                 path.c_str(), why.c_str());
  }
}

int RunBatch(vesk::Host& host, vesk::cli::ScreenGate* gate,
             const vesk::cli::Options& options, vesk::IniProfile& ini) {
  if (!options.markPath.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.markPath, ec);
    if (!std::filesystem::is_directory(options.markPath, ec)) {
      std::fprintf(stderr, "vesk-color: --mark with --batch names a folder; '%s' cannot be one\n",
                   options.markPath.c_str());
      return 2;
    }
  }
  bool anyError = false;
  std::string line;
  size_t lineNumber = 0;
  while (std::getline(std::cin, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (IsEchoed(line)) {
      std::printf("%s\n", line.c_str());
    } else {
      const std::vector<std::string> fields = SplitFields(line);
      vesk::cli::CallOutput out;
      if (!fields.empty() && vesk::cli::FindCommand(fields[0]) != nullptr) {
        out.line = "'" + fields[0] + "' is a command of its own; a batch line calls a method";
      } else {
        out = vesk::cli::RunCall(host, fields, gate);
      }
      if (!out.ok) anyError = true;
      std::printf("%s%s\n", out.ok ? "" : "error: ", out.line.c_str());
      std::fflush(stdout);
      ReportLanguageFile(ini, host.languageFilePath);
      if (out.ok && (options.explain || !options.markPath.empty())) {
        // The answer line stands; a picture that cannot be written is
        // reported on stderr and makes the exit status 1.
        const std::string markPath =
            options.markPath.empty()
                ? std::string()
                : vesk::workbench::BatchMarkPath(options.markPath, lineNumber, out.method->name);
        if (!AfterCall(host, out, options, markPath, "line " + std::to_string(lineNumber) + ": ")) {
          anyError = true;
        }
      }
    }
    std::fflush(stdout);
  }
  return anyError ? 1 : 0;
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

  if (opt.batch) return RunBatch(host, gate, opt, ini);
  if (command) {
    if (!ScreenReady(gate, cl.words[0], error)) return Fail(error);
    Session session{opt, &host};
    return command->run(session, commandArgs);
  }
  bool found = true;
  const CallOutput out =
      wait.waiting ? WaitForCall(host, cl.words, gate, wait, [file] { if (file) file->Refresh(); }, found)
                   : RunCall(host, cl.words, gate);
  if (!out.ok) return Fail(out.line);
  std::printf("%s\n", out.line.c_str());
  std::fflush(stdout);
  ReportLanguageFile(ini, host.languageFilePath);
  if (!AfterCall(host, out, opt, opt.markPath, "")) return 2;
  // --wait: the time ran out on a not-found answer.
  return found ? 0 : 1;
}
