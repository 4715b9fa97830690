// The whole method table through the dispatcher the hosts use: a fuzzed
// screen of 1 to 64 pixels a side, a fuzzed method identifier, argument count
// and arguments (edge integers, NaN and infinite floats, any bytes as text,
// arguments that do not convert).
//
// The screen is an ImageScreen behind a platform whose clock moves only when
// slept on or when a capture costs time, so IsDisplayDead never really
// sleeps; the platform can also change a pixel, switch to a screen of another
// size or fail its captures after a fuzzed number of copies.
//
// Besides the sanitizers, the target checks what every answer must satisfy:
// the result type of the table, positions inside the rectangle that was
// searched, counts within the pixels looked at, six upper-case digits for a
// color, the colour of the point read, one screen copy per call (one a poll
// for IsDisplayDead), sleeps of at most 100 ms, out-values in their ranges,
// and true from IsDisplayDead on a screen that does not change.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "capture/image_screen.h"
#include "capture/platform.h"
#include "color/color_text.h"
#include "fuzz_check.h"
#include "plugin/host.h"
#include "plugin/ini_profile.h"
#include "plugin/method_table.h"

namespace {

using vesk::Argument;
using vesk::CallResult;
using vesk::DispatchStatus;
using vesk::ImageScreen;
using vesk::MethodEntry;
using vesk::MethodId;
using vesk::OutValue;

// Work a single input may ask for before it is set aside as too slow for a
// fuzzer (not as a finding): pixels walked by the whole-screen searches.
constexpr double kWalkBudget = 1 << 18;
// Display copies larger than this fail, as a copy that does not fit in
// memory does; the methods must take that path without harm.
constexpr int64_t kDisplayCopyLimit = 1 << 20;

class FuzzPlatform : public vesk::Platform {
 public:
  FuzzPlatform(ImageScreen first, ImageScreen second)
      : first_(std::move(first)), second_(std::move(second)) {}

  int32_t ScreenWidth() override { return current().ScreenWidth(); }
  int32_t ScreenHeight() override { return current().ScreenHeight(); }

  void DisplayBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) override {
    current().DisplayBounds(left, top, width, height);
  }

  bool CopyDisplayRect(int32_t left, int32_t top, int32_t width, int32_t height,
                       uint32_t rasterOperation, vesk::PixelImage& out) override {
    ++displayCopies;
    // The seam's contract: a positive size, known to fit.
    FUZZ_CHECK(width >= 1 && height >= 1);
    if (static_cast<int64_t>(width) * height > kDisplayCopyLimit) return false;
    return current().CopyDisplayRect(left, top, width, height, rasterOperation, out);
  }

  bool CopyScreenRect(int32_t left, int32_t top, int32_t width, int32_t height,
                      uint32_t rasterOperation, vesk::PixelImage& out) override {
    // The seam's contract: a rectangle on the screen.
    FUZZ_CHECK(width >= 1 && height >= 1 && left >= 0 && top >= 0 &&
               static_cast<int64_t>(left) + width <= current().ScreenWidth() &&
               static_cast<int64_t>(top) + height <= current().ScreenHeight());
    const int n = screenCopies++;
    now += captureCostMs;
    if (failFrom >= 0 && n >= failFrom) return false;
    if (changeAt >= 0 && n == changeAt) {
      auto& px = first_.pixels();
      px[changeIndex % px.size()] ^= 0x00010101u;
    }
    ImageScreen& source = (switchAt >= 0 && n > switchAt) ? second_ : first_;
    return source.CopyScreenRect(left, top, width, height, rasterOperation, out);
  }

  uint32_t TickCount() override { return now; }
  void Sleep(uint32_t milliseconds) override {
    // A poll waits out the rest of its 100 ms at most, even across a wrap of
    // the tick count.
    FUZZ_CHECK(milliseconds <= 100);
    now += milliseconds;
    ++sleeps;
  }

  ImageScreen& current() {
    // The screen's metrics follow the screen of the last copy.
    return (switchAt >= 0 && screenCopies > switchAt + 1) ? second_ : first_;
  }
  ImageScreen& first() { return first_; }

  uint32_t now = 0;
  uint32_t captureCostMs = 0;
  int failFrom = -1;     // copies from this one on fail
  int changeAt = -1;     // this copy sees one pixel changed
  size_t changeIndex = 0;
  int switchAt = -1;     // copies after this one read the second screen
  int screenCopies = 0;
  int displayCopies = 0;
  int sleeps = 0;

