#include "plugin/win32_profile.h"

#include <windows.h>

#include <cstring>

#include "plugin/code_page.h"
#include "plugin/locked_file.h"

namespace vesk {
namespace {

// The store reads one entry of one named file. The profile functions' other
// uses (null names list the file's sections or keys, a null path means
// win.ini) stay out of reach.

enum class FileState {
  kAbsent,    // nothing there yet: reads as empty
  kReadable,  // a regular file the profile functions can be given
  kRefused,   // anything else: read as empty
};

// Only a regular file of at most kMaxLanguageFileSize bytes that opens for
// reading is handed on: the profile functions load a file whole.
FileState LanguageFileState(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? FileState::kAbsent
               : FileState::kRefused;
  }
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return FileState::kRefused;
  }
  const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                        data.nFileSizeLow;
  if (size > static_cast<uint64_t>(kMaxLanguageFileSize)) return FileState::kRefused;
  const HANDLE file = CreateFileA(path, GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FileState::kRefused;
  const bool disk = GetFileType(file) == FILE_TYPE_DISK;
  CloseHandle(file);
  return disk ? FileState::kReadable : FileState::kRefused;
}

size_t CopyFallback(const char* fallback, char* buffer, size_t size) {
  size_t n = std::strlen(fallback);
  if (n > size - 1) n = size - 1;
  std::memcpy(buffer, fallback, n);
  buffer[n] = '\0';
  return n;
}

}  // namespace

size_t Win32Profile::GetString(const char* section, const char* key,
                               const char* defaultValue, char* buffer,
                               size_t size, const char* path) {
  if (buffer == nullptr || size == 0) return 0;
  const char* fallback = defaultValue != nullptr ? defaultValue : "";
  if (section == nullptr || key == nullptr || path == nullptr || *path == '\0') {
    return CopyFallback(fallback, buffer, size);
  }
  // The texts and their keys are GBK. Under another ANSI code page the
  // profile function would read the file through that one (a file in a
  // Unicode form would match no key); the portable reader, which answers as
  // the profile function does under code page 936, reads it as GBK.
  if (GetACP() != kGbkCodePage) {
    return IniProfile::GetString(section, key, defaultValue, buffer, size, path);
  }
  LockedFileReader reading(path);
  if (LanguageFileState(path) != FileState::kReadable) {
    return CopyFallback(fallback, buffer, size);
  }
  const DWORD capacity = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(size);
  const DWORD copied =
      GetPrivateProfileStringA(section, key, fallback, buffer, capacity, path);
  return copied < capacity ? copied : capacity - 1;
}

}  // namespace vesk
