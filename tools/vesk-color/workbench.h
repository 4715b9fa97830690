// The workbench beside the method calls: --mark and --explain after a call,
// and the commands `pick X Y` and `pattern X Y [L T R B]`.
#pragma once

#include <string>
#include <vector>

#include "cli_host.h"
#include "commands.h"
#include "options.h"
#include "plugin/host.h"

namespace vesk::workbench {

// The commands of commands.cpp's table; each prints its lines or its error
// and returns the exit status.
int RunPick(cli::Session& session, const std::vector<std::string>& args);
int RunPattern(cli::Session& session, const std::vector<std::string>& args);

// What --mark and --explain add after a successful call: writes the picture
// to `markPath` (when not empty) and fills `explanation` (with --explain).
// False, with `error`, when the picture cannot be made or written.
bool AfterCall(Host& host, const cli::CallOutput& call, const cli::Options& options,
               const std::string& markPath, std::vector<std::string>& explanation,
               std::string& error);

// What --explain and --mark ask of each call's run (Host::ask).
Ask AskOf(const cli::Options& options);

// A word for a shell: as it is when it needs no quotes, else in single quotes.
std::string ShellQuote(const std::string& text);

// "--screen FILE" for the calls the workbench prints ("" without a screen
// file).
std::string ScreenArgument(const std::string& path);

// The picture of input line `lineNumber` in a --batch --mark folder.
std::string BatchMarkPath(const std::string& folder, size_t lineNumber, const std::string& method);

}  // namespace vesk::workbench
