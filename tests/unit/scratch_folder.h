// A scratch folder of its own for one test, unique to the test and the
// process (other runs of the tests may share the temporary folder), removed
// with everything in it at the end.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vesk::test {

class ScratchFolder {
 public:
  ScratchFolder() {
    static int counter = 0;
    const ::testing::TestInfo* info =
        ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "vesk_";
    name += info != nullptr ? info->name() : "test";
    // The process too: other runs of the tests may share the folder.
#ifdef _WIN32
    name += "_" + std::to_string(GetCurrentProcessId());
#else
    name += "_" + std::to_string(getpid());
#endif
    name += "_" + std::to_string(++counter);
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    // A read-only file would keep its folder on Windows.
    for (const auto& e : std::filesystem::recursive_directory_iterator(path_, ec)) {
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The path of `file` inside the folder, as narrow text.
  std::string File(const std::string& file) const { return (path_ / file).string(); }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace vesk::test
