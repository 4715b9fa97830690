#include "plugin/win32_profile.h"

#include <windows.h>

#include <cstring>

namespace vesk {
namespace {

// The store reads and writes one entry of one named file. The profile
// functions' other uses (null names list the file's sections or keys, a null
// value or key deletes, a null path means win.ini) stay out of reach.

enum class FileState {
  kAbsent,    // nothing there yet: reads as empty, a write makes the file
  kReadable,  // a regular file the profile functions can be given
  kRefused,   // anything else: read as empty, never written
};

// The profile functions rewrite a file from what they loaded of it, and one
// they could not load (too large for memory, unreadable) they take as empty:
// the rewrite would leave the new entry alone in it. So only a regular file
// of at most kMaxLanguageFileSize bytes that opens for reading is handed on.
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

// A file up to this size is never too large for the profile functions.
constexpr DWORD kSurelyLoadedSize = 1024 * 1024;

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
  if (section == nullptr || key == nullptr || path == nullptr || *path == '\0' ||
      LanguageFileState(path) != FileState::kReadable) {
    return CopyFallback(fallback, buffer, size);
  }
  const DWORD capacity = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(size);
  const DWORD copied =
      GetPrivateProfileStringA(section, key, fallback, buffer, capacity, path);
  return copied < capacity ? copied : capacity - 1;
}

bool Win32Profile::WriteString(const char* section, const char* key,
                               const char* value, const char* path) {
  if (section == nullptr || key == nullptr || value == nullptr ||
      path == nullptr || *path == '\0') {
    return false;
  }
  switch (LanguageFileState(path)) {
    case FileState::kRefused:
      return false;
    case FileState::kReadable: {
      // A large file in which the profile functions see no section was not
      // loaded (or is no language file): it is left as it is. A small file
      // always loads, and one without a section yet gets the new one.
      WIN32_FILE_ATTRIBUTE_DATA data;
      if (GetFileAttributesExA(path, GetFileExInfoStandard, &data) &&
          (data.nFileSizeHigh != 0 || data.nFileSizeLow > kSurelyLoadedSize)) {
        char names[64];
        if (GetPrivateProfileSectionNamesA(names, sizeof names, path) == 0) {
          return false;
        }
      }
      break;
    }
    case FileState::kAbsent:
      break;
  }
  return WritePrivateProfileStringA(section, key, value, path) != FALSE;
}

}  // namespace vesk
