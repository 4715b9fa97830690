// The e2e painter: shows an image at the top-left corner of the screen in a
// topmost borderless window, so that the plug-in's screen captures read known
// pixels. It paints with StretchDIBits in WM_PAINT, which the screen device
// context of another process copies.
//
//   vesk_painter.exe IMAGE.png [--ready FILE] [--go FILE] [--stop FILE]
//                    [--change-after MS X Y W H BBGGRR]...
//
// --ready FILE  written once the first paint has been done and flushed.
// --go FILE     the change timers start when this file appears (the rig makes
//               it just before it starts the case); without it they start at
//               the first paint.
// --stop FILE   the painter closes when this file appears.
// --change-after MS X Y W H BBGGRR
//               MS milliseconds after the start, the rectangle is repainted in
//               that color (color text: blue digits first).
// The painter closes by itself after ten minutes.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#include "stb_image.h"

namespace {

struct Change {
  UINT delayMs;
  int x, y, w, h;
  UINT32 pixel;  // 0x00RRGGBB as the DIB holds it
  bool done;
};

struct Painter {
  int width = 0, height = 0;
  std::vector<UINT32> pixels;  // top-down rows, 0x00RRGGBB
  std::string readyFile, goFile, stopFile;
  std::vector<Change> changes;
  bool painted = false;
  bool readyWritten = false;
  bool started = false;
  DWORD startTick = 0;   // start of the change timers
  DWORD launchTick = 0;  // start of the painter's lifetime
  DWORD paintedTick = 0;
};

Painter g;

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 10;
constexpr DWORD kLifetimeMs = 10 * 60 * 1000;
// How long the first paint settles before the painter reports ready.
constexpr DWORD kSettleMs = 100;

bool FileExists(const std::string& path) {
  return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteFileText(const std::string& path, const char* text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fputs(text, f);
  std::fclose(f);
}

void ApplyChange(HWND window, Change& c) {
  c.done = true;
  const int x0 = c.x < 0 ? 0 : c.x, y0 = c.y < 0 ? 0 : c.y;
  const int x1 = c.x + c.w > g.width ? g.width : c.x + c.w;
  const int y1 = c.y + c.h > g.height ? g.height : c.y + c.h;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) g.pixels[static_cast<size_t>(y) * g.width + x] = c.pixel;
  }
  RECT r = {x0, y0, x1, y1};
  InvalidateRect(window, &r, FALSE);
  UpdateWindow(window);
  GdiFlush();
}

void Poll(HWND window) {
  const DWORD now = GetTickCount();
  if (FileExists(g.stopFile) || now - g.launchTick > kLifetimeMs) {
    DestroyWindow(window);
    return;
  }
  if (!g.painted) return;
  if (!g.readyWritten) {
    if (now - g.paintedTick < kSettleMs) return;
    GdiFlush();
    if (!g.readyFile.empty()) WriteFileText(g.readyFile, "ready\n");
    g.readyWritten = true;
    if (g.goFile.empty()) {
      g.started = true;
      g.startTick = now;
    }
  }
  if (!g.started && FileExists(g.goFile)) {
    g.started = true;
    g.startTick = now;
  }
  if (!g.started) return;
  for (Change& c : g.changes) {
    if (!c.done && now - g.startTick >= c.delayMs) ApplyChange(window, c);
  }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      BITMAPINFO info = {};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      info.bmiHeader.biWidth = g.width;
      info.bmiHeader.biHeight = -g.height;  // top-down
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      StretchDIBits(dc, 0, 0, g.width, g.height, 0, 0, g.width, g.height,
                    g.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
      EndPaint(window, &ps);
      if (!g.painted) g.paintedTick = GetTickCount();
      g.painted = true;
      return 0;
    }
    case WM_TIMER:
      if (wParam == kPollTimer) Poll(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool ParseInt(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0';
}

int Usage(const char* why) {
  std::fprintf(stderr, "vesk_painter: %s\n", why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* image = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--ready" || arg == "--go" || arg == "--stop") && i + 1 < argc) {
      (arg == "--ready" ? g.readyFile : arg == "--go" ? g.goFile : g.stopFile) = argv[++i];
    } else if (arg == "--change-after" && i + 6 < argc) {
      long v[5];
      for (int k = 0; k < 5; ++k) {
        if (!ParseInt(argv[i + 1 + k], v[k])) return Usage("bad --change-after number");
      }
      const unsigned long color = std::strtoul(argv[i + 6], nullptr, 16);
      const UINT32 red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
      g.changes.push_back({static_cast<UINT>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                           static_cast<int>(v[3]), static_cast<int>(v[4]),
                           (red << 16) | (green << 8) | blue, false});
      i += 6;
    } else if (arg.rfind("--", 0) == 0) {
      return Usage(("unknown option " + arg).c_str());
    } else {
      image = argv[i];
    }
  }
  if (image == nullptr) return Usage("no image given");

  int channels = 0;
  unsigned char* rgba = stbi_load(image, &g.width, &g.height, &channels, 4);
  if (rgba == nullptr) return Usage("cannot read the image");
  g.pixels.resize(static_cast<size_t>(g.width) * g.height);
  for (size_t i = 0; i < g.pixels.size(); ++i) {
    const unsigned char* p = rgba + 4 * i;
    g.pixels[i] = (UINT32(p[0]) << 16) | (UINT32(p[1]) << 8) | UINT32(p[2]);
  }
  stbi_image_free(rgba);

  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "VeskPainter";
  if (!RegisterClassA(&wc)) return Usage("cannot register the window class");
  HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "VeskPainter", "vesk painter",
                                WS_POPUP, 0, 0, g.width, g.height, nullptr, nullptr,
                                instance, nullptr);
  if (window == nullptr) return Usage("cannot create the window");
  g.launchTick = GetTickCount();
  ShowWindow(window, SW_SHOWNOACTIVATE);
  SetWindowPos(window, HWND_TOPMOST, 0, 0, g.width, g.height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(window);
  SetTimer(window, kPollTimer, kPollMs, nullptr);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
