// Picture files for the image searches' tests, written from pixel words with
// the opacity in byte 3: PNG (RGBA) and 32-bit BMP (the fourth byte of each
// pixel its alpha), and a folder of its own for them.
#pragma once

#include <cstdint>
#include <string>

#include "image/find_image.h"
#include "image_reference.h"

namespace vesk::test {

bool WritePicturePng(const std::string& path, const TestPicture& picture);
bool WritePictureBmp(const std::string& path, const TestPicture& picture);
// Any bytes, for files that are no pictures.
bool WriteBytes(const std::string& path, const std::string& bytes);

// The calls of the two searches.
inline FindImageAllCall AllCall(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                const std::string& picture, float similarity = 1.0f) {
  FindImageAllCall call;
  call.left = left;
  call.top = top;
  call.right = right;
  call.bottom = bottom;
  call.picture = picture;
  call.similarity = similarity;
  return call;
}
inline FindImageCall OneCall(const FindImageAllCall& all, int32_t direct) {
  FindImageCall call;
  static_cast<PictureSearchCall&>(call) = all;
  call.direct = direct;
  return call;
}

// A fresh folder under the system's temporary folder, removed with the
// object.
class PictureFolder {
 public:
  PictureFolder();
  ~PictureFolder();
  PictureFolder(const PictureFolder&) = delete;
  PictureFolder& operator=(const PictureFolder&) = delete;
  std::string Path(const std::string& name) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vesk::test
