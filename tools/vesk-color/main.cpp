// vesk-color [--screen IMAGE] [--lang-file INI] METHOD [ARG ...]
// vesk-color [--screen IMAGE] [--lang-file INI] --batch
//
// Calls the plug-in's methods from a shell: on an image file as the screen,
// or (in the Windows build) on the live screen.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "capture/image_screen.h"
#include "cli_host.h"
#include "plugin/ini_profile.h"

#ifdef VESK_LIVE_SCREEN
#include "capture/win32_platform.h"
#endif

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: vesk-color [--screen IMAGE] [--lang-file INI] METHOD [ARG ...]\n"
               "       vesk-color [--screen IMAGE] [--lang-file INI] --batch\n");
  return 2;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

}  // namespace

int main(int argc, char** argv) {
  std::string screenPath, langPath;
  bool batch = false;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--screen" || a == "--lang-file") {
      if (i + 1 >= argc) return Usage();
      (a == "--screen" ? screenPath : langPath) = argv[++i];
    } else if (a == "--batch") {
      batch = true;
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else {
      break;
    }
  }
  if (batch ? i != argc : i >= argc) return Usage();

  std::unique_ptr<vesk::Platform> platform;
  bool haveScreen = false;
  if (!screenPath.empty()) {
    vesk::ImageScreen* screen = nullptr;
    std::string error;
    if (!vesk::ImageScreen::Load(screenPath, screen, error)) {
      std::fprintf(stderr, "vesk-color: %s\n", error.c_str());
      return 2;
    }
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
  if (!langPath.empty()) {
    host.profile = &ini;
    host.languageFilePath = langPath;
  }

  if (!batch) {
    std::vector<std::string> fields(argv + i, argv + argc);
    const vesk::cli::CallOutput out = vesk::cli::RunCall(host, haveScreen, fields);
    if (!out.ok) {
      std::fprintf(stderr, "vesk-color: %s\n", out.line.c_str());
      return 2;
    }
    std::printf("%s\n", out.line.c_str());
    return 0;
  }

  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const vesk::cli::CallOutput out =
        vesk::cli::RunCall(host, haveScreen, SplitTabs(line));
    std::printf("%s%s\n", out.ok ? "" : "error: ", out.line.c_str());
    std::fflush(stdout);
  }
  return 0;
}
