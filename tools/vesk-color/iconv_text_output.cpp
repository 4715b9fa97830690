// GBK to UTF-8 through iconv.
#include "text_output.h"

#include <cerrno>
#include <iconv.h>

namespace vesk {

std::string DescriptionTextForOutput(const std::string& gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No GBK converter: keep ASCII, mark every other byte.
    std::string out;
    for (char c : gbk) {
      if (static_cast<unsigned char>(c) < 0x80) out += c; else out += kReplacementUtf8;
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
    out += kReplacementUtf8;
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

}  // namespace vesk
