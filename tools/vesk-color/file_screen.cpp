#include "file_screen.h"

#include <utility>

#include "capture/image_file.h"

namespace vesk::cli {

// Until the file is read the screen has no pixels.
FileScreen::FileScreen(std::string path) : ImageScreen(0, 0, {}), path_(std::move(path)) {}

bool FileScreen::Ready(std::string& problem) {
  if (!read_) {
    read_ = true;
    ImageFile image;
    if (ReadImageFile(path_, image, error_)) {
      ImageScreen::operator=(ImageScreen(image.width, image.height, std::move(image.pixels)));
    }
  }
  return !Lost(problem);
}

bool FileScreen::Lost(std::string& problem) {
  if (error_.empty()) return false;
  problem = error_;
  return true;
}

}  // namespace vesk::cli
