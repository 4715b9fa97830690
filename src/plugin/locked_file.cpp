/*
 * Ties the release of a LockedFile to the end of its object, and builds lock and temporary file
 * names by string work alone, with no look at the disk.
 */
#include "plugin/locked_file.h"

namespace vesk {

LockedFile::~LockedFile() { Close(); }

void SplitPath(const std::string& path, const char* separators, std::string& folder,
               std::string& name) {
  const size_t slash = path.find_last_of(separators);
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    // A separator at index 0 stays, so "/a.ini" gives folder "/" and not an empty one.
    folder = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

std::string LockFilePath(const std::string& folder, const std::string& name, char separator) {
  return folder + separator + "." + name + ".lock";
}

std::string TemporaryFilePath(const std::string& folder, const std::string& name,
                              char separator) {
  return folder + separator + "." + name + ".new";
}

}  // namespace vesk
