// Latency of the registered plug-in, call by call: creates "VeskPlugin.Color"
// by its ProgID and prints, for every screen method on a 50 x 50 rectangle
// and on the whole screen (and GetRGB, which reads no screen, as the floor),
// the milliseconds one late-bound call takes (median and mean). A benchmark: it
// checks nothing but that the object answers.
//
//   vesk_latency.exe [--rounds N]   (rounds of calls of every line, default 40)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
  const char* what;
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

double Now(const LARGE_INTEGER& frequency) {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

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
  // A 50 x 50 rectangle at (100, 100), and the whole screen.
  const LONG L = 100, T = 100, R = 149, B = 149;
  const LONG WR = w - 1, WB = h - 1;
  const wchar_t* absent = L"FE01FE";  // not on the screen: every call walks it all
  const wchar_t* pattern = L"1|0|FE01FE,0|1|FE01FE";
  const wchar_t* shape = L"1|0|0,0|1|0";
  const std::vector<Line> lines = {
      {"GetRGB (no screen)", L"GetRGB", {I(1), I(2), I(3)}},
      {"GetPixelColor", L"GetPixelColor", {I(100), I(100), I(0)}},
      {"CountColor 50x50", L"CountColor", {I(L), I(T), I(R), I(B), S(absent), F(1.0f)}},
      {"FindColor 50x50", L"FindColor", {I(L), I(T), I(R), I(B), S(absent), I(0), F(1.0f)}},
      {"FindColorBlock 50x50", L"FindColorBlock",
       {I(L), I(T), I(R), I(B), S(absent), I(5), I(5), I(0), F(1.0f)}},
      {"FindMultiColorEx 50x50", L"FindMultiColorEx",
       {I(L), I(T), I(R), I(B), S(absent), S(pattern), F(1.0f), I(1)}},
      {"FindShape 50x50", L"FindShape", {I(L), I(T), I(R), I(B), S(shape), F(1.0f)}},
      {"CountBlockNum 50x50", L"CountBlockNum", {I(L), I(T), I(R), I(B), S(absent), F(1.0f)}},
      {"GetBlockRange 50x50", L"GetBlockRange", {I(L), I(T), I(R), I(B), S(absent), F(1.0f)}},
      {"IsDisplayDead 50x50, first image only", L"IsDisplayDead",
       {I(L), I(T), I(R), I(B), I(-100)}},
      {"IsDisplayDead 50x50, one poll (100 ms sleep)", L"IsDisplayDead",
       {I(L), I(T), I(R), I(B), I(0)}},
      {"CountColor whole screen", L"CountColor", {I(0), I(0), I(WR), I(WB), S(absent), F(1.0f)}},
      {"FindColor whole screen", L"FindColor",
       {I(0), I(0), I(WR), I(WB), S(absent), I(0), F(1.0f)}},
      {"FindColorBlock whole screen", L"FindColorBlock",
       {I(0), I(0), I(WR), I(WB), S(absent), I(5), I(5), I(0), F(1.0f)}},
      {"FindMultiColorEx whole screen", L"FindMultiColorEx",
       {I(0), I(0), I(WR), I(WB), S(absent), S(pattern), F(1.0f), I(1)}},
      {"FindShape whole screen", L"FindShape", {I(0), I(0), I(WR), I(WB), S(shape), F(1.0f)}},
      {"CountBlockNum whole screen", L"CountBlockNum",
       {I(0), I(0), I(WR), I(WB), S(absent), F(1.0f)}},
      {"GetBlockRange whole screen", L"GetBlockRange",
       {I(0), I(0), I(WR), I(WB), S(absent), F(1.0f)}},
      {"CountColor 0,50000,W-1,0 (W x 50001 after the swap)", L"CountColor",
       {I(0), I(50000), I(WR), I(0), S(absent), F(1.0f)}},
      {"IsDisplayDead whole screen, first image only", L"IsDisplayDead",
       {I(0), I(0), I(WR), I(WB), I(-100)}},
      {"IsDisplayDead whole screen, one poll (100 ms sleep)", L"IsDisplayDead",
       {I(0), I(0), I(WR), I(WB), I(0)}},
  };

  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  // The first seconds of a fresh display and window are slower than the
  // rest: they are spent before anything is timed.
  {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(L"GetPixelColor")};
    if (SUCCEEDED(disp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
      const double until = Now(frequency) + 3.0;
      while (Now(frequency) < until) Call(disp, id, lines[1].args);
    }
  }
  // The lines take turns, round after round, so that what the other
  // processes of a shared machine cost falls on all of them alike; the
  // median of each line's calls stands up to it, the mean shows it.
  std::vector<DISPID> ids(lines.size(), DISPID_UNKNOWN);
  std::vector<std::vector<double>> times(lines.size());
  std::vector<std::string> answers(lines.size());
  int failed = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    LPOLESTR names[1] = {const_cast<LPOLESTR>(lines[k].method)};
    if (FAILED(disp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &ids[k])) ||
        !Call(disp, ids[k], lines[k].args, &answers[k])) {
      std::printf("%-52s call failed\n", lines[k].what);
      ids[k] = DISPID_UNKNOWN;
      ++failed;
    }
  }
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < lines.size(); ++k) {
      if (ids[k] == DISPID_UNKNOWN) continue;
      // Calls of a few milliseconds at most are timed five times a round.
      const int calls = (times[k].empty() || times[k].back() < 5.0) ? 5 : 1;
      for (int c = 0; c < calls; ++c) {
        const double t0 = Now(frequency);
        Call(disp, ids[k], lines[k].args);
        times[k].push_back((Now(frequency) - t0) * 1000.0);
      }
    }
  }
  std::printf("screen %d x %d; milliseconds a call: median, mean (calls timed), answer\n", w, h);
  for (size_t k = 0; k < lines.size(); ++k) {
    std::vector<double>& t = times[k];
    if (t.empty()) continue;
    double sum = 0.0;
    for (double v : t) sum += v;
    std::sort(t.begin(), t.end());
    std::printf("%-52s %9.3f %9.3f  (%u)  %s\n", lines[k].what, t[t.size() / 2],
                sum / static_cast<double>(t.size()), static_cast<unsigned>(t.size()),
                answers[k].c_str());
  }
  disp->Release();
  CoUninitialize();
  return failed == 0 ? 0 : 1;
}
