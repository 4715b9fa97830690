// Soak of the registered plug-in in one process: creates "VeskPlugin.Color"
// by its ProgID, calls every screen method 10,000 times late-bound with mixed
// rectangles (inside, partly and wholly off the screen, reversed, empty, at
// the 32-bit edges) and, for the image searches, pictures it writes (and
// texts that name none), and checks that the process neither keeps GDI objects
// nor grows its private memory after a warm-up, both while the objects live
// (each keeps the GDI objects and the screen copies its calls reuse, at their
// largest once the warm-up has copied the whole screen) and once they are
// released, and that the module can be unloaded once every object is
// released.
//
//   vesk_soak.exe [--calls N] [DLL]
//
// DLL (default: the registered server's path) is only used to find the
// module for DllCanUnloadNow. Prints its figures and exits 0 when every check
// holds, 1 otherwise, 2 when the object cannot be created.
//
// Figures: GetGuiResources(GR_GDIOBJECTS), and beside it a count of the live
// GDI handles by probing every handle index with GetObjectType (for hosts
// whose GetGuiResources reports nothing); PrivateUsage and WorkingSetSize of
// GetProcessMemoryInfo.
#include <windows.h>
#include <psapi.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../picture_bmp.h"
#include "method_list.h"

namespace {

LONG g_failures = 0;
LONG g_callsDone = 0;
CRITICAL_SECTION g_print;

void Fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Fail(const char* fmt, ...) {
  // Only the first failures are shown; the count goes on.
  if (InterlockedIncrement(&g_failures) > 50) return;
  EnterCriticalSection(&g_print);
  va_list ap;
  va_start(ap, fmt);
  std::printf("FAIL ");
  std::vprintf(fmt, ap);
  std::printf("\n");
  va_end(ap);
  LeaveCriticalSection(&g_print);
}

// --- figures of the process ------------------------------------------------

DWORD GdiObjectsReported() {
  return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
}

// Live GDI objects, found by asking every 16-bit handle index for its type.
// A handle whose upper word is zero names the object of that index whatever
// its generation on the hosts where this count is used; see CheckGdiProbe.
int GdiObjectsProbed() {
  int n = 0;
  for (uintptr_t i = 1; i <= 0xFFFF; ++i) {
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(i)) != 0) ++n;
  }
  return n;
}

struct Memory {
  SIZE_T privateBytes = 0;    // PrivateUsage, as the host reports it
  SIZE_T workingSet = 0;
  SIZE_T privateCommitted = 0;  // committed private pages, counted here
};

// Committed private pages of the process: every region of the address space
// that VirtualQuery shows as MEM_COMMIT and MEM_PRIVATE (heaps, stacks,
// VirtualAlloc), which is what private memory is made of.
SIZE_T PrivateCommitted() {
  SIZE_T total = 0;
  MEMORY_BASIC_INFORMATION info;
  const char* p = nullptr;
  while (VirtualQuery(p, &info, sizeof info) == sizeof info) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
    const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
    if (next <= p) break;
    p = next;
  }
  return total;
}

Memory MemoryNow() {
  PROCESS_MEMORY_COUNTERS_EX pmc;
  std::memset(&pmc, 0, sizeof pmc);
  pmc.cb = sizeof pmc;
  Memory m;
  if (GetProcessMemoryInfo(GetCurrentProcess(),
                           reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc)) {
    m.privateBytes = pmc.PrivateUsage;
    m.workingSet = pmc.WorkingSetSize;
  }
  m.privateCommitted = PrivateCommitted();
  return m;
}

// Whether the probe sees objects come and go: 64 brushes made and deleted
// must move the count by 64 each way.
bool CheckGdiProbe() {
  const int before = GdiObjectsProbed();
  HBRUSH brushes[64];
  for (HBRUSH& b : brushes) b = CreateSolidBrush(RGB(1, 2, 3));
  const int during = GdiObjectsProbed();
  for (HBRUSH b : brushes) DeleteObject(b);
  const int after = GdiObjectsProbed();
  std::printf("gdi probe: %d objects, %d with 64 brushes, %d after deleting them\n",
              before, during, after);
  return during == before + 64 && after == before;
}

