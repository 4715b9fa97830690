// How the command-line host prints the description methods' texts, which the
// plug-in holds as GBK: converted to UTF-8 for a terminal, by
// win32_text_output.cpp (the code page functions) or iconv_text_output.cpp.
#pragma once

#include <string>

namespace vesk {

// U+FFFD in UTF-8: what a byte sequence that is no GBK character (a lone
// lead byte, a lead byte with an impossible trail byte, a byte that no GBK
// character starts with) comes out as, one for each byte skipped; the
// conversion goes on after it.
inline constexpr const char* kReplacementUtf8 = "\xEF\xBF\xBD";

// The text converted from GBK to UTF-8.
std::string DescriptionTextForOutput(const std::string& gbk);

}  // namespace vesk
