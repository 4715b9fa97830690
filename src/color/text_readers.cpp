#include "color/text_readers.h"

namespace vesk {
namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

bool IsHexDigit(char c) { return DigitValue(c) < 16; }

}  // namespace

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

int32_t StrToL32(const char* text, int base, const char** end) {
  const char* p = text;
  if (end != nullptr) *end = text;
  while (IsCSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = (*p == '-');
    ++p;
  }
  // A 0x prefix counts only when a hexadecimal digit follows it; otherwise the
  // number is the 0 alone.
  if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      IsHexDigit(p[2])) {
    p += 2;
  }
  const uint64_t limit = negative ? 2147483648u : 2147483647u;
  uint64_t magnitude = 0;
  bool overflow = false;
  bool any = false;
  for (; DigitValue(*p) < base; ++p) {
    any = true;
    if (!overflow) {
      magnitude = magnitude * static_cast<uint64_t>(base) +
                  static_cast<uint64_t>(DigitValue(*p));
      if (magnitude > limit) overflow = true;
    }
  }
  if (!any) return 0;
  if (end != nullptr) *end = p;
  if (overflow) return negative ? INT32_MIN : INT32_MAX;
  if (negative) return static_cast<int32_t>(0u - static_cast<uint32_t>(magnitude));
  return static_cast<int32_t>(magnitude);
}

int32_t AtoL32(const char* text) { return StrToL32(text, 10); }

bool ScanHex(const char*& cursor, int maxWidth, uint32_t& value) {
  const char* p = cursor;
  while (IsCSpace(*p)) ++p;
  // Width counts the characters of the item itself, after the white space.
  const auto room = [&](const char* at) {
    return maxWidth <= 0 || (at - p) < maxWidth;
  };
  const char* q = p;
  bool negative = false;
  if (room(q) && (*q == '+' || *q == '-')) {
    negative = (*q == '-');
    ++q;
  }
  // The prefix 0x is taken when it fits; the item is then a number only if at
  // least one digit follows within the width.
  bool prefixed = false;
  if (room(q) && q[0] == '0' && room(q + 1) && (q[1] == 'x' || q[1] == 'X')) {
    q += 2;
    prefixed = true;
  }
  uint64_t magnitude = 0;
  bool overflow = false;
  bool digits = false;
  while (room(q) && IsHexDigit(*q)) {
    digits = true;
    if (!overflow) {
      magnitude = magnitude * 16u + static_cast<uint64_t>(DigitValue(*q));
      if (magnitude > 0xFFFFFFFFu) overflow = true;
    }
    ++q;
  }
  if (!digits) {
    (void)prefixed;  // "0x" with nothing after it is no number either
    cursor = q;
    return false;
  }
  uint32_t v = overflow ? 0xFFFFFFFFu : static_cast<uint32_t>(magnitude);
  if (negative && !overflow) v = 0u - v;
  value = v;
  cursor = q;
  return true;
}

}  // namespace vesk
