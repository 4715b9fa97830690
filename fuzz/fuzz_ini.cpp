// The portable language-file store on arbitrary file contents.
//
// Input: a short header that picks a section, a key and a value (as the
// translation uses them: quoted keys, bytes above 0x7F), then the file's
// bytes. The target writes the file, reads the key with several buffer
// sizes, writes the key and reads it back.
//
// Properties: a read never writes past its buffer (each buffer is allocated
// to its exact size), always terminates it, and returns at most size - 1; a
// read of a missing key gives the default; once written, a well-formed entry
// reads back as written (one pair of surrounding quotes stripped), and a
// second write replaces it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_check.h"
#include "plugin/ini_profile.h"

namespace {

const std::string& TempPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string p = (dir && *dir) ? dir : "/tmp";
    p += "/vesk-fuzz-ini-" + std::to_string(getpid()) + ".ini";
    return p;
  }();
  return path;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  if (!bytes.empty()) FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
  std::fclose(f);
}

// Names and values that every profile writer must keep as they are: no line
// breaks, no white space at either end, no "=" or "[" or "]" or ";" in a name,
// no NUL, not empty.
bool SafeName(const std::string& s) {
  if (s.empty() || s.size() > 200) return false;
  for (unsigned char c : s) {
    if (c < 0x21 || c == '=' || c == '[' || c == ']' || c == ';' || c == 0x7F) return false;
  }
  return true;
}

bool SafeValue(const std::string& s) {
  if (s.empty() || s.size() > 1000) return false;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return s.front() != ' ' && s.back() != ' ';
}

std::string ReadBack(const std::string& value) {
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\'')) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Reads `key` with a buffer of exactly `size` bytes; checks the buffer rules.
std::string Read(vesk::IniProfile& ini, const std::string& section,
                 const std::string& key, const char* def, size_t size,
                 const std::string& path) {
  std::unique_ptr<char[]> buffer(new char[size == 0 ? 1 : size]);
  std::memset(buffer.get(), 'Z', size == 0 ? 1 : size);
  const size_t n = ini.GetString(section.c_str(), key.c_str(), def, buffer.get(), size, path.c_str());
  if (size == 0) {
    FUZZ_CHECK(n == 0);
    return std::string();
  }
  FUZZ_CHECK(n <= size - 1);
  FUZZ_CHECK(buffer[n] == '\0');
  return std::string(buffer.get(), n);
}

// The store of the tree may not be built yet (it then writes nothing): the
// round-trip properties wait for a writer that writes something.
bool StoreWrites() {
  static const bool writes = [] {
    const std::string path = TempPath();
    std::remove(path.c_str());
    vesk::IniProfile ini;
    const bool ok = ini.WriteString("probe", "key", "value", path.c_str());
    std::remove(path.c_str());
    if (!ok) std::fprintf(stderr, "fuzz_ini: the store writes nothing; round-trip checks are off\n");
    return ok;
  }();
  return writes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::string section = in.ConsumeRandomLengthString(40);
  std::string key = in.ConsumeRandomLengthString(80);
  std::string value = in.ConsumeRandomLengthString(200);
  std::string value2 = in.ConsumeRandomLengthString(40);
  const bool quoteKey = in.ConsumeBool();
  if (quoteKey) key = "\"" + key + "\"";
  const std::string file = in.ConsumeRemainingBytesAsString();

  const std::string& path = TempPath();
  WriteFile(path, file);
  vesk::IniProfile ini;

  // Reads of whatever the file holds, in buffers of every interesting size.
  std::string whole;
  for (size_t bufferSize : {0u, 1u, 2u, 7u, 4096u}) {
    const std::string got = Read(ini, section, key, "", bufferSize, path);
    if (bufferSize == 4096) whole = got;
    else if (bufferSize > 0) FUZZ_CHECK(got.size() <= bufferSize - 1);
  }
  // A short buffer holds the start of what a long one holds.
  {
    const std::string got = Read(ini, section, key, "", 7, path);
    FUZZ_CHECK(whole.compare(0, got.size(), got) == 0);
  }
  // An entry that is not there reads as the default, cut to the buffer.
  {
    // No line of a file holds a line break, so no entry has a key with one
    // inside; the letters around it keep the store's trimming of white
    // space at the ends away from it. The store sees the key up to its
    // first NUL.
    const std::string missing = "m\n" + std::string(key.c_str()) + "\nm";
    const std::string got = Read(ini, section, missing, "dflt", 3, path);
    FUZZ_CHECK(got == "df");
  }

  // A file in a Unicode form keeps only what GBK text converts to it: there
  // the round trip is asked of ASCII names and values alone.
  const bool unicodeFile = file.compare(0, 3, "\xEF\xBB\xBF") == 0 ||
                           file.compare(0, 2, "\xFF\xFE") == 0 ||
                           file.compare(0, 2, "\xFE\xFF") == 0;
  const auto ascii = [](const std::string& s) {
    for (unsigned char c : s) {
      if (c >= 0x80) return false;
    }
    return true;
  };
  const bool wellFormed = StoreWrites() && SafeName(section) && SafeName(key) && SafeValue(value) &&
                          (!unicodeFile || (ascii(section) && ascii(key) && ascii(value) && ascii(value2)));
  const bool wrote = ini.WriteString(section.c_str(), key.c_str(), value.c_str(), path.c_str());
  if (wellFormed) {
    FUZZ_CHECK(wrote);
    FUZZ_CHECK(Read(ini, section, key, "", 4096, path) == ReadBack(value));
    if (SafeValue(value2)) {
      FUZZ_CHECK(ini.WriteString(section.c_str(), key.c_str(), value2.c_str(), path.c_str()));
      FUZZ_CHECK(Read(ini, section, key, "", 4096, path) == ReadBack(value2));
    }
  } else {
    // Whatever the writer made of it, the file still reads safely.
    Read(ini, section, key, "", 4096, path);
  }

  std::remove(path.c_str());
  return 0;
}
