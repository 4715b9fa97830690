// A file rewritten whole under an exclusive advisory lock (flock of the file
// itself; on Windows a named mutex of its path): the new content
// goes to a temporary file in the same folder, is flushed to disk and takes
// the old file's place by rename, keeping its permissions. Killed at any
// moment, the file is the old one or the new one; writers that take the lock
// one after the other each see what the one before wrote.
#pragma once

#include <cstdint>
#include <string>

namespace vesk {

class LockedFile {
 public:
  LockedFile() = default;
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // Opens the regular file at `path` for writing (making it when absent)
  // and waits for its lock. Fails, with the reason in `error`, for anything
  // but a writable regular file of at most `maxSize` bytes.
  bool Open(const std::string& path, int64_t maxSize, std::string& error);

  // The whole content, as it stands under the lock.
  bool Read(std::string& content, std::string& error);

  // Puts `content` in the file's place. On failure the file is as it was.
  bool Replace(const std::string& content, std::string& error);

  // Whether the file was made by Open (it did not exist before).
  bool made() const { return made_; }

 private:
  void Close();

  std::string path_;
#ifdef _WIN32
  void* handle_ = nullptr;  // the lock's mutex
  bool locked_ = false;
#else
  int fd_ = -1;
#endif
  bool made_ = false;
  bool replaced_ = false;
};

// The folder part of a path ("." when it has none) and the name part, the
// path cut at the last of `separators`. The platform sides of LockedFile
// (win32_locked_file.cpp, posix_locked_file.cpp) use it for the temporary file.
void SplitPath(const std::string& path, const char* separators, std::string& folder,
               std::string& name);

}  // namespace vesk