 private:
  ImageScreen first_;
  ImageScreen second_;
};

ImageScreen MakeScreen(FuzzedDataProvider& in) {
  const int32_t w = in.ConsumeIntegralInRange<int32_t>(1, 64);
  const int32_t h = in.ConsumeIntegralInRange<int32_t>(1, 64);
  // A palette of four colours, each pixel one of them, so that searches find
  // something; the pixels come from the input's bytes, black when they run out.
  uint32_t palette[4];
  for (uint32_t& c : palette) c = in.ConsumeIntegral<uint32_t>() & 0x00FFFFFFu;
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<uint32_t> pixels(count, palette[0]);
  const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>((count + 3) / 4);
  for (size_t i = 0; i < count && i / 4 < bytes.size(); ++i) {
    pixels[i] = palette[(bytes[i / 4] >> ((i % 4) * 2)) & 3u];
  }
  return ImageScreen(w, h, std::move(pixels));
}

int32_t FuzzInt(FuzzedDataProvider& in) {
  static const int32_t kEdges[] = {
      INT32_MIN, INT32_MIN + 1, -2147483647 + 63, -1000000, -65536, -1000,
      -101, -100, -99, -65, -64, -63, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5,
      7, 10, 31, 32, 33, 62, 63, 64, 65, 99, 100, 101, 199, 200, 255, 256,
      1000, 65535, 65536, 16777215, 16777216, 1000000, INT32_MAX - 64,
      INT32_MAX - 63, INT32_MAX - 2, INT32_MAX - 1, INT32_MAX};
  const uint8_t mode = in.ConsumeIntegral<uint8_t>();
  if (mode < 128) return in.ConsumeIntegralInRange<int32_t>(-80, 150);
  if (mode < 224) return kEdges[in.ConsumeIntegralInRange<size_t>(0, std::size(kEdges) - 1)];
  return in.ConsumeIntegral<int32_t>();
}

