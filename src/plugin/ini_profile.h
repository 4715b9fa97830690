// The portable language-file store: an INI reader and writer with the rules
// of the profile-file functions (section and key names matched without regard
// to case, one pair of surrounding quotes stripped from a value).
#pragma once

#include "plugin/profile_store.h"

namespace vesk {

class IniProfile : public ProfileStore {
 public:
  size_t GetString(const char* section, const char* key,
                   const char* defaultValue, char* buffer, size_t size,
                   const char* path) override;
  bool WriteString(const char* section, const char* key, const char* value,
                   const char* path) override;
};

}  // namespace vesk