// Whether the two private-memory figures follow a 16 MiB block committed
// and released again: `reported` for PrivateUsage, `counted` for the pages
// counted here.
void CheckMemoryFigures(bool& reported, bool& counted) {
  const Memory before = MemoryNow();
  const SIZE_T size = 16u << 20;
  char* block = static_cast<char*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE,
                                                PAGE_READWRITE));
  reported = counted = false;
  if (block == nullptr) return;
  for (SIZE_T i = 0; i < size; i += 4096) block[i] = 1;
  const Memory during = MemoryNow();
  VirtualFree(block, 0, MEM_RELEASE);
  const Memory after = MemoryNow();
  std::printf("memory figures: PrivateUsage %lu KiB, %lu KiB with 16 MiB committed, %lu KiB "
              "after; committed private pages %lu KiB, %lu KiB, %lu KiB\n",
              static_cast<unsigned long>(before.privateBytes >> 10),
              static_cast<unsigned long>(during.privateBytes >> 10),
              static_cast<unsigned long>(after.privateBytes >> 10),
              static_cast<unsigned long>(before.privateCommitted >> 10),
              static_cast<unsigned long>(during.privateCommitted >> 10),
              static_cast<unsigned long>(after.privateCommitted >> 10));
  reported = during.privateBytes >= before.privateBytes + size &&
             after.privateBytes + size <= during.privateBytes;
  counted = during.privateCommitted >= before.privateCommitted + size &&
            after.privateCommitted + size <= during.privateCommitted;
}

// --- late-bound calls ----------------------------------------------------------

struct Arg {
  enum Kind { Int, Float, Text } kind;
  int32_t i;
  float f;
  std::string text;
};

Arg I(int32_t v) { return Arg{Arg::Int, v, 0.0f, {}}; }
Arg F(float v) { return Arg{Arg::Float, 0, v, {}}; }
Arg T(const std::string& v) { return Arg{Arg::Text, 0, 0.0f, v}; }

class Plugin {
 public:
  explicit Plugin(IDispatch* disp) : disp_(disp) {}

  DISPID Id(const wchar_t* name) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    const HRESULT hr = disp_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) Fail("GetIDsOfNames(%ls) = 0x%08lx", name, static_cast<unsigned long>(hr));
    return id;
  }

  // Invokes `id` with the arguments in call order; the result is cleared.
  HRESULT Call(DISPID id, const std::vector<Arg>& args, VARIANT& result) {
    std::vector<VARIANT> v(args.size());
    for (size_t k = 0; k < args.size(); ++k) {
      VARIANT& x = v[args.size() - 1 - k];  // DISPPARAMS hold them last first
      VariantInit(&x);
      const Arg& a = args[k];
      switch (a.kind) {
        case Arg::Int: x.vt = VT_I4; x.lVal = a.i; break;
        case Arg::Float: x.vt = VT_R4; x.fltVal = a.f; break;
        case Arg::Text: {
          const int n = MultiByteToWideChar(CP_ACP, 0, a.text.data(),
                                            static_cast<int>(a.text.size()), nullptr, 0);
          x.vt = VT_BSTR;
          x.bstrVal = SysAllocStringLen(nullptr, static_cast<UINT>(n));
          MultiByteToWideChar(CP_ACP, 0, a.text.data(), static_cast<int>(a.text.size()),
                              x.bstrVal, n);
          break;
        }
      }
    }
    DISPPARAMS params = {v.empty() ? nullptr : v.data(), nullptr,
                         static_cast<UINT>(v.size()), 0};
    VariantInit(&result);
    EXCEPINFO info;
    std::memset(&info, 0, sizeof info);
    UINT argErr = 0;
    const HRESULT hr = disp_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                     &params, &result, &info, &argErr);
    for (VARIANT& x : v) VariantClear(&x);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    return hr;
  }

 private:
  IDispatch* disp_;
};

// --- the mix of arguments ------------------------------------------------------

// The picture texts of the image searches: BMP files written at the start
// (pieces of the client's scene: its red square, its black, the red with
// transparent corners), one of them with an ignored color, and texts that
// name no picture.
std::vector<std::string> g_pictures;

