#include "plugin/win32_profile.h"

#include <windows.h>

#include <cstring>

namespace vesk {

// The store reads and writes one entry of one named file. The profile
// functions' other uses (null names list the file's sections or keys, a null
// value or key deletes, a null path means win.ini) stay out of reach.

size_t Win32Profile::GetString(const char* section, const char* key,
                               const char* defaultValue, char* buffer,
                               size_t size, const char* path) {
  if (buffer == nullptr || size == 0) return 0;
  const char* fallback = defaultValue != nullptr ? defaultValue : "";
  if (section == nullptr || key == nullptr || path == nullptr || *path == '\0') {
    size_t n = std::strlen(fallback);
    if (n > size - 1) n = size - 1;
    std::memcpy(buffer, fallback, n);
    buffer[n] = '\0';
    return n;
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
  return WritePrivateProfileStringA(section, key, value, path) != FALSE;
}

}  // namespace vesk
