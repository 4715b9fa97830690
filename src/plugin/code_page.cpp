#include "plugin/code_page.h"

namespace vesk {

std::string_view ReplacementText(TextCode code) {
  switch (code) {
    case TextCode::kGbk: return "?";
    case TextCode::kUtf8: return "\xEF\xBF\xBD";
    case TextCode::kUtf16Le: return std::string_view("\xFD\xFF", 2);
  }
  return "?";
}

std::string ConvertText(std::string_view text, TextCode from, TextCode to) {
  return TextConverter(from, to)(text);
}

}  // namespace vesk