void MakePictures() {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  const std::string base = std::string(dir) + "vesk-soak-" + std::to_string(GetCurrentProcessId());
  const uint32_t red = 0xFFFF0000u, black = 0xFF000000u, clear = 0x00000000u;
  const uint32_t reds[16] = {red, red, red, red, red, red, red, red,
                             red, red, red, red, red, red, red, red};
  const uint32_t blacks[4] = {black, black, black, black};
  const uint32_t corners[9] = {clear, red, clear, red, red, red, clear, red, clear};
  struct File { const char* name; int w, h; const uint32_t* px; };
  for (const File& f : {File{"-red.bmp", 4, 4, reds}, File{"-black.bmp", 2, 2, blacks},
                        File{"-corners.bmp", 3, 3, corners}}) {
    const std::string path = base + f.name;
    if (!WritePictureBmp(path, f.w, f.h, f.px)) Fail("cannot write the picture %s", path.c_str());
    g_pictures.push_back(path);
  }
  g_pictures.push_back(base + "-red.bmp|*000000");
  g_pictures.push_back(base + "-missing.bmp");
  g_pictures.push_back(dir);
  g_pictures.push_back("");
}

void RemovePictures() {
  for (size_t k = 0; k < 3 && k < g_pictures.size(); ++k) DeleteFileA(g_pictures[k].c_str());
}

class Mix {
 public:
  Mix(int width, int height, uint32_t seed) : w_(width), h_(height), state_(seed) {}

  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  int32_t Range(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(Next() % static_cast<uint32_t>(hi - lo + 1));
  }

  // left, top, right, bottom: mostly small rectangles anywhere around the
  // screen, with every awkward kind in the mix. None asks a whole-screen walk
  // of more than one screen.
  void Rect(int32_t r[4]) {
    const int kind = static_cast<int>(Next() % 16);
    const int32_t x = Range(-40, w_ + 40), y = Range(-40, h_ + 40);
    const int32_t cw = Range(0, 63), ch = Range(0, 63);
    switch (kind) {
      case 0:  // reversed
        r[0] = x + cw; r[1] = y + ch; r[2] = x; r[3] = y; break;
      case 1:  // no row
        r[0] = x; r[1] = y; r[2] = x + cw; r[3] = y - 1; break;
      case 2:  // wholly left of and above the screen
        r[0] = -200 - cw; r[1] = -200 - ch; r[2] = -100; r[3] = -100; break;
      case 3:  // wholly right of and below the screen
        r[0] = w_ + 10; r[1] = h_ + 10; r[2] = w_ + 10 + cw; r[3] = h_ + 10 + ch; break;
      case 4:  // at the 32-bit edges, a few pixels wide
        r[0] = INT32_MAX - 3; r[1] = INT32_MAX - 2; r[2] = INT32_MAX; r[3] = INT32_MAX; break;
      case 5:
        r[0] = INT32_MIN; r[1] = INT32_MIN; r[2] = INT32_MIN + 2; r[3] = INT32_MIN + 1; break;
      case 6:  // across the right and bottom edges
        r[0] = w_ - 20; r[1] = h_ - 20; r[2] = w_ + 20; r[3] = h_ + 20; break;
      case 7:  // across the left and top edges
        r[0] = -20; r[1] = -20; r[2] = 20; r[3] = 20; break;
      case 8:
        if (Next() % 64 == 0) {  // now and then the whole screen
          r[0] = 0; r[1] = 0; r[2] = w_ - 1; r[3] = h_ - 1; break;
        }
        [[fallthrough]];
      default:
        r[0] = x; r[1] = y; r[2] = x + cw; r[3] = y + ch; break;
    }
  }

  std::string Color() {
    static const char* kColors[] = {"000000", "FFFFFF", "0000FF", "#2050FF", "0x00ff00",
                                    "AB2050FF", "50FF", "", "zz", "-1"};
    return kColors[Next() % 10];
  }
  std::string Feature() {
    static const char* kFeatures[] = {"1|0|000000,0|1|-FFFFFF", "1|0|1,0|1|1,3|3|0",
                                      "10,20,FF", "1|2|3|", "", "-5|-5|0,5|5|0",
                                      "2147483647|-2147483648|0", "1||FF"};
    return kFeatures[Next() % 8];
  }
  float Similar() {
    static const float kSim[] = {1.0f, 0.9f, 0.8f, 0.5f, 0.0f, 1.5f, -1.0f,
                                 std::numeric_limits<float>::quiet_NaN()};
    return kSim[Next() % 8];
  }
  int32_t Direction() { return Range(-5, 8); }
  const std::string& Picture() { return g_pictures[Next() % g_pictures.size()]; }

