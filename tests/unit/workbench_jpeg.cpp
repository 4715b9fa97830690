/*
 * Sends an image through JPEG in memory, so that tests can work on pixels with real compression
 * losses. Pixel words are unpacked to RGB bytes, encoded, decoded and packed again over the
 * originals. Jpeg wraps this for a whole TestImage and leaves its argument untouched.
 */
#include "workbench_jpeg.h"

#include <gtest/gtest.h>

// stb's JPEG coder shifts negative values, which the sanitizers report: this
// file is built without the undefined-behaviour checks (tests/unit/CMakeLists.txt).
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#include "stb_image.h"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"

namespace vesk::test {

// The caller must pass width * height pixels, since the encoder reads that many from the buffer
// sized here. On false the pixels are unchanged; on true the top byte of each word is 0.
bool JpegRoundTrip(int32_t width, int32_t height, std::vector<uint32_t>& pixels, int quality) {
  std::vector<uint8_t> rgb(pixels.size() * 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Red comes first in the RGB bytes but sits in bits 16 to 23 of the word: 0x00DC8C3C becomes
    // DC, 8C, 3C.
    rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
  }
  std::vector<uint8_t> file;
  if (!stbi_write_jpg_to_func(
          [](void* ctx, void* data, int size) {
            auto* f = static_cast<std::vector<uint8_t>*>(ctx);
            // The encoder may deliver the file in several pieces, so each one is appended.
            f->insert(f->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
          },
          &file, width, height, 3, rgb.data(), quality)) {
    return false;
  }
  int w = 0, h = 0, channels = 0;
  // The final 3 forces three bytes per pixel, which the indexing below relies on.
  uint8_t* back = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &channels, 3);
  if (back == nullptr) return false;
  const bool same = w == width && h == height;
  if (same) {
    for (size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = static_cast<uint32_t>(back[3 * i + 2]) | (static_cast<uint32_t>(back[3 * i + 1]) << 8) |
                  (static_cast<uint32_t>(back[3 * i]) << 16);
    }
  }
  stbi_image_free(back);
  return same;
}

TestImage Jpeg(const TestImage& image, int quality) {
  TestImage out = image;
  if (!JpegRoundTrip(out.width, out.height, out.pixels, quality)) {
    // Records the failure without leaving the function, so the caller still gets an image, the
    // unchanged copy.
    ADD_FAILURE() << "JPEG round trip failed";
  }
  return out;
}

}  // namespace vesk::test
