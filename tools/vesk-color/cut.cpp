#include "cut.h"

#include <cstdio>

#include "capture/screen_image.h"
#include "image/find_image.h"
#include "mark.h"
#include "plugin/methods_image.h"
#include "workbench.h"

namespace vesk::workbench {
namespace {

int Fail(const std::string& error) {
  std::fprintf(stderr, "vesk-color: %s\n", error.c_str());
  return 2;
}

std::string Point(const ScreenPoint& p) { return std::to_string(p.x) + "|" + std::to_string(p.y); }

}  // namespace

int RunCut(cli::Session& session, const std::vector<std::string>& args) {
  if (args.size() != 5) return Fail("cut: expected LEFT TOP RIGHT BOTTOM OUT.png");
  int32_t r[4];
  for (int i = 0; i < 4; ++i) {
    if (!cli::ParseInt32Argument(args[static_cast<size_t>(i)], r[i])) {
      return Fail("cut: '" + args[static_cast<size_t>(i)] + "' is not a 32-bit integer");
    }
  }
  const std::string& out = args[4];
  if (r[2] < r[0] || r[3] < r[1]) return Fail("cut: the rectangle is reversed (RIGHT < LEFT or BOTTOM < TOP)");
  Platform& platform = session.host->platform;
  const int64_t w = platform.ScreenWidth(), h = platform.ScreenHeight();
  if (r[0] >= w || r[1] >= h || r[2] < 0 || r[3] < 0) {
    return Fail("cut: the rectangle lies off the screen (" + std::to_string(w) + " x " +
                std::to_string(h) + ")");
  }
  std::string error;
  if (RefusedOutput(out, session.options.screenPath, "cut: the picture", error)) return Fail(error);
  const PixelImage part = TakeScreenRegion(platform, r[0], r[1], r[2], r[3]);
  if (!part.holds()) return Fail("cut: the screen could not be copied");
  Canvas canvas;
  canvas.FromPixels(part);
  if (!canvas.WritePicture(out, error, "the picture")) return Fail("cut: " + error);

  const ScreenPoint at{part.originX, part.originY};
  std::printf("cut %s to %s (%d x %d pixels) into %s\n", Point(at).c_str(),
              Point({static_cast<int32_t>(part.originX + part.width - 1),
                     static_cast<int32_t>(part.originY + part.height - 1)}).c_str(),
              part.width, part.height, out.c_str());
  FindImageAllCall all;
  all.right = static_cast<int32_t>(w - 1);
  all.bottom = static_cast<int32_t>(h - 1);
  all.picture = out;
  PictureCache once;
  const FindImageAllOutcome found = RunFindImageAll(platform, PicturesOf(*session.host, once), all, Ask());
  if (!found.problem.empty()) return Fail("cut: " + found.problem);
  std::string others;
  size_t shown = 0;
  for (const ScreenPoint& p : found.places) {
    if (p.x == at.x && p.y == at.y) continue;
    if (++shown > 10) {
      others += " ...";
      break;
    }
    others += " " + std::to_string(p.x) + "," + std::to_string(p.y);
  }
  const std::string count = found.cut ? "at more than " + std::to_string(kMaxImagePlaces) + " places"
                                      : std::to_string(found.places.size()) + " times";
  if (others.empty()) {
    std::printf("FindImageAll finds it once on the screen, where it was cut\n");
  } else {
    std::printf("FindImageAll finds it %s on the screen: where it was cut, and at%s\n", count.c_str(),
                others.c_str());
  }
  const std::string rect = "0 0 " + std::to_string(w - 1) + " " + std::to_string(h - 1);
  const std::string screen = ScreenArgument(session.options.screenPath);
  std::printf("vesk-color %sFindImage %s %s 1.0 0\n", screen.empty() ? "" : (screen + " ").c_str(),
              rect.c_str(), ShellQuote(out).c_str());
  std::printf("pos = vesk.FindImage(0, 0, %lld, %lld, \"%s\", 1.0, 0)   ' Set vesk = CreateObject(\"VeskPlugin.Color\")\n",
              static_cast<long long>(w - 1), static_cast<long long>(h - 1), out.c_str());
  return 0;
}

}  // namespace vesk::workbench
