// TextConverter elsewhere: iconv.
#include "plugin/code_page.h"

#include <cerrno>
#include <iconv.h>

namespace vesk {

namespace {

// Bytes of one code unit: what is skipped past a sequence that is no character.
size_t UnitSize(TextCode code) { return code == TextCode::kUtf16Le ? 2 : 1; }

const char* IconvName(TextCode code) {
  switch (code) {
    case TextCode::kGbk: return "CP936";
    case TextCode::kUtf8: return "UTF-8";
    case TextCode::kUtf16Le: return "UTF-16LE";
  }
  return "UTF-8";
}

}  // namespace

TextConverter::TextConverter(TextCode from, TextCode to) : from_(from), to_(to) {
  if (from == to) return;
  iconv_t cd = iconv_open(IconvName(to), IconvName(from));
  if (cd == reinterpret_cast<iconv_t>(-1) && from == TextCode::kGbk) {
    cd = iconv_open(IconvName(to), "GBK");
  } else if (cd == reinterpret_cast<iconv_t>(-1) && to == TextCode::kGbk) {
    cd = iconv_open("GBK", IconvName(from));
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) state_ = cd;
}

TextConverter::~TextConverter() {
  if (state_ != nullptr) iconv_close(static_cast<iconv_t>(state_));
}

std::string TextConverter::operator()(std::string_view text) {
  const TextCode from = from_, to = to_;
  if (from == to || text.empty()) return std::string(text);
  std::string out;
  if (state_ == nullptr) {
    // No converter: ASCII passes (as single UTF-16 units too), the rest is
    // marked.
    for (size_t i = 0; i < text.size(); i += UnitSize(from)) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      const bool ascii = c < 0x80 && (from != TextCode::kUtf16Le ||
                                      (i + 1 < text.size() && text[i + 1] == 0));
      if (!ascii) {
        out += ReplacementText(to);
      } else if (to == TextCode::kUtf16Le) {
        out += static_cast<char>(c);
        out += '\0';
      } else {
        out += static_cast<char>(c);
      }
    }
    return out;
  }
  iconv_t cd = static_cast<iconv_t>(state_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char chunk[4096];
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  while (inLeft > 0) {
    char* dst = chunk;
    size_t dstLeft = sizeof chunk;
    const size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    out.append(chunk, static_cast<size_t>(dst - chunk));
    if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ (no character, or none that `to` holds) or EINVAL (cut short at
    // the end): one replacement, one unit skipped.
    out += ReplacementText(to);
    const size_t skip = UnitSize(from) < inLeft ? UnitSize(from) : inLeft;
    in += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace vesk
