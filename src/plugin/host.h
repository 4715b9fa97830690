// What one method call can reach: the platform seam and the language file.
#pragma once

#include <string>

#include "capture/platform.h"
#include "plugin/profile_store.h"

namespace vesk {

class PictureCache;

struct Host {
  Platform& platform;
  // The language file of the description methods; null or an empty path means
  // that they read no file and write none.
  ProfileStore* profile = nullptr;
  std::string languageFilePath;
  // Where a method may say why its answer is the failure answer (the
  // command-line host prints it on stderr); null: nowhere.
  std::string* notes = nullptr;
  // The pictures of the image searches, kept from call to call (by the
  // plug-in object, or for one command-line run); null: each call reads its
  // picture afresh.
  PictureCache* pictures = nullptr;
};

}  // namespace vesk
