// The C library's number readers, written out to the C standard's rules with
// 32-bit widths (a 32-bit long), so that every build reads color texts and
// feature strings alike whatever its own C library does with long.
#pragma once

#include <cstdint>

namespace vesk {

// White space as isspace sees it in the C locale.
bool IsCSpace(char c);

// strtol on a 32-bit long, bases 2 to 36 (16 accepts a 0x/0X prefix): leading
// white space, an optional sign, digits; out of range clamps to INT32_MAX or
// INT32_MIN; no digits gives 0. `end`, when given, receives the first byte not
// read (the start of the text when no number was read).
int32_t StrToL32(const char* text, int base, const char** end = nullptr);

// atol on a 32-bit long: StrToL32 in base 10.
int32_t AtoL32(const char* text);

// One sscanf hexadecimal conversion ("%X" with `maxWidth` 0, "%2X" with 2):
// skips white space, then reads the longest input item of at most `maxWidth`
// characters that is a prefix of an optionally signed hexadecimal number
// (optional 0x/0X). Fails, storing nothing, when that item is not a whole
// number. The value is strtoul's on 32 bits: too many digits clamp to
// 0xFFFFFFFF, a minus sign negates in unsigned arithmetic. Advances `cursor`
// past what it consumed.
bool ScanHex(const char*& cursor, int maxWidth, uint32_t& value);

}  // namespace vesk
