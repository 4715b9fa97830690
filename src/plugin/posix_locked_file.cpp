#include "plugin/locked_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

// Waiting for the lock, a writer may find that the one before it replaced
// the file; it then opens the new one. Each round is one such replacement.
constexpr int kOpenRounds = 1000;

std::string SystemError(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

}  // namespace

bool LockedFile::Open(const std::string& path, int64_t maxSize, std::string& error) {
  Close();
  path_ = path;
  for (int round = 0; round < kOpenRounds; ++round) {
    // Non-blocking: opening a FIFO would wait for a reader.
    int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    made_ = false;
    if (fd < 0 && errno == ENOENT) {
      fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_CREAT | O_EXCL, 0666);
      if (fd < 0 && errno == EEXIST) continue;  // another writer made it
      made_ = fd >= 0;
    }
    if (fd < 0) {
      error = SystemError("cannot open it for writing", errno);
      return false;
    }
    fd_ = fd;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      error = "not a regular file";
      Close();
      return false;
    }
    while (flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        error = SystemError("cannot lock it", errno);
        Close();
        return false;
      }
    }
    // The writer before may have put a new file in its place meanwhile (or
    // removed the one it made): this one is then no longer the file.
    struct stat now;
    if (fstat(fd, &st) != 0 || stat(path.c_str(), &now) != 0 ||
        now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
      made_ = false;
      Close();
      continue;
    }
    if (st.st_size > maxSize) {
      error = "larger than " + std::to_string(maxSize / (1024 * 1024)) + " MiB";
      Close();
      return false;
    }
    return true;
  }
  error = "replaced too often while waiting for its lock";
  return false;
}

bool LockedFile::Read(std::string& content, std::string& error) {
  content.clear();
  char chunk[65536];
  for (off_t at = 0;;) {
    const ssize_t got = pread(fd_, chunk, sizeof chunk, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = SystemError("cannot read it", errno);
      return false;
    }
    if (got == 0) return true;
    content.append(chunk, static_cast<size_t>(got));
    at += got;
  }
}

bool LockedFile::Replace(const std::string& content, std::string& error) {
  std::string folder, name;
  SplitPath(path_, "/", folder, name);
  std::string temp = folder + "/." + name + ".XXXXXX";
  const int out = mkstemp(&temp[0]);
  if (out < 0) {
    error = SystemError("cannot make a temporary file beside it", errno);
    return false;
  }
  bool ok = true;
  size_t done = 0;
  while (ok && done < content.size()) {
    const ssize_t wrote = write(out, content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      ok = false;
      error = SystemError("cannot write the new content", wrote < 0 ? errno : ENOSPC);
    } else {
      done += static_cast<size_t>(wrote);
    }
  }
  struct stat st;
  if (ok && fstat(fd_, &st) == 0) {
    // The old file's permissions and, where this process may, its owner.
    (void)fchmod(out, st.st_mode & 07777);
    if (st.st_uid != geteuid() || st.st_gid != getegid()) {
      (void)fchown(out, st.st_uid, st.st_gid);
    }
  }
  if (ok && fsync(out) != 0) {
    ok = false;
    error = SystemError("cannot flush the new content", errno);
  }
  if (close(out) != 0 && ok) {
    ok = false;
    error = SystemError("cannot write the new content", errno);
  }
  if (ok && rename(temp.c_str(), path_.c_str()) != 0) {
    ok = false;
    error = SystemError("cannot put the new content in its place", errno);
  }
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)fsync(dir);
    close(dir);
  }
  replaced_ = true;
  return true;
}

void LockedFile::Close() {
  if (fd_ >= 0) {
    // A file this writer made and never filled goes again, before the lock
    // is let go: a writer waiting for it then opens the path afresh.
    if (made_ && !replaced_) unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
  }
  made_ = false;
  replaced_ = false;
}

}  // namespace vesk
