// The screen of --screen IMAGE: the image file, read and decoded at the
// first call that reads the screen (a run of calls that read none decodes
// nothing). A file that cannot be read is the error of every call that
// reads the screen; the file is read once a run, and again by Refresh when
// it changed.
#pragma once

#include <string>

#include "capture/image_screen.h"
#include "image/file_stamp.h"
#include "cli_host.h"

namespace vesk::cli {

class FileScreen : public ImageScreen, public ScreenGate {
 public:
  explicit FileScreen(std::string path);

  // Reads the file the first time; false, with the message that names the
  // file and the reason, when it cannot be read.
  bool Ready(std::string& problem) override;
  // True, with that message, when the file could not be read: the screen
  // is not missing, it is broken.
  bool Lost(std::string& problem) override;

  // For calls that watch the file (--wait): reads it again when it changed
  // since it was read (its size, time or identity). A changed file that
  // cannot be read leaves the screen as it was, with a note on stderr, and
  // is tried again at its next change (a writer may be halfway through it).
  void Refresh();

 private:
  std::string path_;
  bool read_ = false;
  std::string error_;
  FileStamp stamp_;  // of the file as it was read
};

}  // namespace vesk::cli
