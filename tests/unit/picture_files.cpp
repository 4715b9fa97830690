/*
 * Writes a test picture's pixel words to disk as PNG or BMP. The PNG is encoded by stb_image_write
 * from reordered bytes, while the BMP is assembled by hand in a string and passed to WriteBytes.
 * Failure to write comes back as false.
 */
#include "picture_files.h"

#include <cstdio>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"

namespace vesk::test {

bool WritePicturePng(const std::string& path, const TestPicture& picture) {
  std::vector<uint8_t> rgba(picture.pixels.size() * 4);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint32_t p = picture.pixels[i];
    // PNG wants red first, but the word keeps blue lowest: 0x80112233 becomes the bytes 11 22 33
    // 80.
    rgba[4 * i] = static_cast<uint8_t>(p >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(p >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(p);
    rgba[4 * i + 3] = static_cast<uint8_t>(p >> 24);
  }
  return stbi_write_png(path.c_str(), picture.width, picture.height, 4, rgba.data(),
                        picture.width * 4) != 0;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closes even after a short write; buffered bytes may fail only at the close, so both results
  // count.
  return std::fclose(f) == 0 && ok;
}

bool WritePictureBmp(const std::string& path, const TestPicture& picture) {
  std::string b;
  const auto le = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  const uint32_t pixelBytes = static_cast<uint32_t>(picture.pixels.size() * 4);
  b += "BM";
  // Pixels follow 14 + 40 header bytes, so a 2 x 2 picture gives 54 + 16 = 70.
  le(54 + pixelBytes, 4);
  le(0, 4);
  le(54, 4);
  le(40, 4);
  le(static_cast<uint32_t>(picture.width), 4);
  le(static_cast<uint32_t>(-picture.height), 4);  // top-down
  le(1, 2);
  le(32, 2);
  le(0, 4);
  le(pixelBytes, 4);
  le(2835, 4);
  le(2835, 4);
  le(0, 4);
  le(0, 4);
  for (uint32_t p : picture.pixels) le(p, 4);  // blue, green, red, alpha
  return WriteBytes(path, b);
}

}  // namespace vesk::test
