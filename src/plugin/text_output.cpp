// GBK to UTF-8 for the command line. A byte sequence that is no GBK
// character (a lone lead byte, a lead byte with an impossible trail byte, a
// byte that no GBK character starts with) comes out as U+FFFD, one for each
// byte skipped, and the conversion goes on after it.
#include "plugin/text_output.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

namespace vesk {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

}  // namespace

#ifdef _WIN32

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
      out += kReplacement;
      ++i;
    } else {
      i += static_cast<size_t>(used);
    }
  }
  return out;
}

#else

std::string DescriptionTextForOutput(const std::string& gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No GBK converter: keep ASCII, mark every other byte.
    std::string out;
    for (char c : gbk) {
      if (static_cast<unsigned char>(c) < 0x80) out += c; else out += kReplacement;
    }
    return out;
  }
  std::string out;
  char chunk[4096];
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size();
  while (inLeft > 0) {
    char* dst = chunk;
    size_t dstLeft = sizeof chunk;
    const size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    out.append(chunk, static_cast<size_t>(dst - chunk));
    if (rc != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ (no character) or EINVAL (cut short at the end): skip one byte.
    out += kReplacement;
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

#endif

}  // namespace vesk