 private:
  int w_, h_;
  uint32_t state_;
};

struct Method {
  const VeskMethodRow* row;
  int calls;        // calls in the soak
  DISPID id = 0;
  int done = 0;
  DWORD ms = 0;
};

bool EndsWith(const std::wstring& name, const wchar_t* tail) {
  const size_t n = std::wcslen(tail);
  return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
}

// The arguments of call `n` of a method, drawn by parameter name (or, for a
// name not known here, by kind) in call order after the rectangle.
std::vector<Arg> ArgsFor(const VeskMethodRow& row, Mix& mix, int n) {
  int32_t r[4];
  mix.Rect(r);
  std::vector<Arg> a;
  for (size_t k = 0; row.kinds[k] != '\0'; ++k) {
    const std::wstring name = row.paramNames[k];
    if (EndsWith(name, L"Left") || name == L"x") a.push_back(I(r[0]));
    else if (EndsWith(name, L"Top") || name == L"y") a.push_back(I(r[1]));
    else if (EndsWith(name, L"Right")) a.push_back(I(r[2]));
    else if (EndsWith(name, L"Bottom")) a.push_back(I(r[3]));
    else if (name == L"iStyle") a.push_back(I(mix.Range(-1, 2)));
    else if (name == L"nWidth" || name == L"nHeight") a.push_back(I(mix.Range(-1, 6)));
    // No poll (a wait of -100 or less) except for the first few calls, which
    // poll once or twice.
    else if (name == L"nWaitTime") a.push_back(I(n < 6 ? n * 40 : -101 - mix.Range(0, 100000)));
    else if (name == L"cmpColor") a.push_back(T(mix.Feature()));
    else if (name == L"strImage") a.push_back(T(mix.Picture()));
    else if (row.kinds[k] == 't') a.push_back(T(mix.Color()));
    else if (row.kinds[k] == 'f') a.push_back(F(mix.Similar()));
    else a.push_back(I(mix.Direction()));
  }
  return a;
}

// Arguments of a call over the whole screen: the largest copy the method
// makes (IsDisplayDead polls once, so that it holds two images).
std::vector<Arg> WholeScreenArgsFor(const VeskMethodRow& row, int w, int h) {
  std::vector<Arg> a;
  bool afterColor = false;
  for (size_t k = 0; row.kinds[k] != '\0'; ++k) {
    const std::wstring name = row.paramNames[k];
    if (name == L"strImage") {
      a.push_back(T(g_pictures.front()));  // the red square's picture
    } else if (row.kinds[k] == 't') {
      // cmpColor after a color: its offset points; alone: a shape's points.
      a.push_back(T(name != L"cmpColor" ? "0000FF" : afterColor ? "1|0|000000" : "1|0|0,0|1|0"));
      afterColor = true;
    } else if (row.kinds[k] == 'f') {
      a.push_back(F(1.0f));
    } else if (EndsWith(name, L"Right")) {
      a.push_back(I(w - 1));
    } else if (EndsWith(name, L"Bottom")) {
      a.push_back(I(h - 1));
    } else {
      a.push_back(I(name == L"nWidth" || name == L"nHeight" ? 5 : 0));
    }
  }
  return a;
}

// One call of each method over the whole screen (not counted in its share).
void RunWholeScreen(Plugin& plugin, std::vector<Method*>& methods, int w, int h) {
  for (Method* m : methods) {
    VARIANT result;
    const HRESULT hr = plugin.Call(m->id, WholeScreenArgsFor(*m->row, w, h), result);
    if (FAILED(hr)) Fail("%ls over the whole screen: 0x%08lx", m->row->name, static_cast<unsigned long>(hr));
    VariantClear(&result);
  }
}

