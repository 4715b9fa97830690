// The picture of the image searches: the text that names it (a file, and
// perhaps a color that is not compared), the decoded picture, and the
// pixels of it that a search compares.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vesk {

// The picture text of FindImage and FindImageAll: a file's path, optionally
// followed by "|*" and six hexadecimal digits, a color text (BBGGRR) whose
// pixels are not compared. Only a text that ends that way has the suffix;
// any other text is a path as it stands. (Windows allows neither "|" nor
// "*" in a file name, so no real path of a picture ends so.)
struct PictureText {
  std::string path;
  bool ignores = false;  // a color is left out
  uint32_t ignored = 0;  // its pixel word (byte 0 blue, 1 green, 2 red)
};
PictureText ReadPictureText(const std::string& text);

// A decoded picture: rows top-down, byte 0 blue, 1 green, 2 red, 3 the
// pixel's opacity (255 fully opaque).
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

// Reads the picture at `path` (BMP or PNG, as the screen files are read,
// with their checks), alpha kept. False, with the reason, when it cannot.
bool ReadPicture(const std::string& path, Picture& picture, std::string& reason);

// One run of compared pixels of a picture row: `count` pixels from column
// dx of row dy, their colors at `first` in Needle::colors.
struct NeedleRun {
  int32_t dx = 0, dy = 0, count = 0;
  int32_t first = 0;
};

// What a search compares of a picture: its fully opaque pixels that are not
// of the ignored color, as runs of a row, in row order.
struct Needle {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<NeedleRun> runs;
  std::vector<uint32_t> colors;  // the compared pixels' colors, byte 3 zero, in row order
  int64_t compared() const { return static_cast<int64_t>(colors.size()); }
};
Needle NeedleOf(const Picture& picture, const PictureText& text);

}  // namespace vesk
