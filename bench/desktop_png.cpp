// desktop_png OUT.png: writes the screenshot-like desktop (desktop_shot.h)
// as a PNG the way screenshot tools do, with libpng's default settings
// (zlib level 6, a filter chosen for each row), for the benchmarks of
// screen files (bench/file_screen.sh).
#include <png.h>

#include <cstdio>
#include <vector>

#include "desktop_shot.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: desktop_png OUT.png\n");
    return 2;
  }
  using namespace vesk::bench;
  const std::vector<uint32_t> px = DesktopShot();
  std::FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    std::fprintf(stderr, "desktop_png: cannot write %s\n", argv[1]);
    return 1;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(kWidth) * 3);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t w = px[static_cast<size_t>(y) * kWidth + x];
      row[3 * x] = static_cast<png_byte>(w >> 16);
      row[3 * x + 1] = static_cast<png_byte>(w >> 8);
      row[3 * x + 2] = static_cast<png_byte>(w);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0 ? 0 : 1;
}