float FuzzFloat(FuzzedDataProvider& in) {
  static const float kEdges[] = {
      0.0f, -0.0f, 1.0f, 0.5f, 0.8f, 0.85f, 0.9f, 0.95f, 0.99f, 0.9373776f,
      1.0000001f, 1.5f, 2.0f, -1.0f, -0.5f, 100.0f, -100.0f,
      std::numeric_limits<float>::quiet_NaN(),
      -std::numeric_limits<float>::quiet_NaN(),
      std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
      std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
      2147483648.0f, -2147483904.0f, 1e30f, -1e30f};
  const uint8_t mode = in.ConsumeIntegral<uint8_t>();
  if (mode < 160) return kEdges[in.ConsumeIntegralInRange<size_t>(0, std::size(kEdges) - 1)];
  const uint32_t bits = in.ConsumeIntegral<uint32_t>();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// One decoded argument; `convertible` false makes its getter refuse it.
struct FuzzArg {
  bool convertible = true;
  int32_t i = 0;
  float f = 0.0f;
  std::string text;
};

class FuzzArguments : public vesk::ArgumentSource {
 public:
  FuzzArguments(const MethodEntry* entry, FuzzedDataProvider& in) : entry_(entry) {
    const size_t expected = entry ? vesk::ParamCount(*entry) : 0;
    const uint8_t countMode = in.ConsumeIntegral<uint8_t>();
    if (countMode < 240 && entry != nullptr) count_ = expected;
    else count_ = in.ConsumeIntegralInRange<size_t>(0, 12);
    args_.resize(count_);
    for (size_t k = 0; k < count_; ++k) {
      FuzzArg& a = args_[k];
      a.convertible = in.ConsumeIntegral<uint8_t>() >= 8;  // 1 in 32 does not convert
      const uint8_t type = (entry != nullptr && k < expected)
                               ? static_cast<uint8_t>(entry->paramTypes[k])
                               : vesk::kTypeInt;
      switch (type) {
        case vesk::kTypeFloat: a.f = FuzzFloat(in); break;
        case vesk::kTypeText: a.text = in.ConsumeRandomLengthString(600); break;
        case vesk::kTypeVariantRef: break;
        default: a.i = FuzzInt(in); break;
      }
    }
    outSet_.assign(count_, 0);
  }

  size_t Count() const override { return count_; }
  bool GetInt(size_t index, int32_t& value) override {
    return Get(index, vesk::kTypeInt) && (value = args_[index].i, true);
  }
  bool GetFloat(size_t index, float& value) override {
    return Get(index, vesk::kTypeFloat) && (value = args_[index].f, true);
  }
  bool GetText(size_t index, std::string& value) override {
    return Get(index, vesk::kTypeText) && (value = args_[index].text, true);
  }
  bool CheckOut(size_t index) override { return Get(index, vesk::kTypeVariantRef); }
  void SetOut(size_t index, const OutValue& value) override {
    FUZZ_CHECK(index < count_);
    FUZZ_CHECK(static_cast<uint8_t>(entry_->paramTypes[index]) == vesk::kTypeVariantRef);
    FUZZ_CHECK(value.kind != OutValue::Kind::Unset);
    ++outSet_[index];
    outs_.resize(count_);
    outs_[index] = value;
  }

  const FuzzArg& arg(size_t k) const { return args_[k]; }
  int32_t I(size_t k) const { return args_[k].i; }
  bool AllConvertible() const {
    for (const FuzzArg& a : args_) if (!a.convertible) return false;
    return true;
  }
  int OutSetCount(size_t k) const { return outSet_[k]; }
  const OutValue& Out(size_t k) const { return outs_[k]; }

 private:
  bool Get(size_t index, uint8_t type) {
    // The dispatcher asks for each argument once, in order, as its type.
    FUZZ_CHECK(entry_ != nullptr && index < count_);
    FUZZ_CHECK(index == next_);
    FUZZ_CHECK(static_cast<uint8_t>(entry_->paramTypes[index]) == type);
    ++next_;
    return args_[index].convertible;
  }

  const MethodEntry* entry_;
  size_t count_ = 0;
  size_t next_ = 0;
  std::vector<FuzzArg> args_;
  std::vector<int> outSet_;
  std::vector<OutValue> outs_;
};

// Pixels walked by an ordered rectangle; 0 for a reversed one.
double OrderedArea(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (r < l || b < t) return 0.0;
  return (static_cast<double>(r) - l + 1.0) * (static_cast<double>(b) - t + 1.0);
}

bool TooSlow(MethodId id, const FuzzArguments& a) {
  switch (id) {
    case MethodId::kFindColor:
    case MethodId::kCountBlockNum:
    case MethodId::kGetBlockRange:
      return OrderedArea(a.I(0), a.I(1), a.I(2), a.I(3)) > kWalkBudget;
    case MethodId::kFindColorBlock: {
      const double w = a.I(5) > 1 ? a.I(5) : 1, h = a.I(6) > 1 ? a.I(6) : 1;
      const double anchors = OrderedArea(a.I(0), a.I(1), a.I(2), a.I(3));
      return anchors > kWalkBudget || anchors * w * h > 4 * kWalkBudget ||
             w * h > 4 * kWalkBudget;
    }
    case MethodId::kIsDisplayDead: {
      const int32_t polls = a.I(4) / 100;
      if (polls < 0) return false;
      const double n = polls == 0 ? 1 : polls;
      return n > 2000 || OrderedArea(a.I(0), a.I(1), a.I(2), a.I(3)) * n > kWalkBudget;
    }
    default:
      return false;
  }
}

// "x|y" with two decimal numbers, or false.
bool ParsePoint(const std::string& s, long long& x, long long& y) {
  int n = 0;
  if (std::sscanf(s.c_str(), "%lld|%lld%n", &x, &y, &n) != 2) return false;
  if (static_cast<size_t>(n) != s.size()) return false;
  // No blanks or signs beyond the minus of a decimal number.
  for (char c : s) if (!((c >= '0' && c <= '9') || c == '-' || c == '|')) return false;
  return true;
}

void CheckPointInside(const std::string& text, double l, double t, double r, double b) {
  if (text == "-1|-1") return;
  long long x = 0, y = 0;
  FUZZ_CHECK(ParsePoint(text, x, y));
  FUZZ_CHECK(x >= l && x <= r && y >= t && y <= b);
}

bool IsColorText(const std::string& s) {
  if (s.size() != 6) return false;
  for (char c : s) if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// The rectangle of a display snapshot: clamped to the screen, then ordered.
struct Clamped { int64_t l, t, r, b; };
Clamped ClampLikeSnapshot(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h) {
  int64_t L = l < 0 ? 0 : l, T = t < 0 ? 0 : t;
  int64_t R = r > w ? w : r, B = b > h ? h : b;
  if (L > R) std::swap(L, R);
  if (T > B) std::swap(T, B);
  return {L, T, R, B};
}

const std::string& LanguagePath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string p = (dir && *dir) ? dir : "/tmp";
    return p + "/vesk-fuzz-dispatch-" + std::to_string(getpid()) + ".ini";
  }();
  return path;
}

