#include <gtest/gtest.h>

#include <string>

#include "plugin/language_path.h"

namespace vesk {
namespace {

struct PathCase {
  const char* module;
  const char* language;
};

TEST(LanguagePath, CutsAtTheLastDotOfTheWholePath) {
  const PathCase cases[] = {
      {"C:\\Tools\\plugin.dll", "C:\\Tools\\plugin.ini"},
      {"C:\\Tools\\plugin.beta.dll", "C:\\Tools\\plugin.beta.ini"},
      {"C:\\my.tools\\plugin", "C:\\my.ini"},
      {"C:\\Tools\\plugin", "C:\\Tools\\plugin.ini"},
      {"C:\\Tools\\plugin.", "C:\\Tools\\plugin.ini"},
      {"C:\\Tools\\.dll", "C:\\Tools\\.ini"},
      {"plugin.DLL", "plugin.ini"},
      {"\\\\server\\share.x\\VeskPlugin.dll", "\\\\server\\share.x\\VeskPlugin.ini"},
      {"", ".ini"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(LanguageFilePathFor(c.module), c.language) << c.module;
  }
}

TEST(LanguagePath, NullPathHasNoLanguageFile) {
  EXPECT_EQ(LanguageFilePathFor(nullptr), "");
}

// A folder name of `n` bytes under "C:\", then the file name.
std::string LongPath(size_t folderBytes, const char* file) {
  return "C:\\" + std::string(folderBytes, 'a') + "\\" + file;
}

TEST(LanguagePath, ResultNeverOutgrowsTheModulePathBuffer) {
  // The longest language path that the buffer holds: 4095 bytes and a NUL.
  const size_t maxText = kModulePathBufferSize - 1;
  struct LengthCase {
    std::string module;
    size_t expectedLength;  // 0: no language file
  };
  // LongPath(n, file) is 4 + n + strlen(file) bytes long.
  const LengthCase cases[] = {
      // The module path fills the buffer exactly; ".ini" replaces ".dll".
      {LongPath(maxText - 9, "p.dll"), maxText},
      // One byte more than the buffer holds: the query cut the path, so it
      // names no language file even though the cut text would give one.
      {LongPath(maxText - 8, "p.dll"), 0},
      // Without a dot ".ini" is added to the whole path.
      {LongPath(maxText - 9, "p"), maxText},
      {LongPath(maxText - 8, "p"), 0},
      // An extension shorter than ".ini": the path fits, the result would not.
      {LongPath(maxText - 9, "p.d"), maxText},
      {LongPath(maxText - 7, "p.d"), 0},
      {std::string(3 * kModulePathBufferSize, 'x') + ".dll", 0},
  };
  for (const LengthCase& c : cases) {
    const std::string got = LanguageFilePathFor(c.module.c_str());
    EXPECT_EQ(got.size(), c.expectedLength) << "module path of " << c.module.size() << " bytes";
    if (c.expectedLength != 0) {
      EXPECT_EQ(got, c.module.substr(0, c.module.rfind('.')) + ".ini");
    }
  }
}

}  // namespace
}  // namespace vesk