// One call of each method in turn, `rounds` times over (methods that have
// run their share are skipped).
void RunRounds(Plugin& plugin, std::vector<Method*>& methods, Mix& mix, int rounds) {
  for (int k = 0; k < rounds; ++k) {
    for (Method* mp : methods) {
      Method& m = *mp;
      if (m.done >= m.calls) continue;
      const std::vector<Arg> args = ArgsFor(*m.row, mix, m.done);
      VARIANT result;
      const DWORD t0 = GetTickCount();
      const HRESULT hr = plugin.Call(m.id, args, result);
      m.ms += GetTickCount() - t0;
      ++m.done;
      InterlockedIncrement(&g_callsDone);
      if (FAILED(hr)) {
        Fail("%ls call %d: 0x%08lx", m.row->name, m.done, static_cast<unsigned long>(hr));
      } else if (result.vt != VT_BSTR && result.vt != VT_I4 && result.vt != VT_BOOL) {
        Fail("%ls call %d: result type %d", m.row->name, m.done, result.vt);
      }
      VariantClear(&result);
    }
  }
}

// One worker thread: its own apartment and object, a share of the methods.
struct Worker {
  std::vector<Method*> methods;
  int warmupRounds = 0;
  int rounds = 0;
  uint32_t seed = 0;
  HANDLE warmedUp = nullptr;  // set by the worker after its warm-up
  HANDLE go = nullptr;        // set by main once the baseline is taken
  HANDLE done = nullptr;      // set by the worker after its calls
  HANDLE release = nullptr;   // set by main once the figures are taken
  HANDLE thread = nullptr;
  bool created = false;
};

DWORD WINAPI WorkerMain(void* p) {
  Worker& w = *static_cast<Worker*>(p);
  IDispatch* disp = nullptr;
  if (SUCCEEDED(CoInitialize(nullptr))) {
    CLSID clsid;
    if (SUCCEEDED(CLSIDFromProgID(L"VeskPlugin.Color", &clsid)) &&
        SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&disp))) && disp != nullptr) {
      w.created = true;
    }
  }
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  Mix mix(sw, sh, w.seed);
  if (w.created) {
    Plugin plugin(disp);
    for (Method* m : w.methods) m->id = plugin.Id(m->row->name);
    RunRounds(plugin, w.methods, mix, w.warmupRounds);
    RunWholeScreen(plugin, w.methods, sw, sh);
    SetEvent(w.warmedUp);
    WaitForSingleObject(w.go, INFINITE);
    RunRounds(plugin, w.methods, mix, w.rounds);
    SetEvent(w.done);
    WaitForSingleObject(w.release, INFINITE);
    const ULONG left = disp->Release();
    if (left != 0) Fail("an object still has %lu references after its last Release", left);
  } else {
    Fail("a worker cannot create VeskPlugin.Color");
    SetEvent(w.warmedUp);
    WaitForSingleObject(w.go, INFINITE);
    SetEvent(w.done);
    WaitForSingleObject(w.release, INFINITE);
  }
  CoUninitialize();
  return 0;
}

void PrintFigures(const char* when, int gdi, DWORD reported, const Memory& m) {
  std::printf("%s: gdi %d probed, %lu reported; PrivateUsage %lu KiB, committed private "
              "%lu KiB, working set %lu KiB\n",
              when, gdi, static_cast<unsigned long>(reported),
              static_cast<unsigned long>(m.privateBytes >> 10),
              static_cast<unsigned long>(m.privateCommitted >> 10),
              static_cast<unsigned long>(m.workingSet >> 10));
}

