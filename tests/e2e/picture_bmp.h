// A picture file for the image searches of the end-to-end clients (the soak,
// the latency benchmark): a top-down 32-bit BMP whose fourth bytes are the
// pixels' alpha.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Writes w x h pixel words (byte 0 blue, 1 green, 2 red, 3 alpha) to path.
inline bool WritePictureBmp(const std::string& path, int w, int h, const uint32_t* bgra) {
  std::string b = "BM";
  const auto le = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  const uint32_t bytes = static_cast<uint32_t>(4 * w * h);
  le(54 + bytes, 4); le(0, 4); le(54, 4); le(40, 4);
  le(static_cast<uint32_t>(w), 4); le(static_cast<uint32_t>(-h), 4);
  le(1, 2); le(32, 2); le(0, 4); le(bytes, 4); le(0, 4); le(0, 4); le(0, 4); le(0, 4);
  for (int i = 0; i < w * h; ++i) le(bgra[i], 4);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}
