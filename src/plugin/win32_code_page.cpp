// TextConverter on Windows: the code page functions, one character at a time.
#include "plugin/code_page.h"

#include <windows.h>

namespace vesk {

namespace {

UINT CodePageOf(TextCode code) { return code == TextCode::kGbk ? kGbkCodePage : CP_UTF8; }

// To UTF-16 code units; a sequence that is no character becomes U+FFFD.
std::wstring ToWide(std::string_view text, TextCode from) {
  if (from == TextCode::kUtf16Le || from == TextCode::kUtf16Be) {
    const size_t low = from == TextCode::kUtf16Be ? 1 : 0;
    std::wstring out(text.size() / 2, L'\0');
    for (size_t i = 0; i < out.size(); ++i) {
      out[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[2 * i + low]) |
                                    (static_cast<unsigned char>(text[2 * i + 1 - low]) << 8));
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
  if (to == TextCode::kUtf16Le || to == TextCode::kUtf16Be) {
    const bool big = to == TextCode::kUtf16Be;
    std::string out;
    out.reserve(wide.size() * 2);
    for (wchar_t w : wide) {
      const char low = static_cast<char>(w & 0xFF), high = static_cast<char>((w >> 8) & 0xFF);
      out += big ? high : low;
      out += big ? low : high;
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
      out += ReplacementText(to);
    } else {
      out.append(bytes, static_cast<size_t>(got));
    }
    i += n;
  }
  return out;
}

}  // namespace vesk
