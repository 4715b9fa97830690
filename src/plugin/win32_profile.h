// The language-file store of the DLL: the platform's profile-file function
// reads the entries, and the portable writer writes them. The profile
// functions rewrite a file in place, so that a process killed during the
// write, or two writing at once, lose the file or entries of it; the
// portable writer puts the new file in place in one step, under the lock
// that every writer of the file takes (LockedFile), and what it writes reads
// back through the profile functions as what they would have written.
#pragma once

#include "plugin/ini_profile.h"

namespace vesk {

class Win32Profile : public IniProfile {
 public:
  // GetPrivateProfileStringA, while no writer replaces the file; under an
  // ANSI code page other than GBK's, the portable reader (the file read as
  // GBK, as the profile function reads it under code page 936).
  size_t GetString(const char* section, const char* key,
                   const char* defaultValue, char* buffer, size_t size,
                   const char* path) override;
};

}  // namespace vesk
