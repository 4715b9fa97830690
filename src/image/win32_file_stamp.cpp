/*
 * Reads a file's size, last-write time and creation time through one Win32 attribute query,
 * without opening the file. ReadFileStamp writes the stamp only on success; otherwise it gives a
 * reason, with system error codes worded by SystemMessage. AbsolutePath stands apart and falls
 * back to its input whenever Windows cannot resolve it.
 */
#include "image/file_stamp.h"

#include <windows.h>

#include <string>

namespace vesk {
namespace {

std::string SystemMessage(DWORD code) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                 reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = n > 0 && text != nullptr ? std::string(text, n) : std::string();
  if (text != nullptr) LocalFree(text);
  // System texts usually end in a period and a line break, which would spoil a reason placed
  // inside a longer message.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "system error " + std::to_string(code) : message;
}

}  // namespace

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  // With no buffer the call returns the size including the final NUL, while the filling call
  // returns the length without it: 5, then 4, for a four-character result.
  const DWORD n = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::string full(n, '\0');
  const DWORD got = GetFullPathNameA(path.c_str(), n, &full[0], nullptr);
  if (got == 0 || got >= n) return path;
  full.resize(got);
  return full;
}

bool ReadFileStamp(const std::string& path, FileStamp& stamp, std::string& reason) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
    reason = SystemMessage(GetLastError());
    return false;
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    reason = "a folder, not a file";
    return false;
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) {
    reason = "not a regular file";
    return false;
  }
  // Widened before the shift, since shifting a 32-bit value by 32 is undefined; high 1 and low 5
  // give 4294967301.
  stamp.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  const auto ticks = [](const FILETIME& t) {
    return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  stamp.time = ticks(data.ftLastWriteTime);
  stamp.change = ticks(data.ftCreationTime);
  return true;
}

}  // namespace vesk
