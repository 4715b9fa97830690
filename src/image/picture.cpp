/*
 * Turns a picture text and the file it names into the pixels a search compares. ReadPictureText
 * splits the text into a path and an optional ignored color, and ReadPicture decodes the file at
 * that path. NeedleOf then takes both results and gathers the remaining pixels into runs.
 */
#include "image/picture.h"

#include "capture/image_file.h"
#include "color/tolerance.h"

namespace vesk {
namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

PictureText ReadPictureText(const std::string& text) {
  PictureText out;
  out.path = text;
  const size_t n = text.size();
  // "a.png|*0000FF" has 13 characters, so '|' is at 5, '*' at 6 and the digits start at 7. The
  // length test comes first because n - 8 would wrap around for a shorter text.
  if (n < 8 || text[n - 8] != '|' || text[n - 7] != '*') return out;
  for (size_t i = n - 6; i < n; ++i)
    if (!IsHexDigit(text[i])) return out;
  out.path = text.substr(0, n - 8);
  out.ignores = true;
  out.ignored = ReadColorWord(text.c_str() + n - 6);
  return out;
}

bool ReadPicture(const std::string& path, Picture& picture, std::string& reason) {
  ImageReading how;
  how.alpha = true;
  how.jpeg = false;
  ImageFile image;
  if (!DecodeImageFile(path, how, image, reason)) return false;
  picture.width = image.width;
  picture.height = image.height;
  picture.pixels = std::move(image.pixels);
  return true;
}

Needle NeedleOf(const Picture& picture, const PictureText& text) {
  Needle needle;
  needle.width = picture.width;
  needle.height = picture.height;
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint32_t* row = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
    NeedleRun run;
    // x goes one past the last column, where `compared` is false before row[x] is read; that
    // closes a run touching the right edge.
    for (int32_t x = 0; x <= picture.width; ++x) {
      const bool compared = x < picture.width && (row[x] >> 24) == 255 &&
                            !(text.ignores && (row[x] & 0x00FFFFFFu) == text.ignored);
      if (compared) {
        if (run.count == 0) {
          run.dx = x;
          run.dy = y;
          run.first = static_cast<int32_t>(needle.colors.size());
        }
        ++run.count;
        needle.colors.push_back(row[x] & 0x00FFFFFFu);
      } else if (run.count > 0) {
        needle.runs.push_back(run);
        run = NeedleRun();
      }
    }
  }
  return needle;
}

}  // namespace vesk
