#include "plugin/language_path.h"

#include <cstring>

namespace vesk {

std::string LanguageFilePathFor(const char* modulePath) {
  if (modulePath == nullptr) return std::string();
  // Only a path that the buffer holds whole names the module; a longer one was
  // cut by the file-name query and would name some other file.
  const size_t length = strnlen(modulePath, kModulePathBufferSize);
  if (length >= kModulePathBufferSize) return std::string();

  std::string path(modulePath, length);
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos) path.resize(dot);
  static const char kExtension[] = ".ini";
  if (path.size() + (sizeof kExtension - 1) >= kModulePathBufferSize) {
    return std::string();
  }
  path += kExtension;
  return path;
}

}  // namespace vesk
