// The language file's side of the platform seam: the two profile-file calls.
// The DLL passes them to GetPrivateProfileStringA / WritePrivateProfileStringA;
// the portable build has its own INI reader and writer with the same rules.
#pragma once

#include <cstddef>

namespace vesk {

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
