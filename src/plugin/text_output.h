// How the command-line host prints the description methods' texts, which the
// plug-in holds as GBK.
#pragma once

#include <string>

namespace vesk {

// The text converted from GBK to UTF-8 for a terminal.
std::string DescriptionTextForOutput(const std::string& gbk);

}  // namespace vesk
