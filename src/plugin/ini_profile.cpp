// The portable INI store. The rules follow the profile-file functions:
//
// - A file that starts with the byte-order mark of UTF-8 (EF BB BF), of
//   UTF-16LE (FF FE) or of UTF-16BE (FE FF) is text in that form; any other
//   file is GBK. Names and values cross in GBK: what a Unicode file holds is
//   read as GBK (a character that GBK lacks as "?"), and what is written
//   into it is put in the file's own form, so a UTF-16 file stays UTF-16 of
//   its byte order.
// - A line is ended by "\n", "\r\n" or a lone "\r". Leading and trailing white
//   space of a line is ignored.
// - A line whose first character is "[" and that holds a "]" opens a
//   section; its name runs to the last "]" of the line, without the white
//   space inside the brackets. A "[" line without "]" opens no section.
// - Any other non-blank line is an entry: the key runs to the first "=", the
//   value follows it; white space around both is dropped. A line without "="
//   is a key with an empty value.
// - Section and key names are matched without regard to ASCII letter case.
//   The two bytes of a GBK double-byte character are compared as they stand:
//   a trail byte that happens to be a letter is no letter.
// - Only the first section of a name counts, and within it the first entry of
//   a key.
// - A value enclosed in one pair of double or single quotes is read without
//   them; a value longer than the buffer is cut after its last whole GBK
//   character that fits.
//
// The file is read afresh on every call. Only regular files of at most
// kMaxLanguageFileSize bytes count as language files: anything else (a
// directory, a device, a larger file) reads as having no entry and is never
// written. Writing changes the one line of the entry, or adds a line, keeps
// every other byte of the file as it was, and puts the result in the file's
// place atomically, under the lock that every writer of the file takes (see
// LockedFile); a symbolic link is written through.
#include "plugin/ini_profile.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "plugin/ascii_case.h"
#include "plugin/code_page.h"
#include "plugin/locked_file.h"

