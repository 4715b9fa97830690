// Picture files for the image searches' tests, written from pixel words with
// the opacity in byte 3: PNG (RGBA) and 32-bit BMP (the fourth byte of each
// pixel its alpha); scratch_folder.h gives them a folder.
#pragma once

#include <cstdint>
#include <string>

#include "image/find_image.h"
#include "image_reference.h"
#include "scratch_folder.h"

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

}  // namespace vesk::test
