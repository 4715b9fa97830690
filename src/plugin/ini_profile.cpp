#include "plugin/ini_profile.h"

#include <cstring>

namespace vesk {

// Not built yet: reads as a file without the entry, writes nothing.
size_t IniProfile::GetString(const char* section, const char* key,
                             const char* defaultValue, char* buffer,
                             size_t size, const char* path) {
  (void)section; (void)key; (void)path;
  if (size == 0) return 0;
  std::strncpy(buffer, defaultValue, size - 1);
  buffer[size - 1] = '\0';
  return std::strlen(buffer);
}

bool IniProfile::WriteString(const char* section, const char* key,
                             const char* value, const char* path) {
  (void)section; (void)key; (void)value; (void)path;
  return false;
}

}  // namespace vesk
