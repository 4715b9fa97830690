// The number readers behind color text: StrToL32 in every base, AtoL32, one
// ScanHex conversion of each width, ReadColorText and the conversions built
// on it.
//
// Oracles: StrToL32 must agree with the C library's strtoll clamped to 32
// bits (same value, same end); ScanHex must agree with a reference reader
// written below from the C rules for one scanf conversion, structured the
// other way round (longest prefix of a well-formed number, then a check that
// the prefix is one); GetRGB of ColorToRGB of a text gives the channels back.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "color/color_text.h"
#include "color/text_readers.h"
#include "fuzz_check.h"

namespace {

using vesk::IsCSpace;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A hexadecimal number as one scanf %X conversion takes it: [+-][0x|0X]digits.
// True when `s` (of length n) is such a number, or (prefixOnly) could be
// continued into one.
bool HexNumberShape(const char* s, size_t n, bool prefixOnly) {
  size_t i = 0;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  // Either "0x" followed by digits, or plain digits (a lone "0" included).
  if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) i += 2;
  size_t digits = 0;
  for (; i < n; ++i, ++digits) {
    if (HexValue(s[i]) < 0) return false;
  }
  return prefixOnly || digits > 0;
}

struct ScanOutcome {
  bool ok;
  uint32_t value;
  size_t consumed;  // bytes after the start of the text, white space included
};

ScanOutcome ReferenceScanHex(const char* text, int maxWidth) {
  size_t ws = 0;
  while (IsCSpace(text[ws])) ++ws;
  const char* item = text + ws;
  const size_t available = std::strlen(item);
  const size_t cap = maxWidth > 0 ? static_cast<size_t>(maxWidth) : available;
  size_t len = 0;
  for (size_t n = 1; n <= cap && n <= available; ++n) {
    if (HexNumberShape(item, n, /*prefixOnly=*/true)) len = n;
    else break;
  }
  ScanOutcome out{false, 0, ws + len};
  if (len == 0 || !HexNumberShape(item, len, /*prefixOnly=*/false)) return out;
  // strtoul on 32 bits: the magnitude clamps at 0xFFFFFFFF, then a minus sign
  // negates it unless it clamped.
  size_t i = 0;
  bool negative = false;
  if (item[i] == '+' || item[i] == '-') negative = item[i++] == '-';
  if (item[i] == '0' && i + 1 < len && (item[i + 1] == 'x' || item[i + 1] == 'X')) i += 2;
  uint64_t magnitude = 0;
  bool clamped = false;
  for (; i < len; ++i) {
    magnitude = magnitude * 16 + static_cast<uint64_t>(HexValue(item[i]));
    if (magnitude > 0xFFFFFFFFu) {
      clamped = true;
      magnitude = 0xFFFFFFFFu;
    }
  }
  uint32_t v = static_cast<uint32_t>(magnitude);
  if (negative && !clamped) v = 0u - v;
  out.ok = true;
  out.value = v;
  return out;
}

void CheckStrToL32(const char* text, int base) {
  const char* end = nullptr;
  const int32_t got = vesk::StrToL32(text, base, &end);
  char* refEnd = nullptr;
  errno = 0;
  long long ref = std::strtoll(text, &refEnd, base);
  if (ref > INT32_MAX) ref = INT32_MAX;
  if (ref < INT32_MIN) ref = INT32_MIN;
  FUZZ_CHECK(got == static_cast<int32_t>(ref));
  FUZZ_CHECK(end == refEnd);
  // Without an end pointer the value is the same.
  FUZZ_CHECK(vesk::StrToL32(text, base) == got);
}

void CheckScanHex(const char* text, int maxWidth) {
  const char* cursor = text;
  uint32_t value = 0x5A5A5A5Au;  // must stay when the conversion fails
  const bool ok = vesk::ScanHex(cursor, maxWidth, value);
  const ScanOutcome ref = ReferenceScanHex(text, maxWidth);
  FUZZ_CHECK(ok == ref.ok);
  if (ok) {
    FUZZ_CHECK(value == ref.value);
    FUZZ_CHECK(static_cast<size_t>(cursor - text) == ref.consumed);
  } else {
    FUZZ_CHECK(value == 0x5A5A5A5Au);
  }
  FUZZ_CHECK(cursor >= text && cursor <= text + std::strlen(text));
}

void CheckColorText(const char* text) {
  const vesk::Rgb rgb = vesk::ReadColorText(text);
  const uint32_t n = static_cast<uint32_t>(vesk::StrToL32(text, 16));
  FUZZ_CHECK(rgb.red == static_cast<int32_t>(n & 0xFF));
  FUZZ_CHECK(rgb.green == static_cast<int32_t>((n >> 8) & 0xFF));
  FUZZ_CHECK(rgb.blue == static_cast<int32_t>((n >> 16) & 0xFF));

  // The joined text is six upper-case digits that read back as the channels.
  const std::string joined = vesk::JoinRgb(rgb.red, rgb.green, rgb.blue);
  FUZZ_CHECK(joined.size() == 6);
  for (char c : joined) FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
  const vesk::Rgb back = vesk::ReadColorText(joined.c_str());
  FUZZ_CHECK(back.red == rgb.red && back.green == rgb.green && back.blue == rgb.blue);

  const vesk::Hsl hsl = vesk::RgbToHsl(rgb);
  for (double v : {hsl.hue, hsl.saturation, hsl.lightness}) {
    FUZZ_CHECK(v >= 0.0 && v <= 240.0);
    FUZZ_CHECK(v == static_cast<double>(static_cast<int>(v)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The readers take NUL-terminated text: an embedded zero byte ends it.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* s = text.c_str();

  for (int base = 2; base <= 36; ++base) CheckStrToL32(s, base);
  {
    const int32_t a = vesk::AtoL32(s);
    long long ref = std::strtoll(s, nullptr, 10);
    if (ref > INT32_MAX) ref = INT32_MAX;
    if (ref < INT32_MIN) ref = INT32_MIN;
    FUZZ_CHECK(a == static_cast<int32_t>(ref));
  }
  for (int width : {0, 1, 2, 3, 4, 8, 11}) CheckScanHex(s, width);
  // Three fields in a row, as the color target reads them.
  {
    const char* cursor = s;
    uint32_t v = 0;
    for (int field = 0; field < 3 && vesk::ScanHex(cursor, 2, v); ++field) {
    }
    FUZZ_CHECK(cursor >= s && cursor <= s + std::strlen(s));
  }
  CheckColorText(s);
  return 0;
}
