// The command-line host: argv text in, one line of output per call.
#pragma once

#include <string>
#include <vector>

#include "plugin/host.h"

namespace vesk::cli {

struct CallOutput {
  bool ok = false;
  std::string line;  // the result line, or the error message when !ok
};

// Runs one call: fields[0] is the method name, the rest its arguments.
// `haveScreen` false makes the screen methods an error instead of a capture.
CallOutput RunCall(Host& host, bool haveScreen,
                   const std::vector<std::string>& fields);

}  // namespace vesk::cli
