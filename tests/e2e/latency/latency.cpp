// Latency of the registered plug-in, call by call: creates "VeskPlugin.Color"
// by its ProgID and prints, for every screen method of the method table (the
// aliases aside) on a 50 x 50 rectangle and on the whole screen (and GetRGB,
// which reads no screen), the
// milliseconds one late-bound call takes (median and mean), and beside it the
// floor of its capture: the same screen rectangles copied in this process by
// the cheapest GDI sequence (a kept screen context and a kept 32-bit top-down
// DIB section; GetPixel on the kept context for GetPixelColor), timed in the
// same rounds, and the call's median as a ratio to the floor's. A benchmark:
// it checks nothing but that the object answers.
//
//   vesk_latency.exe [--rounds N]   (rounds of calls of every line, default 40)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "capture/display_snapshot.h"
#include "capture/screen_image.h"
#include "../picture_bmp.h"
#include "method_list.h"

namespace {

// One argument of a call: an integer, a float or a text.
struct Arg {
  VARTYPE vt;
  LONG i;
  float f;
  const wchar_t* s;
};
Arg I(LONG v) { return Arg{VT_I4, v, 0.0f, nullptr}; }
Arg F(float v) { return Arg{VT_R4, 0, v, nullptr}; }
Arg S(const wchar_t* v) { return Arg{VT_BSTR, 0, 0.0f, v}; }

struct Line {
  std::string what;
  const wchar_t* method;
  std::vector<Arg> args;
};

// Invokes the method once; false when the call fails. The answer, as text,
// goes to `answer` when it is given.
bool Call(IDispatch* disp, DISPID id, const std::vector<Arg>& args,
          std::string* answer = nullptr) {
  std::vector<VARIANT> v(args.size());
  for (size_t k = 0; k < args.size(); ++k) {
    VARIANT& x = v[args.size() - 1 - k];  // DISPPARAMS hold them last first
    VariantInit(&x);
    x.vt = args[k].vt;
    if (x.vt == VT_I4) x.lVal = args[k].i;
    if (x.vt == VT_R4) x.fltVal = args[k].f;
    if (x.vt == VT_BSTR) x.bstrVal = SysAllocString(args[k].s);
  }
  DISPPARAMS params = {v.empty() ? nullptr : v.data(), nullptr,
                       static_cast<UINT>(v.size()), 0};
  VARIANT result;
  VariantInit(&result);
  const HRESULT hr = disp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT,
                                  DISPATCH_METHOD, &params, &result, nullptr, nullptr);
  if (answer != nullptr && SUCCEEDED(hr) &&
      SUCCEEDED(VariantChangeType(&result, &result, VARIANT_ALPHABOOL, VT_BSTR))) {
    for (const wchar_t* c = result.bstrVal; c && *c; ++c) answer->push_back(static_cast<char>(*c));
  }
  VariantClear(&result);
  for (VARIANT& x : v) VariantClear(&x);
  return SUCCEEDED(hr);
}

// The picture of the image searches' lines: 16 x 16 pixels of the screen's
// 282828 (search.scene) with a color in its middle that the screen lacks, so
// that every call walks its whole rectangle.
std::wstring g_picture;

bool MakePicture() {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  const std::string path = std::string(dir) + "vesk-latency-" + std::to_string(GetCurrentProcessId()) + ".bmp";
  uint32_t px[256];
  for (uint32_t& p : px) p = 0xFF282828u;
  px[8 * 16 + 8] = 0xFFFE01FEu;
  if (!WritePictureBmp(path, 16, 16, px)) return false;
  g_picture.assign(path.begin(), path.end());
  return true;
}

// A rectangle of the lines and its name in them.
struct Area {
  LONG l, t, r, b;
  const char* name;
};

