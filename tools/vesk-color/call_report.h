// What the command line says on stderr after a call has answered: what
// --explain and --mark add, and a language-file entry that was not written.
#pragma once

#include <string>

#include "cli_host.h"
#include "options.h"
#include "plugin/host.h"
#include "plugin/ini_profile.h"

namespace vesk::cli {

// --mark and --explain after a call that answered, their lines on stderr
// after `prefix` ("line 7: " in --batch); false when the picture could not
// be written (the message is on stderr).
bool SayAfterCall(Host& host, const CallOutput& out, const Options& options,
                  const std::string& markPath, const std::string& prefix);

// A language-file entry that could not be written: the text was answered
// all the same, and stderr says that the file was left as it was.
void SayLanguageFileProblem(IniProfile& ini, const std::string& path);

}  // namespace vesk::cli
