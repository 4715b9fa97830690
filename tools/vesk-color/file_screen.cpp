/*
 * Serves an image file as the screen. Ready decodes it once and fills the ImageScreen base by
 * assigning a new base object; Refresh does so again when the stamp differs. Lost rests on error_,
 * which is handed to the first read only, so a failure there lasts for the run and turns Refresh
 * off.
 */
#include "file_screen.h"

#include <cstdio>
#include <utility>

#include "capture/image_file.h"

namespace vesk::cli {

// Until the file is read the screen has no pixels.
FileScreen::FileScreen(std::string path) : ImageScreen(0, 0, {}), path_(std::move(path)) {}

bool FileScreen::Ready(std::string& problem) {
  if (!read_) {
    read_ = true;
    std::string reason;
    // Taken before the pixels, so a write between the two leaves the older stamp and the next
    // Refresh reads again.
    if (!ReadFileStamp(path_, stamp_, reason)) stamp_ = FileStamp{};
    ImageFile image;
    if (ReadImageFile(path_, image, error_)) {
      ImageScreen::operator=(ImageScreen(image.width, image.height, std::move(image.pixels)));
    }
  }
  return !Lost(problem);
}

void FileScreen::Refresh() {
  if (!read_ || !error_.empty()) return;
  FileStamp now;
  std::string reason;
  if (!ReadFileStamp(path_, now, reason) || now == stamp_) return;
  stamp_ = now;
  ImageFile image;
  // The reason stays local: stored in error_, it would make Lost report a screen that still has
  // good pixels.
  if (!ReadImageFile(path_, image, reason)) {
    std::fprintf(stderr, "vesk-color: the screen file changed and cannot be read (%s); "
                 "the calls go on with the picture read before\n", reason.c_str());
    return;
  }
  ImageScreen::operator=(ImageScreen(image.width, image.height, std::move(image.pixels)));
}

bool FileScreen::Lost(std::string& problem) {
  if (error_.empty()) return false;
  problem = error_;
  return true;
}

}  // namespace vesk::cli
