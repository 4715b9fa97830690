// Text between GBK (code page 936, the code page of the built-in texts) and
// the Unicode forms a language file may be written in.
#pragma once

#include <string>
#include <string_view>

namespace vesk {

enum class TextCode { kGbk, kUtf8, kUtf16Le, kUtf16Be };

// The Windows code page of GBK: the built-in texts' code page, through which
// the DLL converts them (and their language file) whatever the process's
// ANSI code page is.
constexpr unsigned kGbkCodePage = 936;

// Bytes of one code unit of `code`: 2 for the UTF-16 forms, 1 otherwise.
size_t CodeUnitSize(TextCode code);

// `text` (bytes in code `from`) in code `to`. A sequence that is no character
// of `from` (a lone GBK lead byte, broken UTF-8, a lone surrogate) and a
// character that `to` cannot hold come out as one replacement each: "?" in
// GBK, U+FFFD in the Unicode forms.
std::string ConvertText(std::string_view text, TextCode from, TextCode to);

// What a sequence that is no character comes out as in code `code`.
std::string_view ReplacementText(TextCode code);

// The same conversion, set up once for many texts: win32_code_page.cpp (the
// code page functions) and posix_code_page.cpp (iconv).
class TextConverter {
 public:
  TextConverter(TextCode from, TextCode to);
  ~TextConverter();
  TextConverter(const TextConverter&) = delete;
  TextConverter& operator=(const TextConverter&) = delete;

  std::string operator()(std::string_view text);

 private:
  TextCode from_, to_;
  void* state_ = nullptr;  // the converter of the platform's library, if any
};

}  // namespace vesk