namespace vesk {
namespace {

bool IsProfileSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' ||
         c == '\f' || c == 0x1A;
}

bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsProfileSpace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && IsProfileSpace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char ca = static_cast<unsigned char>(a[i]);
    const unsigned char cb = static_cast<unsigned char>(b[i]);
    if (IsGbkLead(ca) && i + 1 < a.size()) {
      if (ca != cb || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

struct ParsedLine {
  enum class Kind { kBlank, kSection, kEntry } kind = Kind::kBlank;
  std::string_view name;   // section or key name
  std::string_view value;  // entries only
};

ParsedLine ParseLine(std::string_view raw) {
  ParsedLine p;
  const std::string_view line = Trim(raw);
  if (line.empty()) return p;
  const size_t close = line[0] == '[' ? line.rfind(']') : std::string_view::npos;
  if (close != std::string_view::npos) {
    p.kind = ParsedLine::Kind::kSection;
    p.name = Trim(line.substr(1, close - 1));
    return p;
  }
  p.kind = ParsedLine::Kind::kEntry;
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) {
    p.name = line;
  } else {
    p.name = Trim(line.substr(0, eq));
    p.value = Trim(line.substr(eq + 1));
  }
  return p;
}

std::string_view StripQuotes(std::string_view v) {
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// ---- The file's text form ---------------------------------------------------

struct FileForm {
  TextCode code = TextCode::kGbk;
  size_t markSize = 0;  // bytes of the byte-order mark
};

FileForm FormOf(const std::string& bytes) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return {TextCode::kUtf8, 3};
  if (bytes.compare(0, 2, "\xFF\xFE") == 0) return {TextCode::kUtf16Le, 2};
  if (bytes.compare(0, 2, "\xFE\xFF") == 0) return {TextCode::kUtf16Be, 2};
  return {};
}

// The code unit at byte `at`: one byte, or two in UTF-16 of either byte
// order (a lone last byte counts as a unit of its own).
struct UnitReader {
  const std::string& bytes;
  TextCode code;
  size_t unit = CodeUnitSize(code);

  size_t Size() const { return bytes.size(); }
  unsigned At(size_t at) const {
    const unsigned first = static_cast<unsigned char>(bytes[at]);
    if (unit == 1 || at + 1 >= bytes.size()) return first;
    const unsigned second = static_cast<unsigned char>(bytes[at + 1]);
    return code == TextCode::kUtf16Be ? (first << 8) | second : first | (second << 8);
  }
  size_t Next(size_t at) const {
    return at + unit <= bytes.size() ? at + unit : bytes.size();
  }
};

// One line of the file: bytes [begin, end) its text, `next` where the line
// after it starts.
struct LineSpan {
  size_t begin, end, next;
};

LineSpan NextLine(const UnitReader& r, size_t begin) {
  size_t end = begin;
  while (end < r.Size() && r.At(end) != '\r' && r.At(end) != '\n') end = r.Next(end);
  size_t next = end;
  if (next < r.Size()) {
    const bool crlf = r.At(next) == '\r' && r.Next(next) < r.Size() &&
                      r.At(r.Next(next)) == '\n';
    next = r.Next(next);
    if (crlf) next = r.Next(next);
  }
  return {begin, end, next};
}

// Where the section walk found the entry, or where a new one goes.
struct EntryPlace {
  bool sectionFound = false;
  bool entryFound = false;
  std::string key;     // the key as the file spells it (GBK), when found
  std::string value;   // its value (GBK), quotes stripped, when found
  size_t lineBegin = 0, lineEnd = 0;  // the entry's line, when found
  size_t insertAt = 0;  // after the section's last entry, when only the section
};

// The one walk over the sections of a file, for reads and writes alike.
EntryPlace FindEntry(const std::string& bytes, const FileForm& form,
                     std::string_view section, std::string_view key) {
  EntryPlace place;
  const UnitReader reader{bytes, form.code};
  TextConverter toGbk(form.code, TextCode::kGbk);
  std::string converted;
  bool inSection = false;
  for (size_t pos = form.markSize; pos < bytes.size();) {
    const LineSpan span = NextLine(reader, pos);
    pos = span.next;
    std::string_view line =
        std::string_view(bytes).substr(span.begin, span.end - span.begin);
    if (form.code != TextCode::kGbk) {
      converted = toGbk(line);
      line = converted;
    }
    const ParsedLine p = ParseLine(line);
    if (p.kind == ParsedLine::Kind::kSection) {
      if (inSection) break;  // only the first such section counts
      if (!place.sectionFound && NamesEqual(p.name, section)) {
        inSection = place.sectionFound = true;
        place.insertAt = span.next;
      }
    } else if (inSection && p.kind == ParsedLine::Kind::kEntry) {
      if (NamesEqual(p.name, key)) {
        place.entryFound = true;
        place.key.assign(p.name);
        place.value.assign(StripQuotes(p.value));
        place.lineBegin = span.begin;
        place.lineEnd = span.end;
        return place;
      }
      place.insertAt = span.next;
    }
  }
  return place;
}

// The line break that the file already uses ("\r\n" for a new file), in GBK.
std::string LineBreakOf(const std::string& bytes, const FileForm& form) {
  const UnitReader reader{bytes, form.code};
  const LineSpan first = NextLine(reader, form.markSize);
  if (first.end == bytes.size()) return "\r\n";
  if (reader.At(first.end) == '\n') return "\n";
  return first.next - first.end > reader.unit ? "\r\n" : "\r";
}

bool EndsWithBreak(const std::string& bytes, const FileForm& form) {
  if (bytes.size() <= form.markSize) return true;
  const UnitReader reader{bytes, form.code};
  const size_t unit = reader.unit;
  if (bytes.size() - form.markSize < unit) return false;
  const unsigned last = reader.At(bytes.size() - unit);
  return last == '\n' || last == '\r';
}

bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// The entry's line as it will read back: key and value without white space
// around them and without a line break, the key without "=", the section
// without "]" (a value may hold anything else, quotes included).
bool Writable(std::string_view section, std::string_view key,
              std::string_view value) {
  if (section.empty() || key.empty()) return false;
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  if (section.find(']') != std::string_view::npos) return false;
  if (key.find('=') != std::string_view::npos || key[0] == '[') return false;
  if (Trim(section) != section || Trim(key) != key || Trim(value) != value) return false;
  return true;
}

// The file's bytes when it is a regular file of at most the size limit;
// false (and nothing read) otherwise.
bool ReadLanguageFile(const char* path, std::string& bytes) {
  LockedFileReader reading(path);
  // Looked at before the open: opening a FIFO for reading would wait for a
  // writer.
  struct stat before;
  if (stat(path, &before) != 0 || !S_ISREG(before.st_mode) ||
      before.st_size > kMaxLanguageFileSize) {
    return false;
  }
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  struct stat st;
  bool ok = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_size <= kMaxLanguageFileSize;
  char chunk[65536];
  size_t got;
  while (ok && (got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    bytes.append(chunk, got);
    // The file may grow while it is read.
    ok = bytes.size() <= static_cast<size_t>(kMaxLanguageFileSize);
  }
  ok = ok && std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

// The number of bytes of `text` that a buffer of `capacity` bytes holds
// without cutting a GBK double-byte character.
size_t WholeCharacters(std::string_view text, size_t capacity) {
  if (text.size() <= capacity) return text.size();
  size_t n = 0;
  while (n < capacity) {
    const size_t width =
        IsGbkLead(static_cast<unsigned char>(text[n])) && n + 1 < text.size() ? 2 : 1;
    if (n + width > capacity) break;
    n += width;
  }
  return n;
}

}  // namespace

size_t IniProfile::GetString(const char* section, const char* key,
                             const char* defaultValue, char* buffer,
                             size_t size, const char* path) {
  if (buffer == nullptr || size == 0) return 0;
  try {
    return Read(section, key, defaultValue, buffer, size, path);
  } catch (const std::exception&) {
    // Out of memory: no entry read.
    buffer[0] = '\0';
    return 0;
  }
}

bool IniProfile::WriteString(const char* section, const char* key,
                             const char* value, const char* path) {
  try {
    return Write(section, key, value, path);
  } catch (const std::exception&) {
    lastWriteError_ = "out of memory";
    return false;
  }
}

size_t IniProfile::Read(const char* section, const char* key,
                        const char* defaultValue, char* buffer, size_t size,
                        const char* path) {
  std::string value = defaultValue != nullptr ? defaultValue : "";
  std::string bytes;
  if (section != nullptr && key != nullptr && path != nullptr && *path != '\0' &&
      ReadLanguageFile(path, bytes)) {
    EntryPlace place = FindEntry(bytes, FormOf(bytes), Trim(section), Trim(key));
    if (place.entryFound) value = std::move(place.value);
  }
  // The value ends at its first NUL and is cut to what the buffer holds.
  const size_t n = WholeCharacters(
      std::string_view(value.c_str(), std::strlen(value.c_str())), size - 1);
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return n;
}

bool IniProfile::Write(const char* section, const char* key,
                       const char* value, const char* path) {
  lastWriteError_.clear();
  if (section == nullptr || key == nullptr || value == nullptr ||
      path == nullptr || *path == '\0') {
    lastWriteError_ = "no file named";
    return false;
  }
  if (!Writable(section, key, value)) {
    lastWriteError_ = "the entry would not read back";
    return false;
  }

  LockedFile file;
  std::string bytes;
  if (!file.Open(path, kMaxLanguageFileSize, lastWriteError_) ||
      !file.Read(bytes, lastWriteError_)) {
    return false;
  }
  const FileForm form = FormOf(bytes);
  if (CodeUnitSize(form.code) == 2 && (bytes.size() - form.markSize) % 2 != 0) {
    bytes.pop_back();  // a lone last byte is no character, and goes
  }
  const EntryPlace place = FindEntry(bytes, form, section, key);
  const std::string eol = LineBreakOf(bytes, form);

  // The change, in GBK, and where it goes.
  size_t spliceBegin, spliceEnd;
  std::string insert;
  if (place.entryFound) {
    // Keep the key as the file spells it; the value is replaced.
    spliceBegin = place.lineBegin;
    spliceEnd = place.lineEnd;
    insert = place.key + "=" + value;
  } else if (place.sectionFound) {
    spliceBegin = spliceEnd = place.insertAt;
    const bool atLineStart =
        place.insertAt <= form.markSize || EndsWithBreak(bytes.substr(0, place.insertAt), form);
    insert = (atLineStart ? "" : eol) + key + "=" + value + eol;
  } else {
    spliceBegin = spliceEnd = bytes.size();
    insert = (EndsWithBreak(bytes, form) ? "" : eol) + "[" + section + "]" + eol + key +
             "=" + value + eol;
  }
  const std::string encoded = ConvertText(insert, TextCode::kGbk, form.code);
  if (bytes.compare(spliceBegin, spliceEnd - spliceBegin, encoded) == 0) {
    return true;  // the entry already reads so
  }
  std::string updated;
  updated.reserve(bytes.size() + encoded.size());
  updated.append(bytes, 0, spliceBegin);
  updated += encoded;
  updated.append(bytes, spliceEnd, std::string::npos);
  return file.Replace(updated, lastWriteError_);
}

}  // namespace vesk
