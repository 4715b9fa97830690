// Files and stores for the description-protocol tests: a scratch folder per
// test, whole-file reads and writes, and the language-file stores of this
// build (the portable INI store everywhere, the profile functions on Windows).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "plugin/ini_profile.h"
#include "plugin/profile_store.h"

#ifdef _WIN32
#include <windows.h>

#include "plugin/win32_profile.h"
#endif

namespace vesk::test {

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  ASSERT_EQ(std::fclose(f), 0);
}

// The whole file; `exists` false when it cannot be opened.
inline std::string ReadBytes(const std::string& path, bool* exists = nullptr) {
  std::string out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (exists != nullptr) *exists = f != nullptr;
  if (f == nullptr) return out;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, got);
  std::fclose(f);
  return out;
}

inline bool FileExists(const std::string& path) {
  bool exists = false;
  ReadBytes(path, &exists);
  return exists;
}

// Makes a file read-only. Returns false where that does not stop a write
// (the super-user ignores permission bits, under wine too).
inline bool MakeReadOnly(const std::string& path) {
#ifdef _WIN32
  if (!SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY)) return false;
#else
  std::filesystem::permissions(path,
                               std::filesystem::perms::owner_read |
                                   std::filesystem::perms::group_read |
                                   std::filesystem::perms::others_read);
#endif
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (f == nullptr) return true;
  std::fclose(f);
  return false;
}

// Whether the profile functions themselves read text in GBK as GBK
// characters: only under code page 936 (the DLL's store reads it so under
// every code page, through the portable reader under any other). A test of
// the functions themselves that needs it is left out otherwise, and says so
// once on stdout.
inline bool ProfileFunctionsSpeakGbk() {
#ifdef _WIN32
  if (GetACP() == kGbkCodePage) return true;
  static bool told = false;
  if (!told) {
    told = true;
    std::printf("note: ANSI code page %u, not 936: the profile functions' own GBK rows are "
                "not run (wine: LC_ALL=zh_CN.UTF-8 gives 936)\n",
                GetACP());
  }
  return false;
#else
  return true;
#endif
}

struct NamedStore {
  const char* name;
  ProfileStore* store;
  bool portable;
};

// Every language-file store of this build.
inline std::vector<NamedStore> AllStores() {
  static IniProfile ini;
#ifdef _WIN32
  static Win32Profile win32;
  return {{"IniProfile", &ini, true}, {"Win32Profile", &win32, false}};
#else
  return {{"IniProfile", &ini, true}};
#endif
}

}  // namespace vesk::test