// In 64 bits: a long has 32 on Windows, also in a 64-bit process.
long KiB(SIZE_T a, SIZE_T b) {
  return static_cast<long>((static_cast<long long>(a) - static_cast<long long>(b)) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  int calls = 10000;
  int threads = 4;
  const char* dllPath = nullptr;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--calls") == 0 && k + 1 < argc) calls = std::atoi(argv[++k]);
    else if (std::strcmp(argv[k], "--threads") == 0 && k + 1 < argc) threads = std::atoi(argv[++k]);
    else dllPath = argv[k];
  }
  if (threads < 1) threads = 1;
  setvbuf(stdout, nullptr, _IONBF, 0);
  InitializeCriticalSection(&g_print);

  MakePictures();
  const bool probeWorks = CheckGdiProbe();
  bool reportedMemoryWorks = false, countedMemoryWorks = false;
  CheckMemoryFigures(reportedMemoryWorks, countedMemoryWorks);
  const DWORD reportedAtStart = GdiObjectsReported();
  std::printf("GetGuiResources(GR_GDIOBJECTS) at start: %lu%s\n",
              static_cast<unsigned long>(reportedAtStart),
              reportedAtStart == 0 ? " (this host does not report it)" : "");
  if (!reportedMemoryWorks) std::printf("PrivateUsage does not follow committed memory on this host\n");

  // The main thread's own object: it keeps the module loaded and is the one
  // that DllCanUnloadNow is asked about.
  if (FAILED(CoInitialize(nullptr))) {
    std::printf("FAIL CoInitialize\n");
    return 2;
  }
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(L"VeskPlugin.Color", &clsid);
  IDispatch* disp = nullptr;
  if (SUCCEEDED(hr)) {
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(&disp));
  }
  if (FAILED(hr) || disp == nullptr) {
    std::printf("FAIL cannot create VeskPlugin.Color: 0x%08lx\n", static_cast<unsigned long>(hr));
    CoUninitialize();
    return 2;
  }
  HMODULE module = dllPath ? GetModuleHandleA(dllPath) : nullptr;
  if (module == nullptr) module = GetModuleHandleA("VeskPlugin.dll");
  using CanUnloadFn = HRESULT(__stdcall*)();
  CanUnloadFn canUnload = module
      ? reinterpret_cast<CanUnloadFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")))
      : nullptr;
  if (canUnload == nullptr) Fail("the loaded module exports no DllCanUnloadNow");
  else if (canUnload() != S_FALSE) Fail("DllCanUnloadNow is not S_FALSE while an object lives");

  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  // Every screen method of the table; an alias a tenth as often.
  std::vector<Method> methods;
  for (const VeskMethodRow& row : kVeskMethods) {
    if (row.readsScreen) methods.push_back({&row, row.forwards ? calls / 10 : calls});
  }
  std::printf("screen %dx%d, %d calls a method, %d threads with an object each\n", w, h, calls,
              threads);

  // The methods dealt out to the workers in turn.
  std::vector<Worker> workers(static_cast<size_t>(threads));
  for (size_t k = 0; k < methods.size(); ++k) workers[k % workers.size()].methods.push_back(&methods[k]);
  const int warmup = calls / 20 > 0 ? calls / 20 : 1;
  for (size_t k = 0; k < workers.size(); ++k) {
    Worker& wk = workers[k];
    wk.warmupRounds = warmup;
    wk.rounds = calls;  // the rest: methods stop at their share
    wk.seed = 12345u + 7919u * static_cast<uint32_t>(k);
    wk.warmedUp = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    wk.go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    wk.done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    wk.release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    wk.thread = CreateThread(nullptr, 0, WorkerMain, &wk, 0, nullptr);
  }
  for (Worker& wk : workers) WaitForSingleObject(wk.warmedUp, INFINITE);

  // Warm-up done: whatever the runtime allocates once (heaps, the graphics
  // driver's caches, the worker threads) is there now, and so is what each
  // object keeps, at its largest. The screen's cache of device contexts
  // grows to as many as were ever held at once, which depends on how the
  // workers' calls happen to overlap: it is filled here to one a worker, the
  // most that the calls can hold together.
  {
    std::vector<HDC> screens;
    for (int k = 0; k < threads; ++k) screens.push_back(GetDC(nullptr));
    for (HDC dc : screens) ReleaseDC(nullptr, dc);
  }
  const int gdiBase = GdiObjectsProbed();
  const DWORD reportedBase = GdiObjectsReported();
  const Memory memBase = MemoryNow();
  PrintFigures("after warm-up", gdiBase, reportedBase, memBase);
  for (Worker& wk : workers) SetEvent(wk.go);

  // Progress figures while the workers run (calls in flight hold their own
  // objects, so these are for the record, not for the checks).
  long total = 0;
  for (const Method& m : methods) total += m.calls;
  long nextMark = total / 10;
  SIZE_T committedMax = memBase.privateCommitted;
  for (;;) {
    bool running = false;
    for (Worker& wk : workers) running |= WaitForSingleObject(wk.done, 0) == WAIT_TIMEOUT;
    if (!running) break;
    Sleep(200);
    if (g_callsDone >= nextMark) {
      const Memory m = MemoryNow();
      if (m.privateCommitted > committedMax) committedMax = m.privateCommitted;
      char when[64];
      std::snprintf(when, sizeof when, "%ld calls", static_cast<long>(g_callsDone));
      PrintFigures(when, GdiObjectsProbed(), GdiObjectsReported(), m);
      nextMark += total / 10;
    }
  }
  // Every call is done and every object still lives, with what it keeps.
  const int gdiLive = GdiObjectsProbed();
  const DWORD reportedLive = GdiObjectsReported();
  const Memory memLive = MemoryNow();
  PrintFigures("before the objects are released", gdiLive, reportedLive, memLive);

  for (Worker& wk : workers) SetEvent(wk.release);
  for (Worker& wk : workers) {
    WaitForSingleObject(wk.thread, INFINITE);
    CloseHandle(wk.thread);
    CloseHandle(wk.warmedUp);
    CloseHandle(wk.go);
    CloseHandle(wk.done);
    CloseHandle(wk.release);
    if (!wk.created) Fail("a worker had no object");
  }

  // Every worker's object is released and its thread gone; the main
  // thread's object is still alive.
  const int gdiEnd = GdiObjectsProbed();
  const DWORD reportedEnd = GdiObjectsReported();
  const Memory memEnd = MemoryNow();
  PrintFigures("at the end", gdiEnd, reportedEnd, memEnd);

  for (const Method& m : methods) {
    std::printf("%-17ls %6d calls, %7lu ms in calls\n", m.row->name, m.done,
                static_cast<unsigned long>(m.ms));
    if (m.done != m.calls) Fail("%ls ran %d calls of %d", m.row->name, m.done, m.calls);
  }

  // GDI objects: none may stay behind, and the objects keep no more after
  // the warm-up than at its end. The reported figure is checked when the
  // host reports one, the probed figure when the probe was seen to work.
  if (reportedBase != 0 && (reportedEnd > reportedBase || reportedLive > reportedBase)) {
    Fail("GetGuiResources(GR_GDIOBJECTS) grew from %lu to %lu with the objects alive, %lu after",
         static_cast<unsigned long>(reportedBase), static_cast<unsigned long>(reportedLive),
         static_cast<unsigned long>(reportedEnd));
  }
  if (probeWorks) {
    if (gdiEnd > gdiBase) Fail("live GDI objects grew from %d to %d", gdiBase, gdiEnd);
    if (gdiLive > gdiBase) Fail("live GDI objects grew from %d to %d with the objects alive", gdiBase, gdiLive);
  } else {
    std::printf("the GDI handle probe does not work on this host: probed figures not checked\n");
  }
  // Private memory: a fixed slack for the heap's own bookkeeping, below what
  // one whole-screen image (8 MiB at 1920x1080) or a leak of 40 bytes a call
  // over 100,000 calls would add.
  const SIZE_T slack = 4u << 20;
  for (const Memory* m : {&memLive, &memEnd}) {
    const char* when = m == &memLive ? "with the objects alive" : "after their release";
    if (reportedMemoryWorks && m->privateBytes > memBase.privateBytes + slack) {
      Fail("PrivateUsage grew by %ld KiB %s (slack %lu KiB)", KiB(m->privateBytes, memBase.privateBytes),
           when, static_cast<unsigned long>(slack >> 10));
    }
    if (countedMemoryWorks && m->privateCommitted > memBase.privateCommitted + slack) {
      Fail("committed private memory grew by %ld KiB %s (slack %lu KiB)",
           KiB(m->privateCommitted, memBase.privateCommitted), when, static_cast<unsigned long>(slack >> 10));
    }
  }
  if (!reportedMemoryWorks && !countedMemoryWorks) {
    std::printf("no private-memory figure follows committed memory on this host: not checked\n");
  }
  std::printf("growth after warm-up, objects alive: gdi %+d probed, %+ld reported; PrivateUsage "
              "%+ld KiB; committed private %+ld KiB (peak %+ld KiB); working set %+ld KiB\n",
              gdiLive - gdiBase, static_cast<long>(reportedLive) - static_cast<long>(reportedBase),
              KiB(memLive.privateBytes, memBase.privateBytes),
              KiB(memLive.privateCommitted, memBase.privateCommitted),
              KiB(committedMax, memBase.privateCommitted),
              KiB(memLive.workingSet, memBase.workingSet));
  std::printf("growth after warm-up, objects released: gdi %+d probed, %+ld reported; PrivateUsage "
              "%+ld KiB; committed private %+ld KiB; working set %+ld KiB\n",
              gdiEnd - gdiBase, static_cast<long>(reportedEnd) - static_cast<long>(reportedBase),
              KiB(memEnd.privateBytes, memBase.privateBytes),
              KiB(memEnd.privateCommitted, memBase.privateCommitted),
              KiB(memEnd.workingSet, memBase.workingSet));

  // The summary, one line a figure.
  std::printf("GDI objects after warm-up / objects alive at the end / released: %d / %d / %d probed; "
              "GetGuiResources %lu / %lu / %lu%s\n",
              gdiBase, gdiLive, gdiEnd, static_cast<unsigned long>(reportedBase),
              static_cast<unsigned long>(reportedLive), static_cast<unsigned long>(reportedEnd),
              reportedBase == 0 && reportedEnd == 0 ? " (not reported by this host)" : "");
  std::printf("private memory after warm-up / objects alive at the end / released: %lu / %lu / %lu KiB "
              "committed private pages (peak %lu KiB); PrivateUsage %lu / %lu / %lu KiB%s\n",
              static_cast<unsigned long>(memBase.privateCommitted >> 10),
              static_cast<unsigned long>(memLive.privateCommitted >> 10),
              static_cast<unsigned long>(memEnd.privateCommitted >> 10),
              static_cast<unsigned long>(committedMax >> 10),
              static_cast<unsigned long>(memBase.privateBytes >> 10),
              static_cast<unsigned long>(memLive.privateBytes >> 10),
              static_cast<unsigned long>(memEnd.privateBytes >> 10),
              reportedMemoryWorks ? "" : " (not reported by this host)");
  std::printf("working set after warm-up / objects alive at the end / released: %lu / %lu / %lu KiB\n",
              static_cast<unsigned long>(memBase.workingSet >> 10),
              static_cast<unsigned long>(memLive.workingSet >> 10),
              static_cast<unsigned long>(memEnd.workingSet >> 10));
  long callsMade = 0;
  for (const Method& m : methods) callsMade += m.done;
  std::printf("calls: %ld in all, %d a method (%d for each alias), %d threads\n",
              callsMade, calls, calls / 10, threads);

  // The process still works: a plain call answers on the main thread's object.
  {
    Plugin plugin(disp);
    VARIANT result;
    const HRESULT h2 = plugin.Call(plugin.Id(L"GetRGB"), {I(255), I(0), I(0)}, result);
    if (h2 == S_OK && (result.vt != VT_BSTR || std::wcscmp(result.bstrVal, L"0000FF") != 0)) {
      Fail("GetRGB(255, 0, 0) after the soak did not give 0000FF");
    } else if (FAILED(h2)) {
      Fail("GetRGB after the soak: 0x%08lx", static_cast<unsigned long>(h2));
    }
    VariantClear(&result);
  }
  if (canUnload != nullptr && canUnload() != S_FALSE) {
    Fail("DllCanUnloadNow is not S_FALSE while the main thread's object lives");
  }
  const ULONG left = disp->Release();
  if (left != 0) Fail("the object still has %lu references after its last Release", left);
  if (canUnload != nullptr) {
    const HRESULT h3 = canUnload();
    std::printf("DllCanUnloadNow after the last release: 0x%08lx\n", static_cast<unsigned long>(h3));
    if (h3 != S_OK) Fail("DllCanUnloadNow is not S_OK once every object is released");
  }
  CoUninitialize();
  RemovePictures();
  std::printf("%s: %ld failure(s)\n", g_failures ? "FAIL" : "PASS", static_cast<long>(g_failures));
  return g_failures ? 1 : 0;
}
