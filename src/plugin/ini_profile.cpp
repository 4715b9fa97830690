// The portable INI store. The rules follow the profile-file functions:
//
// - A line is ended by "\n", "\r\n" or a lone "\r". Leading and trailing white
//   space of a line is ignored.
// - A line whose first character is "[" opens a section; its name runs to the
//   last "]" of the line.
// - Any other non-blank line is an entry: the key runs to the first "=", the
//   value follows it; white space around both is dropped. A line without "="
//   is a key with an empty value.
// - Section and key names are matched without regard to ASCII letter case.
//   The two bytes of a GBK double-byte character are compared as they stand:
//   a trail byte that happens to be a letter is no letter.
// - Only the first section of a name counts, and within it the first entry of
//   a key.
// - A value enclosed in one pair of double or single quotes is read without
//   them.
//
// A file of more than kMaxRewrittenFileSize bytes is read but not rewritten
// (the write fails): the rewrite holds the whole file in memory.
//
// The file is read afresh on every call. Only regular files count as language
// files: anything else (a directory, a device) reads as an empty file and is
// never written. Writing changes the one line of the entry, or adds a line,
// and keeps every other byte of the file as it was.
#include "plugin/ini_profile.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <stdexcept>
#include <string_view>

namespace vesk {
namespace {

bool IsProfileSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' ||
         c == '\f' || c == 0x1A;
}

bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

unsigned char AsciiLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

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
    } else if (AsciiLower(ca) != AsciiLower(cb)) {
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
  if (line[0] == '[') {
    p.kind = ParsedLine::Kind::kSection;
    const size_t close = line.rfind(']');
    p.name = (close == std::string_view::npos || close == 0)
                 ? line.substr(1)
                 : line.substr(1, close - 1);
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

// A regular file opened for reading (or writing, with mode "r+b"); null when
// the path names no regular file or it cannot be opened.
std::FILE* OpenRegular(const char* path, const char* mode) {
  // Looked at before the open too: opening a FIFO for reading would wait
  // for a writer.
  struct stat before;
  if (stat(path, &before) != 0 || !S_ISREG(before.st_mode)) return nullptr;
  std::FILE* f = std::fopen(path, mode);
  if (f == nullptr) return nullptr;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

// Feeds the lines of a file to `onLine` (without their line breaks) until it
// returns false. Memory grows with the longest line, not with the file.
template <typename OnLine>
void ForEachLine(std::FILE* f, OnLine onLine) {
  std::string line;
  char chunk[65536];
  bool afterCr = false;
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    for (size_t i = 0; i < got; ++i) {
      const char c = chunk[i];
      if (afterCr && c == '\n') {
        afterCr = false;
        continue;
      }
      afterCr = false;
      if (c == '\r' || c == '\n') {
        afterCr = c == '\r';
        if (!onLine(std::string_view(line))) return;
        line.clear();
      } else {
        line += c;
      }
    }
  }
  if (!line.empty()) onLine(std::string_view(line));
}

bool ReadWholeFile(std::FILE* f, std::string& content) {
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) content.append(chunk, got);
  return std::ferror(f) == 0;
}

// One line of a buffer: [begin, end) its text, `next` the start of the next.
struct LineSpan {
  size_t begin, end, next;
};

LineSpan NextLine(const std::string& s, size_t begin) {
  size_t end = begin;
  while (end < s.size() && s[end] != '\r' && s[end] != '\n') ++end;
  size_t next = end;
  if (next < s.size()) {
    if (s[next] == '\r' && next + 1 < s.size() && s[next + 1] == '\n') {
      next += 2;
    } else {
      ++next;
    }
  }
  return {begin, end, next};
}

// The line break that the file already uses, "\r\n" for a new file.
std::string LineBreakOf(const std::string& s) {
  const size_t at = s.find_first_of("\r\n");
  if (at == std::string::npos) return "\r\n";
  if (s[at] == '\n') return "\n";
  return (at + 1 < s.size() && s[at + 1] == '\n') ? "\r\n" : "\r";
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

}  // namespace

size_t IniProfile::GetString(const char* section, const char* key,
                             const char* defaultValue, char* buffer,
                             size_t size, const char* path) {
  if (buffer == nullptr || size == 0) return 0;
  try {
    return Read(section, key, defaultValue, buffer, size, path);
  } catch (const std::exception&) {
    // Out of memory on a line of a huge file: no entry read.
    buffer[0] = '\0';
    return 0;
  }
}

bool IniProfile::WriteString(const char* section, const char* key,
                             const char* value, const char* path) {
  try {
    return Write(section, key, value, path);
  } catch (const std::exception&) {
    return false;
  }
}

size_t IniProfile::Read(const char* section, const char* key,
                        const char* defaultValue, char* buffer, size_t size,
                        const char* path) {
  std::string value = defaultValue != nullptr ? defaultValue : "";
  if (section != nullptr && key != nullptr && path != nullptr && *path != '\0') {
    std::FILE* f = OpenRegular(path, "rb");
    struct stat st;
    if (f != nullptr &&
        (fstat(fileno(f), &st) != 0 || st.st_size > kMaxRewrittenFileSize)) {
      std::fclose(f);
      f = nullptr;
    }
    if (f != nullptr) {
      const std::string_view wantSection = Trim(section);
      const std::string_view wantKey = Trim(key);
      bool inSection = false, sectionSeen = false;
      ForEachLine(f, [&](std::string_view raw) {
        const ParsedLine p = ParseLine(raw);
        if (p.kind == ParsedLine::Kind::kSection) {
          if (inSection) return false;  // only the first such section counts
          if (!sectionSeen && NamesEqual(p.name, wantSection)) {
            inSection = sectionSeen = true;
          }
        } else if (p.kind == ParsedLine::Kind::kEntry && inSection &&
                   NamesEqual(p.name, wantKey)) {
          value.assign(StripQuotes(p.value));
          return false;
        }
        return true;
      });
      std::fclose(f);
    }
  }
  // The value ends at its first NUL, and at most size - 1 bytes are copied.
  size_t n = std::strlen(value.c_str());
  if (n > size - 1) n = size - 1;
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return n;
}

bool IniProfile::Write(const char* section, const char* key,
                       const char* value, const char* path) {
  if (section == nullptr || key == nullptr || value == nullptr ||
      path == nullptr || *path == '\0') {
    return false;
  }
  if (!Writable(section, key, value)) return false;

  std::string content;
  std::FILE* f = OpenRegular(path, "r+b");
  if (f == nullptr) {
    // Only a file that does not exist yet may be made; anything else that
    // would not open for writing (a directory, a read-only file) fails.
    struct stat st;
    if (stat(path, &st) == 0) return false;
  } else {
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || st.st_size > kMaxRewrittenFileSize ||
        !ReadWholeFile(f, content)) {
      std::fclose(f);
      return false;
    }
  }

  const std::string eol = LineBreakOf(content);
  const std::string entry = std::string(key) + "=" + value;
  size_t spliceBegin = content.size(), spliceEnd = content.size();
  std::string insert;

  bool inSection = false, sectionSeen = false, done = false;
  size_t insertAfter = 0;  // where a new entry of the section goes
  for (size_t pos = 0; pos < content.size() && !done;) {
    const LineSpan span = NextLine(content, pos);
    const ParsedLine p = ParseLine(
        std::string_view(content).substr(span.begin, span.end - span.begin));
    if (p.kind == ParsedLine::Kind::kSection) {
      if (inSection) break;
      if (!sectionSeen && NamesEqual(p.name, section)) {
        inSection = sectionSeen = true;
        insertAfter = span.next;
      }
    } else if (inSection && p.kind == ParsedLine::Kind::kEntry) {
      if (NamesEqual(p.name, key)) {
        // Keep the key as the file spells it; the value is replaced.
        spliceBegin = span.begin;
        spliceEnd = span.end;
        insert = std::string(p.name) + "=" + value;
        done = true;
      } else {
        insertAfter = span.next;
      }
    }
    pos = span.next;
  }
  if (!done) {
    if (sectionSeen) {
      spliceBegin = spliceEnd = insertAfter;
      const bool atLineStart =
          insertAfter == 0 || content[insertAfter - 1] == '\n' ||
          content[insertAfter - 1] == '\r';
      insert = (atLineStart ? "" : eol) + entry + eol;
    } else {
      const bool endsWithBreak =
          content.empty() || content.back() == '\n' || content.back() == '\r';
      insert = (endsWithBreak ? "" : eol) + "[" + section + "]" + eol + entry + eol;
    }
  }

  std::string updated = content.substr(0, spliceBegin) + insert +
                        content.substr(spliceEnd);
  bool ok;
  if (f != nullptr && updated.size() >= content.size()) {
    // The bytes before the change stay where they are.
    ok = std::fseek(f, static_cast<long>(spliceBegin), SEEK_SET) == 0 &&
         std::fwrite(updated.data() + spliceBegin, 1, updated.size() - spliceBegin, f) ==
             updated.size() - spliceBegin;
    ok = (std::fclose(f) == 0) && ok;
  } else {
    if (f != nullptr) std::fclose(f);
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return false;
    ok = std::fwrite(updated.data(), 1, updated.size(), out) == updated.size();
    ok = (std::fclose(out) == 0) && ok;
  }
  return ok;
}

}  // namespace vesk
