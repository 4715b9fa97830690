// The portable language-file store: an INI reader and writer with the rules
// of the profile-file functions (section and key names matched without regard
// to case, one pair of surrounding quotes stripped from a value).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "plugin/profile_store.h"

namespace vesk {

class IniProfile : public ProfileStore {
 public:
  // Largest file that is read or rewritten; a larger one reads as having no
  // entry, and a write into it fails.
  static constexpr int64_t kMaxRewrittenFileSize = kMaxLanguageFileSize;

  size_t GetString(const char* section, const char* key,
                   const char* defaultValue, char* buffer, size_t size,
                   const char* path) override;
  // Fails (false) when the file cannot be written, and when the entry would
  // not read back as stated: an empty section or key, a line break anywhere,
  // "]" in the section, "=" in the key or "[" at its start, white space around
  // any of the three.
  bool WriteString(const char* section, const char* key, const char* value,
                   const char* path) override;

  // Why the last WriteString failed; empty after one that succeeded.
  const std::string& lastWriteError() const { return lastWriteError_; }
  // The same, cleared, so that each failure is told once.
  std::string TakeWriteError() { return std::move(lastWriteError_); }

 private:
  size_t Read(const char* section, const char* key, const char* defaultValue,
              char* buffer, size_t size, const char* path);
  bool Write(const char* section, const char* key, const char* value,
             const char* path);

  std::string lastWriteError_;
};

}  // namespace vesk
