// The language file's side of the platform seam: the two profile-file calls.
// The DLL passes them to GetPrivateProfileStringA / WritePrivateProfileStringA;
// the portable build has its own INI reader and writer with the same rules.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk {

// Largest language file that a store reads or rewrites. A larger file reads as
// having no entry and is never written: both the profile functions and the
// portable store hold the whole file in memory to rewrite it, and the profile
// functions, out of memory, would read it as empty and replace it with the one
// new entry.
constexpr int64_t kMaxLanguageFileSize = 64 * 1024 * 1024;

class ProfileStore {
 public:
  virtual ~ProfileStore() = default;

  // Reads the value of `key` in `section` of the file at `path` into `buffer`
  // (at most size - 1 bytes and a terminating NUL; `defaultValue` when there is
  // no such entry). Returns the number of bytes copied, terminator excluded.
  virtual size_t GetString(const char* section, const char* key,
                           const char* defaultValue, char* buffer, size_t size,
                           const char* path) = 0;

  // Writes key = value into `section` of the file at `path`, creating the file
  // or the section when missing. Returns false when the write failed.
  virtual bool WriteString(const char* section, const char* key,
                           const char* value, const char* path) = 0;
};

}  // namespace vesk
