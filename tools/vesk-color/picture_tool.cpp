/*
 * Runs a picture search that gathers evidence and turns it into sentences and frames, and cuts a
 * piece of the screen into a picture file that it then searches for. PictureAfterCall fills one
 * evidence record and one list of places from either search, and Explanation and Draw both read
 * these, so words and drawing describe the same run. It follows call.method unchecked and treats
 * whatever is not kFindImage as FindImageAll, so IsPictureSearch has to hold first. RunCut goes in
 * a fixed order: check the arguments, copy the screen, write the file, search for it.
 */
#include "picture_tool.h"

#include <cstdio>

#include "capture/screen_image.h"
#include "color/color_text.h"
#include "image/find_image.h"
#include "image/picture.h"
#include "mark.h"
#include "plugin/methods_image.h"
#include "color/thresholds.h"
#include "number_text.h"
#include "workbench.h"

namespace vesk::workbench {
namespace {

// The 2 is the command's result, so a caller can report and leave in one return statement.
int Fail(const std::string& error) {
  std::fprintf(stderr, "vesk-color: %s\n", error.c_str());
  return 2;
}

std::string Point(const ScreenPoint& p) { return std::to_string(p.x) + "|" + std::to_string(p.y); }

std::string Within(int32_t tolerance) {
  return tolerance < 0 ? "nothing matches" : "each channel within " + std::to_string(tolerance);
}

// The picture as the call names it: its file, and the color it leaves out.
std::string PictureName(const std::string& text) {
  const PictureText picture = ReadPictureText(text);
  return picture.path + (picture.ignores ? " (not comparing " + FormatColorWord(picture.ignored) + ")" : "");
}

// An answer of FindImageAll cut to its first few places.
std::string Shortened(const std::string& answer) {
  // Looks for the eighth '|' and keeps what stands before it; a text with fewer comes back whole.
  // So 1|2|3|4|5|6|7|8|9 becomes 1|2|3|4|5|6|7|8|... while 1|2|3|4|5|6|7|8, with seven bars, is
  // unchanged.
  size_t at = 0;
  for (int k = 0; k < 8; ++k) {
    at = answer.find('|', at);
    if (at == std::string::npos) return answer;
    ++at;
  }
  return answer.substr(0, at - 1) + "|...";
}

// Gives the problem alone if there is one. Otherwise the first line says what was searched, and a
// second says how it ended: no scan order, a full match, or the closest place. The order of these
// tests matters, as each return keeps the later lines from reading evidence that does not apply.
std::vector<std::string> Explanation(const char* method, const std::string& picture, float similarity,
                                     const std::string& problem, const ImageEvidence& e,
                                     size_t foundCount, bool cut) {
  const std::string name = method;
  if (!problem.empty()) return {problem};
  std::vector<std::string> lines;
  lines.push_back(name + " searched the top-left points " + Point({e.placesLeft, e.placesTop}) + " to " +
                  Point({e.placesRight, e.placesBottom}) + " for " + PictureName(picture) + " (" +
                  std::to_string(e.pictureWidth) + " x " + std::to_string(e.pictureHeight) + ", " +
                  std::to_string(e.compared) + " pixels compared) at similarity " +
                  FloatText(similarity) + " (" + Within(e.tolerance) + ")");
  if (e.order < 0) {
    lines.push_back("nDirect names no scan order (a negative direction that is not a multiple of 4): "
                    "no point is walked");
    return lines;
  }
  // neededTolerance is a channel difference; this turns it into the highest similarity whose
  // tolerance still admits it, for use in both endings below.
  const std::string upTo = UpToSimilarity(LargestSimilarityForDistance(e.neededTolerance));
  if (e.missing == 0) {
    std::string found = "found " + Point(e.at);
    // When the list was cut, foundCount is only a lower bound, hence "more than".
    if (foundCount > 1 || cut) {
      found = "found " + (cut ? "more than " + std::to_string(foundCount) : std::to_string(foundCount)) +
              " places, the first " + Point(e.at);
    }
    lines.push_back(found + ": every compared pixel matches; the largest channel difference there is " +
                    std::to_string(e.neededTolerance) + ", so it matches " + upTo);
    return lines;
  }
  lines.push_back("closest: " + Point(e.at) + ", where " + std::to_string(e.compared - e.missing) +
                  " of " + std::to_string(e.compared) + " compared pixels match; " +
                  std::to_string(e.missing) + " miss, by " + std::to_string(e.smallestMiss) +
                  (e.largestMiss != e.smallestMiss ? " to " + std::to_string(e.largestMiss) : "") +
                  " in a channel");
  // The limit is sought over all finite floats, so it can be negative. UpToSimilarity would then
  // say only that no similarity fits, so this branch names the tolerance that would be needed.
  if (LargestSimilarityForDistance(e.neededTolerance) < 0) {
    lines.push_back("it matches only with " + Within(e.neededTolerance) +
                    ", which no similarity from 0 to 1 gives (" + name + " would answer " +
                    Shortened(e.answerAtNeeded) + ")");
  } else {
    lines.push_back("it matches " + upTo + " (" + Within(e.neededTolerance) + "): " + name +
                    " then answers " + Shortened(e.answerAtNeeded));
  }
  return lines;
}

// Frames the searched rectangle and then each place found. Only when nothing was found does it
// show the closest place, with its missing pixels, so a near miss is not drawn beside real
// answers.
void Draw(const cli::CallOutput& call, const ImageEvidence& e, const std::vector<ScreenPoint>& found,
          Canvas& canvas) {
  canvas.Frame(call.args[0].i, call.args[1].i, call.args[2].i, call.args[3].i, kRectangleColor);
  const auto frame = [&](const ScreenPoint& p, Rgb8 color) {
    // Both corners belong to the frame, hence the -1: a picture 10 wide at x = 5 ends at 14. The
    // sum is made in 64 bits so that a place near the int32_t limit does not overflow.
    canvas.Frame(p.x, p.y, int64_t{p.x} + e.pictureWidth - 1, int64_t{p.y} + e.pictureHeight - 1, color);
  };
  for (const ScreenPoint& p : found) frame(p, kAnswerColor);
  if (found.empty() && e.closest) {
    for (const ScreenPoint& m : e.misses) canvas.Put(m.x, m.y, kFailedColor);
    frame(e.at, kClosestColor);
  }
}

}  // namespace

bool IsPictureSearch(const cli::CallOutput& call) {
  // A call may carry no method, so the null test has to come before the id is read.
  return call.method != nullptr &&
         (call.method->id == MethodId::kFindImage || call.method->id == MethodId::kFindImageAll);
}

bool PictureAfterCall(Host& host, const cli::CallOutput& call, const cli::Options& options,
                      const std::string& markPath, std::vector<std::string>& explanation,
                      std::string& error) {
  Ask ask;
  ask.explain = options.explain;
  ask.mark = !markPath.empty();
  // Declared outside the branches because `pictures` may refer to it and is used by both searches.
  PictureCache once;
  PictureCache& pictures = PicturesOf(host, once);
  ImageEvidence evidence;
  std::vector<ScreenPoint> found;
  if (call.method->id == MethodId::kFindImage) {
    const FindImageCall c = FindImageCallOf(call.args);
    const FindImageOutcome out = RunFindImage(host.platform, pictures, c, ask);
    evidence = out.evidence;
    // FindImage's place is taken from the evidence: a closest place with nothing missing is a hit.
    // The list then has one entry or none, and Draw can treat both methods alike.
    if (evidence.closest && evidence.missing == 0) found.push_back(evidence.at);
    if (ask.explain) {
      explanation = Explanation("FindImage", c.picture, c.similarity, out.problem, evidence, found.size(), false);
    }
  } else {
    const FindImageAllCall c = FindImageAllCallOf(call.args);
    const FindImageAllOutcome out = RunFindImageAll(host.platform, pictures, c, ask);
    evidence = out.evidence;
    found = out.places;
    if (ask.explain) {
      explanation = Explanation("FindImageAll", c.picture, c.similarity, out.problem, evidence,
                                found.size(), out.cut);
    }
  }
  // With no mark path the work ends here, after any explanation has been stored, and no file is
  // written.
  if (!ask.mark) return true;
  ProtectInput(ReadPictureText(call.args[4].text).path, "the call's picture");
  return WriteMark(host.platform, markPath, options.screenPath,
                   [&](Canvas& canvas) { Draw(call, evidence, found, canvas); }, error);
}

int RunCut(cli::Session& session, const std::vector<std::string>& args) {
  if (args.size() != 5) return Fail("cut: expected LEFT TOP RIGHT BOTTOM OUT.png");
  int32_t r[4];
  for (int i = 0; i < 4; ++i) {
    if (!cli::ParseInt32Argument(args[static_cast<size_t>(i)], r[i])) {
      return Fail("cut: '" + args[static_cast<size_t>(i)] + "' is not a 32-bit integer");
    }
  }
  const std::string& out = args[4];
  // Equal edges pass, because RIGHT and BOTTOM are inclusive: 5 5 5 5 is a single pixel.
  if (r[2] < r[0] || r[3] < r[1]) return Fail("cut: the rectangle is reversed (RIGHT < LEFT or BOTTOM < TOP)");
  Platform& platform = session.host->platform;
  const int64_t w = platform.ScreenWidth(), h = platform.ScreenHeight();
  // Refuses only a rectangle wholly outside the screen; one that overlaps an edge goes on to the
  // copy.
  if (r[0] >= w || r[1] >= h || r[2] < 0 || r[3] < 0) {
    return Fail("cut: the rectangle lies off the screen (" + std::to_string(w) + " x " +
                std::to_string(h) + ")");
  }
  std::string error;
  // Asked before the screen is copied, so a refused path ends the command with nothing written.
  if (RefusedOutput(out, session.options.screenPath, "cut: the picture", error)) return Fail(error);
  const PixelImage part = TakeScreenRegion(platform, r[0], r[1], r[2], r[3]);
  if (!part.holds()) return Fail("cut: the screen could not be copied");
  Canvas canvas;
  canvas.FromPixels(part);
  if (!canvas.WritePicture(out, error, "the picture")) return Fail("cut: " + error);

  // The report uses the origin and size of the copied part rather than the arguments. The far
  // corner is inclusive: origin 10 and width 5 end at 14.
  const ScreenPoint at{part.originX, part.originY};
  std::printf("cut %s to %s (%d x %d pixels) into %s\n", Point(at).c_str(),
              Point({static_cast<int32_t>(part.originX + part.width - 1),
                     static_cast<int32_t>(part.originY + part.height - 1)}).c_str(),
              part.width, part.height, out.c_str());
  FindImageAllCall all;
  all.right = static_cast<int32_t>(w - 1);
  all.bottom = static_cast<int32_t>(h - 1);
  // The search is given the path of the new file, so it cannot move ahead of WritePicture.
  all.picture = out;
  PictureCache once;
  const FindImageAllOutcome found = RunFindImageAll(platform, PicturesOf(*session.host, once), all, Ask());
  if (!found.problem.empty()) return Fail("cut: " + found.problem);
  std::string others;
  size_t shown = 0;
  for (const ScreenPoint& p : found.places) {
    // The place the picture came from is expected among the answers and is left out of the list of
    // others.
    if (p.x == at.x && p.y == at.y) continue;
    // Ten other places are listed; an eleventh adds the dots and ends the loop.
    if (++shown > 10) {
      others += " ...";
      break;
    }
    others += " " + std::to_string(p.x) + "," + std::to_string(p.y);
  }
  // This count includes the place of the cut itself, unlike the list in `others`.
  const std::string count = found.cut ? "at more than " + std::to_string(kMaxImagePlaces) + " places"
                                      : std::to_string(found.places.size()) + " times";
  if (others.empty()) {
    std::printf("FindImageAll finds it once on the screen, where it was cut\n");
  } else {
    std::printf("FindImageAll finds it %s on the screen: where it was cut, and at%s\n", count.c_str(),
                others.c_str());
  }
  // The last pixel is one less than the size, so a 1920 x 1080 screen gives 0 0 1919 1079.
  const std::string rect = "0 0 " + std::to_string(w - 1) + " " + std::to_string(h - 1);
  const std::string screen = ScreenArgument(session.options.screenPath);
  // The temporary string behind c_str() lives until printf has returned, so the pointer stays
  // valid for the call.
  std::printf("vesk-color %sFindImage %s %s 1.0 0\n", screen.empty() ? "" : (screen + " ").c_str(),
              rect.c_str(), ShellQuote(out).c_str());
  std::printf("pos = vesk.FindImage(0, 0, %lld, %lld, \"%s\", 1.0, 0)   ' Set vesk = CreateObject(\"VeskPlugin.Color\")\n",
              static_cast<long long>(w - 1), static_cast<long long>(h - 1), out.c_str());
  return 0;
}

}  // namespace vesk::workbench
