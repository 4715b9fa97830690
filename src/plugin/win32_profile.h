// The language-file store of the Windows build: the platform's profile-file
// functions on the file at the given path.
#pragma once

#include "plugin/profile_store.h"

namespace vesk {

class Win32Profile : public ProfileStore {
 public:
  // GetPrivateProfileStringA.
  size_t GetString(const char* section, const char* key,
                   const char* defaultValue, char* buffer, size_t size,
                   const char* path) override;
  // WritePrivateProfileStringA; false when it reports failure.
  bool WriteString(const char* section, const char* key, const char* value,
                   const char* path) override;
};

}  // namespace vesk
