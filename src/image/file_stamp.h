// What the picture cache asks of the file system: where a path given by a
// script points (a relative one against the process's current directory),
// and the size and modification time of the file there, which tell when a
// kept picture must be read again. One implementation a platform:
// posix_file_stamp.cpp and win32_file_stamp.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace vesk {

struct FileStamp {
  uint64_t size = 0;
  int64_t time = 0;    // last modification, in the platform's finest unit
  int64_t change = 0;  // POSIX: the last change of the file's status; Windows: its creation
  uint64_t id = 0;     // POSIX: the file's inode (a file put in its place has another)
  bool operator==(const FileStamp& o) const {
    return size == o.size && time == o.time && change == o.change && id == o.id;
  }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

// The absolute form of `path`: a relative path joined to the process's
// current directory as it is now. `path` itself when it is absolute or the
// current directory cannot be had.
std::string AbsolutePath(const std::string& path);

// The stamp of the regular file at `path`. False, with the reason (the
// system's own words, or "a folder, not a file", "not a regular file"),
// when there is no regular file there.
bool ReadFileStamp(const std::string& path, FileStamp& stamp, std::string& reason);

}  // namespace vesk