// The lines of a screen method of the table on `area`: its arguments by
// parameter name, the color one that is not on the screen, so that every
// call walks the whole rectangle. A method without a rectangle reads the
// point (100, 100), in one line when `points` is set; a wait makes two
// lines, the first image only and one poll.
void AddLines(std::vector<Line>& lines, const VeskMethodRow& row, const Area& area, bool points) {
  const bool rect = std::strncmp(row.kinds, "iiii", 4) == 0;
  if (!rect && !points) return;
  const LONG edges[4] = {area.l, area.t, area.r, area.b};
  bool afterColor = false;
  int wait = -1;
  std::vector<Arg> args;
  for (size_t k = 0; row.kinds[k] != '\0'; ++k) {
    const std::wstring name = row.paramNames[k];
    const char kind = row.kinds[k];
    if (rect && k < 4) {
      args.push_back(I(edges[k]));
    } else if (name == L"x" || name == L"y") {
      args.push_back(I(100));
    } else if (name == L"strImage") {
      args.push_back(S(g_picture.c_str()));
    } else if (name == L"cmpColor") {
      // After a color: its offset points; alone: the points of a shape.
      args.push_back(S(afterColor ? L"1|0|FE01FE,0|1|FE01FE" : L"1|0|0,0|1|0"));
    } else if (kind == 't') {
      args.push_back(S(L"FE01FE"));
      afterColor = true;
    } else if (kind == 'f') {
      args.push_back(F(1.0f));
    } else if (name == L"nWidth" || name == L"nHeight") {
      args.push_back(I(5));
    } else if (name == L"iType") {
      args.push_back(I(1));
    } else {
      if (name == L"nWaitTime") wait = static_cast<int>(k);
      args.push_back(I(0));
    }
  }
  std::string what;
  for (const wchar_t* c = row.name; *c; ++c) what.push_back(static_cast<char>(*c));
  if (rect) what = what + " " + area.name;
  if (wait < 0) {
    lines.push_back({what, row.name, args});
    return;
  }
  args[wait] = I(-100);
  lines.push_back({what + ", first image only", row.name, args});
  args[wait] = I(0);
  lines.push_back({what + ", one poll (100 ms sleep)", row.name, args});
}

