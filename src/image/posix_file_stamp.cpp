/*
 * Makes a path absolute and takes a stamp of the file through stat, refusing anything that is not
 * a regular file.
 */
#include "image/file_stamp.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::string dir(4096, '\0');
  while (getcwd(&dir[0], dir.size()) == nullptr) {
    // ERANGE means the buffer is too small, so it doubles from 4096 bytes; past 1 MiB, or on
    // another error, the path comes back still relative.
    if (errno != ERANGE || dir.size() > (1u << 20)) return path;
    dir.resize(dir.size() * 2);
  }
  dir.resize(std::strlen(dir.c_str()));
  // The root directory already ends in a slash.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + path;
}

bool ReadFileStamp(const std::string& path, FileStamp& stamp, std::string& reason) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    reason = "a folder, not a file";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = "not a regular file";
    return false;
  }
  stamp.size = static_cast<uint64_t>(st.st_size);
  // Widened before multiplying, so that 2 s and 5 ns give 2000000005.
  stamp.time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.change = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  stamp.id = static_cast<uint64_t>(st.st_ino);
  return true;
}

}  // namespace vesk
