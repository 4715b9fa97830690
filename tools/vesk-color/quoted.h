// How the command line shows text it was given inside its messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vesk::cli {

// The text in single quotes, as it can be read on a terminal: control bytes
// (below 0x20, and 0x7F) as \xHH, and a text longer than `room` bytes cut
// there (at the start of a character) with "..." and its length in bytes.
std::string Quoted(std::string_view text, size_t room = 64);

}  // namespace vesk::cli
