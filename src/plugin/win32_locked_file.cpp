#include "plugin/locked_file.h"

#include <cstring>

#include <windows.h>

namespace vesk {

namespace {

std::string SystemError(const char* what, DWORD code = GetLastError()) {
  char text[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                 text, sizeof text, nullptr);
  std::string out = what;
  out += ": ";
  out += text;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) {
    out.pop_back();
  }
  return out;
}

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The lock of the first byte of the lock file (`handle` open on it):
// LockFileEx waits for it, exclusive or shared. Wine keeps it as a POSIX
// lock of the same byte, which a Linux process's lock meets.
bool LockByte(HANDLE handle, bool exclusive) {
  OVERLAPPED at;
  std::memset(&at, 0, sizeof at);
  return LockFileEx(handle, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, 1, 0, &at) != FALSE;
}

void Unlock(HANDLE handle) {
  OVERLAPPED at;
  std::memset(&at, 0, sizeof at);
  UnlockFileEx(handle, 0, 1, 0, &at);
}

// A rename onto a file that a reader has open (one that does not share
// deletion, as the profile functions and the C library open files) is
// refused until the reader closes it: tried again for a while.
constexpr int kReplaceTries = 200;
constexpr DWORD kReplacePauseMs = 10;

// The old file's access list where it has entries of its own (a file made
// in the folder has the folder's inherited ones anyway); best effort.
void CopyAccessList(const std::string& from, const char* to) {
  DWORD needed = 0;
  GetFileSecurityA(from.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  if (needed == 0) return;
  std::string sd(needed, '\0');
  if (!GetFileSecurityA(from.c_str(), DACL_SECURITY_INFORMATION, &sd[0], needed, &needed)) {
    return;
  }
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  if (!GetSecurityDescriptorDacl(&sd[0], &present, &acl, &defaulted) || !present ||
      acl == nullptr) {
    return;
  }
  bool own = false;
  for (DWORD i = 0; i < acl->AceCount && !own; ++i) {
    void* ace = nullptr;
    own = GetAce(acl, i, &ace) &&
          (static_cast<ACE_HEADER*>(ace)->AceFlags & INHERITED_ACE) == 0;
  }
  if (own) SetFileSecurityA(to, DACL_SECURITY_INFORMATION, &sd[0]);
}

}  // namespace

bool LockedFile::Open(const std::string& path, int64_t maxSize, std::string& error) {
  Close();
  target_ = path;
  SplitPath(path, "/\\", folder_, name_);
  // Looked at before the lock, so that no lock file is made beside a device.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    error = "not a regular file";
    return false;
  }
  const std::string lockPath = LockFilePath(folder_, name_, '\\');
  const HANDLE lock = CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (lock == INVALID_HANDLE_VALUE) {
    error = SystemError(("cannot open its lock file '" + lockPath + "'").c_str());
    return false;
  }
  lock_ = lock;
  if (GetFileType(lock) != FILE_TYPE_DISK) {
    error = "its lock file '" + lockPath + "' is not a regular file";
    Close();
    return false;
  }
  if (!LockByte(lock, true)) {
    error = SystemError("cannot lock it");
    Close();
    return false;
  }
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD why = GetLastError();
    if (why == ERROR_FILE_NOT_FOUND) return true;  // not there yet
    error = SystemError("cannot open it for writing", why);
    Close();
    return false;
  }
  file_ = file;
  LARGE_INTEGER size;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    error = "not a regular file";
  } else if (!GetFileSizeEx(file, &size) || size.QuadPart > maxSize) {
    error = "larger than " + std::to_string(maxSize / (1024 * 1024)) + " MiB";
  } else {
    return true;
  }
  Close();
  return false;
}

bool LockedFile::Read(std::string& content, std::string& error) {
  content.clear();
  if (file_ == nullptr) return true;  // not there yet
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(file_), chunk, sizeof chunk, &got, nullptr)) {
      error = SystemError("cannot read it");
      return false;
    }
    if (got == 0) return true;
    content.append(chunk, got);
  }
}

bool LockedFile::Replace(const std::string& content, std::string& error) {
  const std::string temp = TemporaryFilePath(folder_, name_, '\\');
  // What a writer killed before its rename left there.
  SetFileAttributesA(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(temp.c_str());
  const HANDLE out = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = out != INVALID_HANDLE_VALUE;
  if (!ok) error = SystemError("cannot make a temporary file beside it");
  for (size_t done = 0; ok && done < content.size();) {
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
  if (ok && file_ != nullptr) {
    // The old file's attributes (it cannot have been read-only) and access
    // list; its handle goes first, or the rename would wait for it.
    CloseHandle(static_cast<HANDLE>(file_));
    file_ = nullptr;
    const DWORD attributes = GetFileAttributesA(target_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(temp.c_str(), attributes);
    CopyAccessList(target_, temp.c_str());
  }
  for (int attempt = 0; ok; ++attempt) {
    if (MoveFileExA(temp.c_str(), target_.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      break;
    }
    const DWORD why = GetLastError();
    if ((why != ERROR_ACCESS_DENIED && why != ERROR_SHARING_VIOLATION) ||
        attempt + 1 >= kReplaceTries) {
      ok = false;
      error = SystemError("cannot put the new content in its place", why);
    } else {
      Sleep(kReplacePauseMs);
    }
  }
  if (!ok && out != INVALID_HANDLE_VALUE) {
    SetFileAttributesA(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(temp.c_str());
  }
  return ok;
}

void LockedFile::Close() {
  if (file_ != nullptr) CloseHandle(static_cast<HANDLE>(file_));
  if (lock_ != nullptr) {
    Unlock(static_cast<HANDLE>(lock_));
    CloseHandle(static_cast<HANDLE>(lock_));
  }
  file_ = nullptr;
  lock_ = nullptr;
}

LockedFileReader::LockedFileReader(const std::string& path) {
  std::string folder, name;
  SplitPath(path, "/\\", folder, name);
  // Only a lock file that a writer made: a reader makes none.
  const HANDLE lock = CreateFileA(LockFilePath(folder, name, '\\').c_str(), GENERIC_READ,
                                  kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
  if (lock == INVALID_HANDLE_VALUE) return;
  if (GetFileType(lock) == FILE_TYPE_DISK && LockByte(lock, false)) {
    lock_ = lock;
  } else {
    CloseHandle(lock);
  }
}

LockedFileReader::~LockedFileReader() {
  if (lock_ == nullptr) return;
  Unlock(static_cast<HANDLE>(lock_));
  CloseHandle(static_cast<HANDLE>(lock_));
}

}  // namespace vesk
