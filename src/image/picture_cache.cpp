/*
 * Hands out decoded pictures by absolute path and decodes only when no usable entry is listed. Get
 * compares the file's present stamp with the listed one, moves a hit to the front, and otherwise
 * decodes and passes the new entry to Keep, which evicts from the back. Ownership is shared, so an
 * evicted picture lives on while a caller holds it.
 */
#include "image/picture_cache.h"

#include <utility>

namespace vesk {
namespace {

std::string Named(const std::string& given, const std::string& absolute, const std::string& why) {
  std::string named = "cannot read picture '" + given + "'";
  if (absolute != given) named += " (" + absolute + ")";
  return named + ": " + why;
}

}  // namespace

std::shared_ptr<const Picture> PictureCache::Get(const std::string& path, std::string& problem) {
  problem.clear();
  if (path.find('\0') != std::string::npos) {
    problem = "cannot read picture: its path holds a NUL character";
    return nullptr;
  }
  if (path.empty()) {
    problem = "no picture named: the picture text is empty";
    return nullptr;
  }
  const std::string absolute = AbsolutePath(path);
  FileStamp stamp;
  std::string why;
  if (!ReadFileStamp(absolute, stamp, why)) {
    problem = Named(path, absolute, why);
    return nullptr;
  }
  // Held through the decode as well, so threads never decode at the same time, and a request for
  // another path waits too.
  std::lock_guard<std::mutex> hold(lock_);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->path != absolute) continue;
    if (it->stamp == stamp && !it->changing) {
      // splice relinks the node without copying it, so `it` stays valid below.
      entries_.splice(entries_.begin(), entries_, it);
      if (it->picture == nullptr) problem = Named(path, absolute, it->problem);
      return it->picture;
    }
    bytes_ -= it->bytes;
    entries_.erase(it);
    break;
  }
  Entry entry;
  entry.path = absolute;
  entry.stamp = stamp;
  ++decodes_;
  auto picture = std::make_shared<Picture>();
  if (ReadPicture(absolute, *picture, entry.problem)) {
    entry.bytes = static_cast<uint64_t>(picture->pixels.size()) * sizeof(uint32_t);
    entry.picture = std::move(picture);
  } else {
    problem = Named(path, absolute, entry.problem);
  }
  // A file that changed while it was read is read again next time.
  FileStamp after;
  entry.changing = !ReadFileStamp(absolute, after, why) || after != stamp;
  // Taken before the move, since Keep may drop the entry at once.
  std::shared_ptr<const Picture> answer = entry.picture;
  Keep(std::move(entry));
  return answer;
}

void PictureCache::Keep(Entry entry) {
  // Without this test an oversized picture would push out every other entry and then itself. One
  // of 4096 x 4096 pixels is exactly 64 MiB and is still kept.
  if (entry.bytes > kMaxPictureBytes) return;  // used this once, not kept
  bytes_ += entry.bytes;
  entries_.push_front(std::move(entry));
  while (entries_.size() > kMaxPictures || bytes_ > kMaxPictureBytes) {
    bytes_ -= entries_.back().bytes;
    entries_.pop_back();
  }
}

uint64_t PictureCache::decodes() const {
  std::lock_guard<std::mutex> hold(lock_);
  return decodes_;
}

size_t PictureCache::kept() const {
  std::lock_guard<std::mutex> hold(lock_);
  return entries_.size();
}

}  // namespace vesk
