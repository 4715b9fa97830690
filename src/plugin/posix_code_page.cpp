// TextConverter elsewhere: iconv.
#include "plugin/code_page.h"

#include <cerrno>
#include <iconv.h>

namespace vesk {

namespace {

const char* IconvName(TextCode code) {
  switch (code) {
    case TextCode::kGbk: return "CP936";
    case TextCode::kUtf8: return "UTF-8";
    case TextCode::kUtf16Le: return "UTF-16LE";
    case TextCode::kUtf16Be: return "UTF-16BE";
  }
  return "UTF-8";
}

}  // namespace

// Leaves state_ null both when the codes are equal and when iconv knows no such pair; operator()
// tells the two apart by comparing the codes first.
TextConverter::TextConverter(TextCode from, TextCode to) : from_(from), to_(to) {
  if (from == to) return;
  iconv_t cd = iconv_open(IconvName(to), IconvName(from));
  // An iconv that doesn't know CP936 may know GBK. Only one side can be GBK here, since equal
  // codes have already returned.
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
    const size_t unit = CodeUnitSize(from);
    // In UTF-16BE 'A' is 00 41: low = 1 picks the 41, and text[i + 1 - low] is the 00 that must be
    // zero. In UTF-16LE the two swap.
    const size_t low = from == TextCode::kUtf16Be ? 1 : 0;  // the byte of an ASCII unit
    for (size_t i = 0; i < text.size(); i += unit) {
      // False for an odd last byte of UTF-16, which is then marked without reading past the end.
      const bool whole = i + unit <= text.size();
      const unsigned char c = static_cast<unsigned char>(text[whole ? i + low : i]);
      const bool ascii = c < 0x80 && whole && (unit == 1 || text[i + 1 - low] == 0);
      if (!ascii) {
        out += ReplacementText(to);
      } else if (to == TextCode::kUtf16Le) {
        out += static_cast<char>(c);
        out += '\0';
      } else if (to == TextCode::kUtf16Be) {
        out += '\0';
        out += static_cast<char>(c);
      } else {
        out += static_cast<char>(c);
      }
    }
    return out;
  }
  iconv_t cd = static_cast<iconv_t>(state_);
  // The descriptor is reused from call to call, so it goes back to its initial state before each
  // text.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char chunk[4096];
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  while (inLeft > 0) {
    char* dst = chunk;
    size_t dstLeft = sizeof chunk;
    const size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    out.append(chunk, static_cast<size_t>(dst - chunk));
    // E2BIG only means that chunk is full: iconv has advanced in and inLeft, so the next round
    // carries on from there.
    if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ (no character, or none that `to` holds) or EINVAL (cut short at
    // the end): one replacement, one unit skipped.
    out += ReplacementText(to);
    // Capped at what is left: with one byte of a UTF-16 unit remaining, skipping 2 would wrap
    // inLeft round.
    const size_t skip = CodeUnitSize(from) < inLeft ? CodeUnitSize(from) : inLeft;
    in += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace vesk
