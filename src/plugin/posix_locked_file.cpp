#include "plugin/locked_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

std::string SystemError(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// The file that a write of `path` replaces: `path` itself, or the end of
// the symbolic link it is.
bool ResolveTarget(const std::string& path, std::string& target, std::string& error) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    target = path;
    return true;
  }
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    const int why = errno;
    char link[PATH_MAX + 1];
    const ssize_t n = readlink(path.c_str(), link, PATH_MAX);
    const std::string to = n > 0 ? std::string(link, static_cast<size_t>(n)) : "?";
    error = why == ENOENT
                ? "a symbolic link to '" + to + "', which does not exist"
                : SystemError(("a symbolic link to '" + to + "' that does not resolve").c_str(), why);
    return false;
  }
  target = resolved;
  std::free(resolved);
  return true;
}

// Takes the lock of the byte (exclusive or shared) on the open file `fd`:
// an open-file-description lock, which excludes every other open of the
// file (in this process too) and the POSIX locks of other processes, such
// as wine's server keeps for a lock under wine.
bool LockByte(int fd, bool exclusive) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  for (;;) {
#ifdef F_OFD_SETLKW
    if (fcntl(fd, F_OFD_SETLKW, &fl) == 0) return true;
#else
    if (fcntl(fd, F_SETLKW, &fl) == 0) return true;
#endif
    if (errno != EINTR) return false;
  }
}

bool WriteAll(int fd, const std::string& content, std::string& error) {
  for (size_t done = 0; done < content.size();) {
    const ssize_t wrote = write(fd, content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error = SystemError("cannot write the new content", wrote < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

bool LockedFile::Open(const std::string& path, int64_t maxSize, std::string& error) {
  Close();
  if (!ResolveTarget(path, target_, error)) return false;
  SplitPath(target_, "/", folder_, name_);
  // Looked at before the lock, so that no lock file is made beside a device
  // or a FIFO; looked at again once the file is open.
  struct stat st;
  if (stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return false;
  }

  // The lock file is never followed through a link and never replaced.
  const std::string lockPath = LockFilePath(folder_, name_, '/');
  lock_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (lock_ < 0) {
    error = SystemError(("cannot open its lock file '" + lockPath + "'").c_str(), errno);
    return false;
  }
  if (fstat(lock_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "its lock file '" + lockPath + "' is not a regular file";
    Close();
    return false;
  }
  if (!LockByte(lock_, true)) {
    error = SystemError("cannot lock it", errno);
    Close();
    return false;
  }

  // Non-blocking: opening a FIFO would wait for a writer.
  file_ = open(target_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (file_ < 0 && errno != ENOENT) {
    error = SystemError("cannot open it for writing", errno);
    Close();
    return false;
  }
  if (file_ >= 0) {
    if (fstat(file_, &st) != 0 || !S_ISREG(st.st_mode)) {
      error = "not a regular file";
      Close();
      return false;
    }
    if (st.st_size > maxSize) {
      error = "larger than " + std::to_string(maxSize / (1024 * 1024)) + " MiB";
      Close();
      return false;
    }
  }
  return true;
}

bool LockedFile::Read(std::string& content, std::string& error) {
  content.clear();
  if (file_ < 0) return true;  // not there yet
  char chunk[65536];
  for (off_t at = 0;;) {
    const ssize_t got = pread(file_, chunk, sizeof chunk, at);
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
  const std::string temp = TemporaryFilePath(folder_, name_, '/');
  // What a writer killed before its rename left there.
  unlink(temp.c_str());
  // Nameless until it is whole, where the file system makes such files;
  // else made under its name (under the lock, so no other writer uses it).
  bool named = false;
  int out = -1;
#ifdef O_TMPFILE
  out = open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#endif
  if (out < 0) {
    named = true;
    out = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }
  if (out < 0) {
    error = SystemError("cannot make a temporary file beside it", errno);
    return false;
  }
  bool ok = WriteAll(out, content, error);
  struct stat st;
  if (ok && file_ >= 0 && fstat(file_, &st) == 0) {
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
  if (ok && !named) {
    // The whole file gets its name only now.
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", out);
    if (linkat(out, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) != 0 &&
        linkat(AT_FDCWD, self, AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      ok = false;
      error = SystemError("cannot name the new content beside it", errno);
    }
  }
  if (close(out) != 0 && ok) {
    ok = false;
    error = SystemError("cannot write the new content", errno);
  }
  if (ok && rename(temp.c_str(), target_.c_str()) != 0) {
    ok = false;
    error = SystemError("cannot put the new content in its place", errno);
  }
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int dir = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)fsync(dir);
    close(dir);
  }
  return true;
}

void LockedFile::Close() {
  if (file_ >= 0) close(file_);
  if (lock_ >= 0) close(lock_);  // lets go of the lock
  file_ = -1;
  lock_ = -1;
}

LockedFileReader::LockedFileReader(const std::string&) {}
LockedFileReader::~LockedFileReader() = default;

}  // namespace vesk
