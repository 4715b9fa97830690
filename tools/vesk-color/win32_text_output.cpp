// GBK to UTF-8 through the code page functions of Windows (code page 936).
#include "text_output.h"

#include <windows.h>

namespace vesk {
namespace {

// One GBK character (one or two bytes) at `text[i]`; its byte count, or 0
// when the bytes there are no character of code page 936.
int GbkCharToUtf8(const std::string& text, size_t i, std::string& out) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  int bytes = (lead >= 0x81 && lead <= 0xFE && i + 1 < text.size()) ? 2 : 1;
  for (; bytes >= 1; --bytes) {
    wchar_t wide[2];
    const int units = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, text.data() + i,
                                          bytes, wide, 2);
    if (units <= 0) continue;
    char utf8[8];
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8, sizeof utf8,
                                      nullptr, nullptr);
    if (n <= 0) continue;
    out.append(utf8, static_cast<size_t>(n));
    return bytes;
  }
  return 0;
}

}  // namespace

std::string DescriptionTextForOutput(const std::string& gbk) {
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  for (size_t i = 0; i < gbk.size();) {
    const unsigned char c = static_cast<unsigned char>(gbk[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const int used = GbkCharToUtf8(gbk, i, out);
    if (used == 0) {
      out += kReplacementUtf8;
      ++i;
    } else {
      i += static_cast<size_t>(used);
    }
  }
  return out;
}

}  // namespace vesk
