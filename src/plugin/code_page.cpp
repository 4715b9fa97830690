#include "plugin/code_page.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

namespace vesk {
namespace {

std::string_view Replacement(TextCode code) {
  switch (code) {
    case TextCode::kGbk: return "?";
    case TextCode::kUtf8: return "\xEF\xBF\xBD";
    case TextCode::kUtf16Le: return std::string_view("\xFD\xFF", 2);
  }
  return "?";
}

}  // namespace

#ifdef _WIN32

namespace {

UINT CodePageOf(TextCode code) { return code == TextCode::kGbk ? 936 : CP_UTF8; }

// To UTF-16 code units; a sequence that is no character becomes U+FFFD.
std::wstring ToWide(std::string_view text, TextCode from) {
  if (from == TextCode::kUtf16Le) {
    std::wstring out(text.size() / 2, L'\0');
    for (size_t i = 0; i < out.size(); ++i) {
      out[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[2 * i]) |
                                    (static_cast<unsigned char>(text[2 * i + 1]) << 8));
    }
    if (text.size() % 2 != 0) out += L'\xFFFD';
    return out;
  }
  std::wstring out;
  // One character (one or two GBK bytes, one to four UTF-8 bytes) at a time,
  // so that a bad byte costs one replacement and no more.
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<wchar_t>(c);
      ++i;
      continue;
    }
    size_t longest = from == TextCode::kGbk ? 2 : 4;
    bool done = false;
    for (size_t n = longest; n >= 1 && !done; --n) {
      if (i + n > text.size()) continue;
      wchar_t wide[4];
      const int units = MultiByteToWideChar(CodePageOf(from), MB_ERR_INVALID_CHARS,
                                            text.data() + i, static_cast<int>(n), wide, 4);
      if (units > 0) {
        out.append(wide, static_cast<size_t>(units));
        i += n;
        done = true;
      }
    }
    if (!done) {
      out += L'\xFFFD';
      ++i;
    }
  }
  return out;
}

}  // namespace

TextConverter::TextConverter(TextCode from, TextCode to) : from_(from), to_(to) {}

TextConverter::~TextConverter() = default;

std::string TextConverter::operator()(std::string_view text) {
  const TextCode from = from_, to = to_;
  if (from == to || text.empty()) return std::string(text);
  const std::wstring wide = ToWide(text, from);
  if (to == TextCode::kUtf16Le) {
    std::string out;
    out.reserve(wide.size() * 2);
    for (wchar_t w : wide) {
      out += static_cast<char>(w & 0xFF);
      out += static_cast<char>((w >> 8) & 0xFF);
    }
    return out;
  }
  std::string out;
  for (size_t i = 0; i < wide.size();) {
    // A surrogate pair goes over together.
    const size_t n = (wide[i] >= 0xD800 && wide[i] < 0xDC00 && i + 1 < wide.size()) ? 2 : 1;
    char bytes[16];
    BOOL lossy = FALSE;
    const int got = WideCharToMultiByte(CodePageOf(to), 0, wide.data() + i, static_cast<int>(n),
                                        bytes, sizeof bytes, nullptr,
                                        to == TextCode::kGbk ? &lossy : nullptr);
    if (got <= 0 || lossy) {
      out += Replacement(to);
    } else {
      out.append(bytes, static_cast<size_t>(got));
    }
    i += n;
  }
  return out;
}

#else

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
        out += Replacement(to);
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
    out += Replacement(to);
    const size_t skip = UnitSize(from) < inLeft ? UnitSize(from) : inLeft;
    in += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

#endif

std::string ConvertText(std::string_view text, TextCode from, TextCode to) {
  return TextConverter(from, to)(text);
}

}  // namespace vesk
