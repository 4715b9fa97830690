// scene2png SCENE OUT.png
// scene2png SCENE OUT.jpg QUALITY
//
// Draws a scene into a PNG, or into a JPEG of that quality (1 to 100, the
// noisy copies of a screen that some fixtures keep). A scene is a text file of commands, one a line
// ('#' starts a comment); colors are color text, BBGGRR:
//   size W H               the image size (first; default 64 x 64)
//   fill BBGGRR            the whole image
//   rect X Y W H BBGGRR    a filled rectangle, clipped to the image
//   pixel X Y BBGGRR       one pixel
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"

namespace {

struct Image {
  int w = 64, h = 64;
  std::vector<unsigned char> rgb = std::vector<unsigned char>(64 * 64 * 3, 0);
  void Resize(int nw, int nh) {
    w = nw;
    h = nh;
    rgb.assign(static_cast<size_t>(w) * h * 3, 0);
  }
  void Put(long x, long y, unsigned long bgr) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    p[0] = static_cast<unsigned char>(bgr & 0xFF);          // red: last pair
    p[1] = static_cast<unsigned char>((bgr >> 8) & 0xFF);   // green
    p[2] = static_cast<unsigned char>((bgr >> 16) & 0xFF);  // blue: first pair
  }
};

unsigned long Color(const std::string& text) {
  return std::strtoul(text.c_str(), nullptr, 16);
}

}  // namespace

int main(int argc, char** argv) {
  const int quality = argc == 4 ? std::atoi(argv[3]) : 0;
  if ((argc != 3 && argc != 4) || (argc == 4 && (quality < 1 || quality > 100))) {
    std::fprintf(stderr, "usage: scene2png SCENE OUT.png | scene2png SCENE OUT.jpg QUALITY\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "scene2png: cannot read %s\n", argv[1]);
    return 2;
  }
  Image img;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string cmd;
    if (!(words >> cmd)) continue;
    long x, y, w, h;
    std::string color;
    if (cmd == "size" && (words >> w >> h) && w > 0 && h > 0 && w <= 16384 && h <= 16384) {
      img.Resize(static_cast<int>(w), static_cast<int>(h));
    } else if (cmd == "fill" && (words >> color)) {
      for (long j = 0; j < img.h; ++j)
        for (long i = 0; i < img.w; ++i) img.Put(i, j, Color(color));
    } else if (cmd == "rect" && (words >> x >> y >> w >> h >> color)) {
      for (long j = y; j < y + h; ++j)
        for (long i = x; i < x + w; ++i) img.Put(i, j, Color(color));
    } else if (cmd == "pixel" && (words >> x >> y >> color)) {
      img.Put(x, y, Color(color));
    } else {
      std::fprintf(stderr, "scene2png: %s:%d: bad command\n", argv[1], lineNo);
      return 2;
    }
  }
  const bool written = quality > 0 ? stbi_write_jpg(argv[2], img.w, img.h, 3, img.rgb.data(), quality) != 0
                                    : stbi_write_png(argv[2], img.w, img.h, 3, img.rgb.data(), img.w * 3) != 0;
  if (!written) {
    std::fprintf(stderr, "scene2png: cannot write %s\n", argv[2]);
    return 2;
  }
  return 0;
}
