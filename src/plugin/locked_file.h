// A file rewritten whole under a lock that every writer of it takes, the
// command line and the DLL alike: an exclusive lock on the first byte of its
// lock file, ".NAME.lock" in the same folder (a byte-range lock: fcntl's
// open-file-description lock on Linux, LockFileEx on Windows, which wine
// keeps as a POSIX lock of the same byte, so that a Linux writer and a
// writer under wine exclude each other too). The new content goes to a
// temporary file in the same folder, ".NAME.new", is flushed to disk and
// takes the old file's place in one rename, with the old file's permissions.
// Killed at any moment, the file is the old one or the new one; writers that
// take the lock one after the other each see what the one before wrote. The
// temporary file has no name until it is whole (O_TMPFILE, where the file
// system has it); one that a killed writer left is removed by the next
// writer, under the lock.
//
// On Linux a path that is a symbolic link is written through: the file it
// leads to is replaced and the link stays.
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

  // Waits for the lock of the file at `path` and looks at the file: it must
  // be a writable regular file of at most `maxSize` bytes, or not there yet
  // (in a folder that is). Fails, with the reason in `error`, otherwise, and
  // for a symbolic link that leads nowhere.
  bool Open(const std::string& path, int64_t maxSize, std::string& error);

  // The whole content as it stands under the lock (empty for a new file).
  bool Read(std::string& content, std::string& error);

  // Puts `content` in the file's place. On failure the file is as it was.
  bool Replace(const std::string& content, std::string& error);

 private:
  void Close();

  std::string target_;  // the file written (the end of a symbolic link)
  std::string folder_, name_;
#ifdef _WIN32
  void* lock_ = nullptr;  // the lock file's handle
  void* file_ = nullptr;  // the file's, until it is replaced
#else
  int lock_ = -1;
  int file_ = -1;  // -1 for a file not there yet
#endif
};

// Held while a reader reads the file, where a writer could not replace a
// file that is open (Windows): a shared lock on the same byte of the lock
// file, when there is one. Elsewhere a reader sees the old file or the new
// one without it, and this holds nothing.
class LockedFileReader {
 public:
  explicit LockedFileReader(const std::string& path);
  ~LockedFileReader();
  LockedFileReader(const LockedFileReader&) = delete;
  LockedFileReader& operator=(const LockedFileReader&) = delete;

 private:
#ifdef _WIN32
  void* lock_ = nullptr;
#endif
};

// The folder part of a path ("." when it has none) and the name part, the
// path cut at the last of `separators`. The platform sides of LockedFile
// (win32_locked_file.cpp, posix_locked_file.cpp) use it for the lock and
// the temporary file.
void SplitPath(const std::string& path, const char* separators, std::string& folder,
               std::string& name);

// The lock file and the temporary file of a file `name` in `folder`, joined
// with `separator`.
std::string LockFilePath(const std::string& folder, const std::string& name, char separator);
std::string TemporaryFilePath(const std::string& folder, const std::string& name,
                              char separator);

}  // namespace vesk