// VESK_FUZZ_VERBOSE=1 prints each call, for reading a finding's input.
bool Verbose() {
  static const bool verbose = std::getenv("VESK_FUZZ_VERBOSE") != nullptr;
  return verbose;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);

  // The method and its arguments first, so that the screen takes what is left.
  const uint8_t idMode = in.ConsumeIntegral<uint8_t>();
  const int id = idMode < 250 ? in.ConsumeIntegralInRange<int>(1, vesk::kMethodCount)
                              : in.ConsumeIntegral<int>();
  const MethodEntry* entry = vesk::FindMethod(id);
  FuzzArguments args(entry, in);
  const bool countRight = entry != nullptr && args.Count() == vesk::ParamCount(*entry);
  if (countRight && args.AllConvertible() && TooSlow(entry->id, args)) return -1;

  const uint32_t clockStart = in.ConsumeIntegral<uint32_t>();
  const uint32_t captureCost = in.ConsumeIntegralInRange<uint32_t>(0, 250);
  const uint8_t events = in.ConsumeIntegral<uint8_t>();
  const int eventAt = in.ConsumeIntegralInRange<int>(0, 12);
  const size_t changeIndex = in.ConsumeIntegral<uint16_t>();
  ImageScreen second = MakeScreen(in);
  ImageScreen first = MakeScreen(in);
  FuzzPlatform platform(std::move(first), std::move(second));
  platform.now = clockStart;
  platform.captureCostMs = captureCost;
  if (events & 1) platform.failFrom = eventAt;
  if (events & 2) { platform.changeAt = eventAt; platform.changeIndex = changeIndex; }
  if (events & 4) platform.switchAt = eventAt;
  const bool screenStill = (events & 7) == 0;

  const int32_t screenW = platform.first().ScreenWidth();
  const int32_t screenH = platform.first().ScreenHeight();

  vesk::IniProfile profile;
  vesk::Host host{platform, &profile, LanguagePath()};
  std::remove(LanguagePath().c_str());

  CallResult result;
  result.text = "untouched";
  const DispatchStatus status = vesk::Dispatch(host, id, args, result);
  if (Verbose()) {
    std::fprintf(stderr, "screen %dx%d events %u at %d; call %d (%s)", screenW, screenH,
                 events, eventAt, id, entry ? entry->name : "?");
    for (size_t k = 0; k < args.Count(); ++k) {
      const FuzzArg& v = args.arg(k);
      const uint8_t type = (entry && k < vesk::ParamCount(*entry))
                               ? static_cast<uint8_t>(entry->paramTypes[k]) : vesk::kTypeInt;
      if (!v.convertible) std::fprintf(stderr, " <bad>");
      else if (type == vesk::kTypeFloat) std::fprintf(stderr, " %.9g", v.f);
      else if (type == vesk::kTypeText) std::fprintf(stderr, " \"%s\"", v.text.c_str());
      else if (type == vesk::kTypeVariantRef) std::fprintf(stderr, " &out");
      else std::fprintf(stderr, " %d", v.i);
    }
    std::fprintf(stderr, " -> %s: text \"%s\" i %d b %d; copies %d screen %d display\n",
                 vesk::DispatchStatusMessage(status), result.text.c_str(), result.i, result.b,
                 platform.screenCopies, platform.displayCopies);
  }

  // Boundary errors come before any method runs.
  if (entry == nullptr) {
    FUZZ_CHECK(status == DispatchStatus::kMemberNotFound);
  } else if (!countRight) {
    FUZZ_CHECK(status == DispatchStatus::kBadParamCount);
  } else if (!args.AllConvertible()) {
    FUZZ_CHECK(status == DispatchStatus::kTypeMismatch);
  }
  if (status != DispatchStatus::kOk) {
    FUZZ_CHECK(status == DispatchStatus::kMemberNotFound ||
               status == DispatchStatus::kBadParamCount ||
               status == DispatchStatus::kTypeMismatch);
    FUZZ_CHECK(result.text == "untouched");
    FUZZ_CHECK(platform.screenCopies == 0 && platform.displayCopies == 0);
    std::remove(LanguagePath().c_str());
    return 0;
  }

  FUZZ_CHECK(result.type == entry->resultType);
  // One screen copy a call (one more a poll for IsDisplayDead), one display
  // copy a call; none for a method that does not read the screen.
  if (!HasFlag(*entry, vesk::kReadsScreen)) {
    FUZZ_CHECK(platform.screenCopies == 0 && platform.displayCopies == 0);
  }
  const MethodId method = entry->id;
  if (method == MethodId::kIsDisplayDead) {
    const int32_t polls = args.I(4) / 100;
    const int maxCopies = 1 + (polls < 0 ? 0 : polls == 0 ? 1 : polls);
    FUZZ_CHECK(platform.screenCopies <= maxCopies);
    FUZZ_CHECK(platform.displayCopies == 0);
  } else {
    FUZZ_CHECK(platform.screenCopies <= 1);
    FUZZ_CHECK(platform.displayCopies <= 1);
  }

  const auto& a = args;
  switch (method) {
    case MethodId::kColorToRGB:
    case MethodId::kColorToHSL:
      for (size_t k = 1; k <= 3; ++k) {
        FUZZ_CHECK(a.OutSetCount(k) == 1);
        const OutValue& v = a.Out(k);
        if (method == MethodId::kColorToRGB) {
          FUZZ_CHECK(v.kind == OutValue::Kind::Int32 && v.i >= 0 && v.i <= 255);
        } else {
          FUZZ_CHECK(v.kind == OutValue::Kind::Double && v.d >= 0.0 && v.d <= 240.0 &&
                     v.d == std::floor(v.d));
        }
      }
      if (method == MethodId::kColorToRGB) {
        const vesk::Rgb rgb = vesk::ReadColorText(a.arg(0).text.c_str());
        FUZZ_CHECK(a.Out(1).i == rgb.red && a.Out(2).i == rgb.green && a.Out(3).i == rgb.blue);
      }
      break;
    case MethodId::kGetRGB:
      FUZZ_CHECK(IsColorText(result.text));
      FUZZ_CHECK(result.text == vesk::JoinRgb(a.I(0), a.I(1), a.I(2)));
      break;
    case MethodId::kGetPixelColor:
      if (a.I(0) < INT32_MAX && a.I(1) < INT32_MAX) {
        const uint32_t px = platform.first().Pixel(a.I(0), a.I(1));
        FUZZ_CHECK(result.text == vesk::FormatColorText(px & 0xFF, (px >> 8) & 0xFF,
                                                         (px >> 16) & 0xFF));
      }
      break;
    case MethodId::kCountColor: {
      const Clamped c = ClampLikeSnapshot(a.I(0), a.I(1), a.I(2), a.I(3), screenW, screenH);
      const double area = (double(c.r) - c.l + 1) * (double(c.b) - c.t + 1);
      FUZZ_CHECK(result.i >= -1 && result.i <= area);
      break;
    }
    case MethodId::kFindMutiColor:
    case MethodId::kFindMultiColor:
    case MethodId::kFindMutiColorEx:
    case MethodId::kFindMultiColorEx:
    case MethodId::kFindShape: {
      const Clamped c = ClampLikeSnapshot(a.I(0), a.I(1), a.I(2), a.I(3), screenW, screenH);
      CheckPointInside(result.text, c.l, c.t, c.r, c.b);
      break;
    }
    case MethodId::kFindColor:
    case MethodId::kFindColorBlock:
      // A reversed rectangle may be walked as given or put in order first;
      // either way the point lies between its edges.
      CheckPointInside(result.text, std::min(a.I(0), a.I(2)), std::min(a.I(1), a.I(3)),
                       std::max(a.I(0), a.I(2)), std::max(a.I(1), a.I(3)));
      break;
    case MethodId::kCountBlockNum:
      FUZZ_CHECK(result.i >= -1);
      FUZZ_CHECK(result.i <= (std::fabs(double(a.I(2)) - a.I(0)) + 1) *
                                 (std::fabs(double(a.I(3)) - a.I(1)) + 1));
      break;
    case MethodId::kGetBlockRange:
      for (char c : result.text) {
        FUZZ_CHECK((c >= '0' && c <= '9') || c == '-' || c == ',' || c == '|');
      }
      break;
    case MethodId::kIsDisplayDead:
      FUZZ_CHECK(result.type == vesk::kTypeBool);
      if (screenStill) FUZZ_CHECK(result.b);
      break;
    default:
      break;
  }
  std::remove(LanguagePath().c_str());
  return 0;
}
