#include "plugin/locked_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "plugin/ascii_case.h"

namespace vesk {
namespace {

// The folder part of a path ("." when it has none), and the name part.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
#ifdef _WIN32
  const size_t slash = path.find_last_of("/\\");
#else
  const size_t slash = path.rfind('/');
#endif
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

}  // namespace

#ifdef _WIN32

// On Windows a file that is open cannot be replaced by rename, so the lock is
// a named mutex of the file's full path (letter case aside) instead of a lock
// on the file: every writer of the same file takes the same mutex, and the
// system hands it on when a writer dies holding it.

namespace {

std::string SystemError(const char* what) {
  char text[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 GetLastError(), 0, text, sizeof text, nullptr);
  std::string out = what;
  out += ": ";
  out += text;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) {
    out.pop_back();
  }
  return out;
}

// The mutex name of a path: a 64-bit FNV-1a hash of its full, lower-case form.
std::string MutexName(const std::string& path) {
  char full[MAX_PATH * 4];
  const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  const std::string name = n > 0 && n < sizeof full ? std::string(full, n) : path;
  uint64_t hash = 1469598103934665603ull;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(c == '/' ? '\\' : AsciiLower(c));
    hash *= 1099511628211ull;
  }
  char text[64];
  std::snprintf(text, sizeof text, "Local\\VeskPlugin-language-file-%016llx",
                static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace

bool LockedFile::Open(const std::string& path, int64_t maxSize, std::string& error) {
  Close();
  path_ = path;
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, MutexName(path).c_str());
  if (mutex == nullptr) {
    error = SystemError("cannot make its lock");
    return false;
  }
  handle_ = mutex;
  const DWORD waited = WaitForSingleObject(mutex, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    error = SystemError("cannot take its lock");
    Close();
    return false;
  }
  locked_ = true;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    error = "not a regular file";
    Close();
    return false;
  }
  // Opened for writing to learn that it may be written; closed again before
  // it is replaced.
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = SystemError("cannot open it for writing");
    Close();
    return false;
  }
  made_ = GetLastError() != ERROR_ALREADY_EXISTS;
  LARGE_INTEGER size;
  bool ok = GetFileType(h) == FILE_TYPE_DISK;
  if (!ok) error = "not a regular file";
  if (ok && (!GetFileSizeEx(h, &size) || size.QuadPart > maxSize)) {
    ok = false;
    error = "larger than " + std::to_string(maxSize / (1024 * 1024)) + " MiB";
  }
  CloseHandle(h);
  if (!ok) Close();
  return ok;
}

bool LockedFile::Read(std::string& content, std::string& error) {
  content.clear();
  const HANDLE h = CreateFileA(path_.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = SystemError("cannot read it");
    return false;
  }
  char chunk[65536];
  bool ok = true;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, chunk, sizeof chunk, &got, nullptr)) {
      error = SystemError("cannot read it");
      ok = false;
      break;
    }
    if (got == 0) break;
    content.append(chunk, got);
  }
  CloseHandle(h);
  return ok;
}

bool LockedFile::Replace(const std::string& content, std::string& error) {
  std::string folder, name;
  SplitPath(path_, folder, name);
  char temp[MAX_PATH + 16];
  if (GetTempFileNameA(folder.c_str(), "vsk", 0, temp) == 0) {
    error = SystemError("cannot make a temporary file beside it");
    return false;
  }
  const HANDLE out = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = out != INVALID_HANDLE_VALUE;
  if (!ok) error = SystemError("cannot write a temporary file beside it");
  size_t done = 0;
  while (ok && done < content.size()) {
    const size_t left = content.size() - done;
    const DWORD n = left > (1u << 20) ? (1u << 20) : static_cast<DWORD>(left);
    DWORD wrote = 0;
    ok = WriteFile(out, content.data() + done, n, &wrote, nullptr) != 0 && wrote == n;
    if (!ok) error = SystemError("cannot write the new content");
    done += wrote;
  }
  if (ok && !FlushFileBuffers(out)) {
    ok = false;
    error = SystemError("cannot flush the new content");
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (ok) {
    // The old file's attributes (it cannot have been read-only).
    const DWORD attributes = GetFileAttributesA(path_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(temp, attributes);
    ok = MoveFileExA(temp, path_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) error = SystemError("cannot put the new content in its place");
  }
  if (!ok) DeleteFileA(temp);
  replaced_ = replaced_ || ok;
  return ok;
}

void LockedFile::Close() {
  if (handle_ != nullptr) {
    // A file this writer made and never filled goes again.
    if (made_ && !replaced_) DeleteFileA(path_.c_str());
    if (locked_) ReleaseMutex(static_cast<HANDLE>(handle_));
    CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
  }
  locked_ = false;
  made_ = false;
  replaced_ = false;
}

#else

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
  SplitPath(path_, folder, name);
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

#endif

LockedFile::~LockedFile() { Close(); }

}  // namespace vesk