double Now(const LARGE_INTEGER& frequency) {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// --- the floor: what a call copies, copied the cheapest way ---------------------

// The screen rectangles a call copies, worked out from its method and
// arguments with the capture's own rules: the snapshot family clamps the
// rectangle onto the screen (ClampToScreen) and copies the part that lies on
// the display with SRCCOPY; the region family copies the screen lines its
// walk reads (RegionOfWalk) with CAPTUREBLT; IsDisplayDead copies that
// region once, then once a poll, 100 ms apart; GetPixelColor reads one pixel.
struct Floor {
  enum Kind { kNone, kPixel, kCopy } kind = kNone;
  LONG x = 0, y = 0, w = 0, h = 0;
  DWORD rop = SRCCOPY;
  int polls = 0;  // IsDisplayDead: copies after the first, 100 ms apart
};

Floor FloorOf(const std::wstring& method, const std::vector<Arg>& a, int sw, int sh) {
  Floor f;
  if (method == L"GetPixelColor") {
    f.kind = Floor::kPixel;
    f.x = a[0].i;
    f.y = a[1].i;
    return f;
  }
  const bool snapshot = method == L"CountColor" || method == L"FindShape" ||
                        method.rfind(L"FindMultiColor", 0) == 0 ||
                        method.rfind(L"FindMutiColor", 0) == 0;
  const bool region = method == L"FindColor" || method == L"FindColorBlock" ||
                      method == L"FindImage" || method == L"FindImageAll" ||
                      method == L"CountBlockNum" || method == L"GetBlockRange" ||
                      method == L"IsDisplayDead";
  if (snapshot) {
    int32_t l = a[0].i, t = a[1].i, r = a[2].i, b = a[3].i;
    vesk::ClampToScreen(sw, sh, l, t, r, b);
    // The part on the display (the virtual screen).
    const LONGLONG vl = GetSystemMetrics(SM_XVIRTUALSCREEN), vt = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const LONGLONG x0 = std::max<LONGLONG>(l, vl), y0 = std::max<LONGLONG>(t, vt);
    const LONGLONG x1 = std::min<LONGLONG>(r, vl + GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1);
    const LONGLONG y1 = std::min<LONGLONG>(b, vt + GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1);
    if (x0 > x1 || y0 > y1) return f;
    f.x = static_cast<LONG>(x0);
    f.y = static_cast<LONG>(y0);
    f.w = static_cast<LONG>(x1 - x0 + 1);
    f.h = static_cast<LONG>(y1 - y0 + 1);
  } else if (region) {
    const vesk::ScreenRegion walk = vesk::RegionOfWalk(sw, sh, a[0].i, a[1].i, a[2].i, a[3].i);
    f.x = walk.left;
    f.y = walk.top;
    f.w = walk.width;
    f.h = walk.height;
    f.rop = SRCCOPY | CAPTUREBLT;
    if (method == L"IsDisplayDead") {
      const LONG wait = a[4].i;
      f.polls = wait / 100 == 0 ? 1 : (wait / 100 < 0 ? 0 : wait / 100);
    }
  } else {
    return f;
  }
  f.kind = Floor::kCopy;
  return f;
}

// The kept objects of the cheapest sequence: the screen's context, and a
// memory context holding a 32-bit top-down DIB section as large as the
// display, made once.
class FloorCopier {
 public:
  FloorCopier() {
    screen_ = GetDC(nullptr);
    memory_ = CreateCompatibleDC(screen_);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = std::max(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1);
    info.bmiHeader.biHeight = -std::max(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dib_ = CreateDIBSection(screen_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<volatile const DWORD*>(bits);
    if (dib_ != nullptr) kept_ = SelectObject(memory_, dib_);
  }
  ~FloorCopier() {
    if (kept_ != nullptr) SelectObject(memory_, kept_);
    if (dib_ != nullptr) DeleteObject(dib_);
    if (memory_ != nullptr) DeleteDC(memory_);
    if (screen_ != nullptr) ReleaseDC(nullptr, screen_);
  }
  bool ok() const { return bits_ != nullptr; }

  // Copies what the call copies; the first pixel is read so that nothing of
  // the copy is left undone.
  void Run(const Floor& f) {
    if (f.kind == Floor::kPixel) {
      sink_ += GetPixel(screen_, f.x, f.y);
      return;
    }
    Copy(f);
    DWORD reference = GetTickCount();
    for (int k = 0; k < f.polls; ++k) {
      const DWORD now = GetTickCount();
      const LONG wait = static_cast<LONG>(reference + 100u - now);
      if (wait > 0) Sleep(static_cast<DWORD>(wait));
      reference = now;
      Copy(f);
    }
  }

 private:
  void Copy(const Floor& f) {
    BitBlt(memory_, 0, 0, f.w, f.h, screen_, f.x, f.y, f.rop);
    GdiFlush();
    sink_ += bits_[0];
  }

  HDC screen_ = nullptr;
  HDC memory_ = nullptr;
  HBITMAP dib_ = nullptr;
  HGDIOBJ kept_ = nullptr;
  volatile const DWORD* bits_ = nullptr;
  DWORD sink_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 40;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--rounds") == 0 && k + 1 < argc) rounds = std::atoi(argv[++k]);
  }
  setvbuf(stdout, nullptr, _IONBF, 0);
  if (FAILED(CoInitialize(nullptr))) return 2;
  CLSID clsid;
  IDispatch* disp = nullptr;
  if (FAILED(CLSIDFromProgID(L"VeskPlugin.Color", &clsid)) ||
      FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&disp)))) {
    std::printf("cannot create VeskPlugin.Color\n");
    return 2;
  }

  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  // A 50 x 50 rectangle at (100, 100), and the whole screen; the color is
  // not on the screen, so that every call walks it all.
  const LONG WR = w - 1, WB = h - 1;
  if (!MakePicture()) std::printf("cannot write the picture of the image searches\n");
  std::vector<Line> lines = {{"GetRGB (no screen)", L"GetRGB", {I(1), I(2), I(3)}}};
  const Area areas[] = {{100, 100, 149, 149, "50x50"}, {0, 0, WR, WB, "whole screen"}};
  for (const Area& area : areas) {
    for (const VeskMethodRow& row : kVeskMethods) {
      if (row.readsScreen && !row.forwards) AddLines(lines, row, area, &area == &areas[0]);
    }
  }
  lines.push_back({"CountColor 0,50000,W-1,0 (W x 50001 after the swap)", L"CountColor",
                   {I(0), I(50000), I(WR), I(0), S(L"FE01FE"), F(1.0f)}});

  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  FloorCopier copier;
  if (!copier.ok()) std::printf("no DIB section for the floor: floors not measured\n");
  std::vector<Floor> floors;
  for (const Line& line : lines) floors.push_back(FloorOf(line.method, line.args, w, h));
  // The first seconds of a fresh display and window are slower than the
  // rest: they are spent before anything is timed.
  {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(L"GetPixelColor")};
    if (SUCCEEDED(disp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
      const double until = Now(frequency) + 3.0;
      while (Now(frequency) < until) Call(disp, id, {I(100), I(100), I(0)});
    }
  }
  // The lines take turns, round after round, so that what the other
  // processes of a shared machine cost falls on all of them alike; the
  // median of each line's calls stands up to it, the mean shows it.
  std::vector<DISPID> ids(lines.size(), DISPID_UNKNOWN);
  std::vector<std::vector<double>> times(lines.size());
  std::vector<std::vector<double>> floorTimes(lines.size());
  std::vector<std::string> answers(lines.size());
  int failed = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    LPOLESTR names[1] = {const_cast<LPOLESTR>(lines[k].method)};
    if (FAILED(disp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &ids[k])) ||
        !Call(disp, ids[k], lines[k].args, &answers[k])) {
      std::printf("%-52s call failed\n", lines[k].what.c_str());
      ids[k] = DISPID_UNKNOWN;
      ++failed;
    }
  }
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < lines.size(); ++k) {
      if (ids[k] == DISPID_UNKNOWN) continue;
      // Calls of a few milliseconds at most are timed five times a round.
      const int calls = (times[k].empty() || times[k].back() < 5.0) ? 5 : 1;
      // Each call is followed by its floor, so that whatever the moment
      // costs falls on both alike.
      const bool floored = floors[k].kind != Floor::kNone && copier.ok();
      for (int c = 0; c < calls; ++c) {
        double t0 = Now(frequency);
        Call(disp, ids[k], lines[k].args);
        times[k].push_back((Now(frequency) - t0) * 1000.0);
        if (!floored) continue;
        t0 = Now(frequency);
        copier.Run(floors[k]);
        floorTimes[k].push_back((Now(frequency) - t0) * 1000.0);
      }
    }
  }
  std::printf("screen %d x %d; milliseconds a call: median, mean, the floor's median, the "
              "call's median over the floor's (calls timed), answer\n", w, h);
  for (size_t k = 0; k < lines.size(); ++k) {
    std::vector<double>& t = times[k];
    if (t.empty()) continue;
    double sum = 0.0;
    for (double v : t) sum += v;
    std::sort(t.begin(), t.end());
    const double median = t[t.size() / 2];
    std::vector<double>& ft = floorTimes[k];
    char floor[32] = "        -       -";
    if (!ft.empty()) {
      std::sort(ft.begin(), ft.end());
      const double f = ft[ft.size() / 2];
      std::snprintf(floor, sizeof floor, "%9.3f %6.2fx", f, f > 0.0 ? median / f : 0.0);
    }
    std::printf("%-52s %9.3f %9.3f %s  (%u)  %s\n", lines[k].what.c_str(), median,
                sum / static_cast<double>(t.size()), floor, static_cast<unsigned>(t.size()),
                answers[k].c_str());
  }
  disp->Release();
  CoUninitialize();
  const std::string picture(g_picture.begin(), g_picture.end());
  DeleteFileA(picture.c_str());
  return failed == 0 ? 0 : 1;
}
