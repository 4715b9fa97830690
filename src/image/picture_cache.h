// The decoded pictures of one plug-in object (or one vesk-color run), kept
// between calls so that a script that searches for the same picture in a
// loop decodes it once. A kept picture is read again when its file's size or
// modification time changes, or (on POSIX) its status change time or inode,
// or (on Windows) its creation time: a file rewritten in place to the same
// size within the resolution of the file system's clock keeps its old
// picture. What could not be read is
// kept too, with its reason, until the file changes, so that a broken file
// costs one read however often it is asked for. At most kMaxPictures
// pictures and kMaxPictureBytes of pixels are kept; the one used longest ago
// goes first. Calls may come from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "image/file_stamp.h"
#include "image/picture.h"

namespace vesk {

class PictureCache {
 public:
  static constexpr size_t kMaxPictures = 64;
  static constexpr uint64_t kMaxPictureBytes = 64ull << 20;

  // The picture that `path` names now (a relative path against the current
  // directory), or null with the reason, which names the file.
  std::shared_ptr<const Picture> Get(const std::string& path, std::string& problem);

  // Files decoded so far (each read of a changed or new file counts once).
  uint64_t decodes() const;
  size_t kept() const;

 private:
  struct Entry {
    std::string path;  // absolute
    FileStamp stamp;
    std::shared_ptr<const Picture> picture;  // null: `problem` says why
    std::string problem;
    uint64_t bytes = 0;
    bool changing = false;  // the file changed while it was read
  };
  void Keep(Entry entry);

  mutable std::mutex lock_;
  std::list<Entry> entries_;  // the most recently used first
  uint64_t bytes_ = 0;
  uint64_t decodes_ = 0;
};

}  // namespace vesk
