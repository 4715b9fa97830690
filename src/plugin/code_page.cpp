/*
 * Gives each text code its replacement bytes and unit width, and converts a single text through a
 * temporary TextConverter.
 */
#include "plugin/code_page.h"

namespace vesk {

std::string_view ReplacementText(TextCode code) {
  switch (code) {
    case TextCode::kGbk: return "?";
    case TextCode::kUtf8: return "\xEF\xBF\xBD";
    // U+FFFD with its low byte first; the next case reverses it.
    case TextCode::kUtf16Le: return std::string_view("\xFD\xFF", 2);
    case TextCode::kUtf16Be: return std::string_view("\xFF\xFD", 2);
  }
  return "?";
}

size_t CodeUnitSize(TextCode code) {
  return code == TextCode::kUtf16Le || code == TextCode::kUtf16Be ? 2 : 1;
}

std::string ConvertText(std::string_view text, TextCode from, TextCode to) {
  return TextConverter(from, to)(text);
}

}  // namespace vesk
