/*
 * Makes given text readable inside a message by choosing the cut first and escaping afterwards, so
 * `room` counts input bytes and the result can be longer.
 */
#include "quoted.h"

#include <cstdio>

namespace vesk::cli {

std::string Quoted(std::string_view text, size_t room) {
  size_t shown = text.size();
  if (shown > room) {
    shown = room;
    // Not inside a UTF-8 sequence: back to the byte that starts it.
    while (shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0u) == 0x80u) --shown;
  }
  std::string out = "'";
  for (size_t i = 0; i < shown; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Bytes from 0x80 up pass unchanged, which keeps UTF-8 characters whole.
    if (c < 0x20u || c == 0x7Fu) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += "'";
  if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace vesk::cli
