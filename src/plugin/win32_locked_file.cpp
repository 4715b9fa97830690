#include "plugin/locked_file.h"

#include <cstdio>
#include <cstring>

#include <windows.h>

#include "plugin/ascii_case.h"

namespace vesk {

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
  SplitPath(path_, "/\\", folder, name);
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

}  // namespace vesk
