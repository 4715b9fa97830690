#include "explain.h"

#include <algorithm>
#include <utility>

#include "blocks/block_methods.h"
#include "capture/display_snapshot.h"
#include "color/color_text.h"
#include "color/thresholds.h"
#include "image/find_image.h"
#include "image/picture.h"
#include "number_text.h"
#include "search/find_color.h"
#include "search/find_color_block.h"
#include "snapshot/count_color.h"
#include "snapshot/group_test.h"
#include "snapshot/multi_color.h"
#include "snapshot/shape.h"

namespace vesk::workbench {

bool FarOffScreen(Platform& platform, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ClampToScreen(platform, left, top, right, bottom);
  const int64_t area =
      (static_cast<int64_t>(right) - left + 1) * (static_cast<int64_t>(bottom) - top + 1);
  const int64_t screen = (static_cast<int64_t>(platform.ScreenWidth()) + 1) *
                         (static_cast<int64_t>(platform.ScreenHeight()) + 1);
  return area > std::max<int64_t>(4 * screen, int64_t{1} << 22);
}

namespace {

std::string Point(int64_t x, int64_t y) {
  return std::to_string(x) + "|" + std::to_string(y);
}

std::string FarOffLine(const std::string& name) {
  return name + ": the rectangle lies far off the screen; --explain looks at rectangles on the screen";
}

// ---- FindColor, FindColorBlock -----------------------------------------------

// Why a walk of the whole-screen family visits nothing.
std::string EmptyWalkText(EmptyWalk empty, int32_t direct) {
  switch (empty) {
    case EmptyWalk::kNone: break;
    case EmptyWalk::kNoScanOrder:
      return "nDirect " + std::to_string(direct) + " names no scan order, so nothing is walked";
    case EmptyWalk::kReversed: return "the rectangle is reversed, so nothing is walked";
    case EmptyWalk::kBlockBelowOne: return "a block needs a width and a height of at least 1";
    case EmptyWalk::kBlockLargerThanRect: return "the block is larger than the rectangle";
    case EmptyWalk::kNoScreenPixel: return "the rectangle has no pixel on the screen";
  }
  return "";
}

std::vector<std::string> ExplainFindColor(const FindColorCall& call, const FindColorEvidence& a) {
  if (!a.captured) return {"FindColor: the screen could not be copied"};
  if (a.empty != EmptyWalk::kNone) return {"FindColor: " + EmptyWalkText(a.empty, call.direct)};
  std::vector<std::string> lines;
  const std::string wanted = FormatColorText(a.target.bytes[0], a.target.bytes[1], a.target.bytes[2]);
  lines.push_back("FindColor looked for " + wanted + " at similarity " + FloatText(call.similarity) +
                  "; the most similar pixel walked has similarity " +
                  SimilarityText(a.bestSimilarity));
  if (a.at.found) {
    lines.push_back("closest: " + Point(a.at.x, a.at.y) + ", color " +
                    FormatColorText(a.color[0], a.color[1], a.color[2]) + ", similarity " +
                    SimilarityText(a.similarityAt) + "; FindColor answers it " +
                    UpToSimilarity(a.threshold));
  }
  return lines;
}

std::vector<std::string> ExplainFindColorBlock(const FindColorBlockCall& call,
                                               const FindColorBlockEvidence& a) {
  if (!a.captured) return {"FindColorBlock: the screen could not be copied"};
  if (a.empty != EmptyWalk::kNone) return {"FindColorBlock: " + EmptyWalkText(a.empty, call.direct)};
  std::vector<std::string> lines;
  const std::string size = std::to_string(call.width) + "x" + std::to_string(call.height);
  if (a.largest.w > 0) {
    lines.push_back("largest solid block of the color at similarity " + FloatText(call.similarity) +
                    ": " + std::to_string(a.largest.w) + "x" + std::to_string(a.largest.h) +
                    " at " + Point(a.largest.x, a.largest.y) + " (asked " + size + ")");
  } else {
    lines.push_back("no pixel of the screen part of the rectangle has the color at similarity " +
                    FloatText(call.similarity));
  }
  if (a.reachable) {
    lines.push_back("a " + size + " block is found " + UpToSimilarity(a.threshold) +
                    ": FindColorBlock answers " + Point(a.at.x, a.at.y));
  } else {
    lines.push_back("no " + size + " block lies in the screen part of the rectangle");
  }
  return lines;
}

// ---- FindMultiColorEx, FindMultiColor (and aliases), FindShape -------------

// What the words of a pattern call need besides its evidence.
struct PatternWords {
  std::string name;  // the method as called
  bool shape = false;
  float similarity = 1.0f;
  int32_t iType = kScanForward;
};

std::string GroupText(const PatternWords& call, const PointTest& t) {
  std::string text = std::to_string(t.dx) + "|" + std::to_string(t.dy) + "|";
  if (call.shape) {
    text += t.value == 1 ? "1 (same color)" : std::to_string(t.value) + " (different color)";
  } else {
    const uint32_t magnitude = t.value < 0 ? 0u - static_cast<uint32_t>(t.value)
                                           : static_cast<uint32_t>(t.value);
    text += (t.value < 0 ? "-" : "") + FormatColorWord(GroupColorWord(static_cast<int32_t>(magnitude)));
  }
  return text;
}

std::string TestName(const PatternWords& call, const PointTest& t, size_t k) {
  if (t.firstPoint) return "first point";
  return "group " + std::to_string(k + (call.shape ? 1 : 0)) + " (" + GroupText(call, t) + ")";
}

// Where the test stands and at which similarities it holds.
std::string TestLine(const PatternWords& call, int32_t tolerance, const PointTest& t, size_t k) {
  std::string line = TestName(call, t, k);
  if (!t.inside) return line + ": its point lies outside the rectangle, so it fails at any similarity";
  line += " at " + Point(t.x, t.y) + ": color " + FormatColorWord(t.pixel) + ", " +
          (call.shape ? "largest channel difference " : "distance ") +
          std::to_string(t.distance) + (t.holds ? ", holds" : ", fails") +
          " (tolerance " + std::to_string(tolerance) + ")";
  if (!t.farther) {
    line += "; holds " + UpToSimilarity(LargestSimilarityForDistance(t.distance));
    if (t.holds) line += ", margin " + std::to_string(tolerance - t.distance);
  } else if (t.distance <= 0) {
    line += "; holds at no similarity that lets the first point pass";
  } else {
    line += "; holds " + FromSimilarity(SmallestSimilarityForTolerance(t.distance - 1));
    if (t.holds) line += ", margin " + std::to_string(t.distance - 1 - tolerance);
  }
  return line;
}

std::vector<std::string> ExplainPattern(const PatternWords& call, const PatternOutcome& outcome) {
  const PatternEvidence& a = *outcome.evidence;
  const std::string& name = call.name;
  if (!a.captured) return {name + ": the rectangle could not be copied, so nothing was searched"};
  std::vector<std::string> lines;
  lines.push_back(name + " searched " + Point(a.left, a.top) + " to " + Point(a.right, a.bottom) +
                  " at similarity " + FloatText(call.similarity) + " (tolerance " +
                  std::to_string(a.tolerance) + ")");
  if (a.featureValues % 3 != 0) {
    lines.push_back("the feature string's last group has only " +
                    std::to_string(a.featureValues % 3) + " value(s) and is left out");
  }
  if (call.iType != kScanForward && call.iType != kScanBackward) {
    lines.push_back("iType " + std::to_string(call.iType) +
                    " searches nothing: 1 scans forward, 0 backward");
    return lines;
  }
  if (outcome.found.found) {
    lines.push_back("found " + Point(outcome.found.x, outcome.found.y) +
                    "; the margin of each test there:");
    for (size_t k = 0; k < a.tests.size(); ++k) {
      lines.push_back("  " + TestLine(call, a.tolerance, a.tests[k], k));
    }
    return lines;
  }
  if (a.shown.found) {
    lines.push_back("closest: " + Point(a.shown.x, a.shown.y) + ", where " +
                    std::to_string(a.passed) + " of " + std::to_string(a.tests.size()) +
                    " tests pass in order");
    if (a.passed < a.tests.size()) {
      lines.push_back("  first to fail: " + TestLine(call, a.tolerance, a.tests[a.passed], a.passed));
    }
  }
  // Above 1 the tolerance is that of 1; below 0 no similarity a call is
  // given reaches it.
  if (a.reachable && a.neededSimilarity >= 0) {
    lines.push_back("the whole pattern is found at similarity " +
                    FloatText(std::min(a.neededSimilarity, 1.0f)) + ": " + name + " answers " +
                    Point(a.foundAtNeeded.x, a.foundAtNeeded.y));
  } else if (a.reachable) {
    lines.push_back("no similarity from 0 to 1 makes the whole pattern match in this rectangle");
  } else {
    lines.push_back("no similarity makes the whole pattern match in this rectangle");
  }
  return lines;
}

// ---- the counts --------------------------------------------------------------

std::string CountsLine(const std::string& what, float asked,
                       const std::vector<std::pair<float, int32_t>>& counts) {
  std::string line = what + " at nearby similarities:";
  for (const auto& c : counts) {
    line += " " + FloatText(c.first) + ": " + std::to_string(c.second);
    if (c.first == asked) line += " (asked)";
    line += ",";
  }
  line.pop_back();
  return line;
}

std::vector<std::string> ExplainCountColor(const CountColorCall& call, const CountColorEvidence& a) {
  if (!a.captured) return {"CountColor: the rectangle could not be copied"};
  return {CountsLine("CountColor", call.similarity, a.nearby)};
}

std::vector<std::string> ExplainBlocks(const std::string& name, const BlockCall& call,
                                       const BlockEvidence& a) {
  if (!a.captured) return {name + ": the screen could not be copied"};
  return {CountsLine("blocks", call.similarity, a.nearby)};
}

// ---- FindImage, FindImageAll ------------------------------------------------

std::string Point(const ScreenPoint& p) { return Point(p.x, p.y); }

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
  size_t at = 0;
  for (int k = 0; k < 8; ++k) {
    at = answer.find('|', at);
    if (at == std::string::npos) return answer;
    ++at;
  }
  return answer.substr(0, at - 1) + "|...";
}

// `found` places answered (more when `cut`).
std::vector<std::string> ExplainPictureSearch(const std::string& name, const PictureSearchCall& call,
                                              const std::string& problem,
                                              const std::optional<ImageEvidence>& evidence,
                                              size_t found, bool cut) {
  if (!problem.empty() || !evidence) return {problem};
  const ImageEvidence& e = *evidence;
  std::vector<std::string> lines;
  lines.push_back(name + " searched the top-left points " + Point(e.placesLeft, e.placesTop) + " to " +
                  Point(e.placesRight, e.placesBottom) + " for " + PictureName(call.picture) + " (" +
                  std::to_string(e.pictureWidth) + " x " + std::to_string(e.pictureHeight) + ", " +
                  std::to_string(e.compared) + " pixels compared) at similarity " +
                  FloatText(call.similarity) + " (" + Within(e.tolerance) + ")");
  if (e.order < 0) {
    lines.push_back("nDirect names no scan order (a negative direction that is not a multiple of 4): "
                    "no point is walked");
    return lines;
  }
  const std::string upTo = UpToSimilarity(LargestSimilarityForDistance(e.neededTolerance));
  if (e.missing == 0) {
    std::string at = "found " + Point(e.at);
    if (found > 1 || cut) {
      at = "found " + (cut ? "more than " + std::to_string(found) : std::to_string(found)) +
           " places, the first " + Point(e.at);
    }
    lines.push_back(at + ": every compared pixel matches; the largest channel difference there is " +
                    std::to_string(e.neededTolerance) + ", so it matches " + upTo);
    return lines;
  }
  lines.push_back("closest: " + Point(e.at) + ", where " + std::to_string(e.compared - e.missing) +
                  " of " + std::to_string(e.compared) + " compared pixels match; " +
                  std::to_string(e.missing) + " miss, by " + std::to_string(e.smallestMiss) +
                  (e.largestMiss != e.smallestMiss ? " to " + std::to_string(e.largestMiss) : "") +
                  " in a channel");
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

}  // namespace

// ---- all methods -----------------------------------------------------------

std::vector<std::string> Explain(Platform& platform, const CallView& view) {
  const std::string name = view.method->name;
  const KeptOutcome& kept = *view.kept;
  if (const auto* k = kept.Get<FindColorCall, FindColorOutcome>()) {
    return ExplainFindColor(k->call, *k->outcome.evidence);
  }
  if (const auto* k = kept.Get<FindColorBlockCall, FindColorBlockOutcome>()) {
    return ExplainFindColorBlock(k->call, *k->outcome.evidence);
  }
  if (const auto* k = kept.Get<FindMultiColorCall, PatternOutcome>()) {
    const FindMultiColorCall& c = k->call;
    if (FarOffScreen(platform, c.left, c.top, c.right, c.bottom)) return {FarOffLine(name)};
    return ExplainPattern(PatternWords{name, false, c.similarity, c.iType}, k->outcome);
  }
  if (const auto* k = kept.Get<FindShapeCall, PatternOutcome>()) {
    const FindShapeCall& c = k->call;
    if (FarOffScreen(platform, c.left, c.top, c.right, c.bottom)) return {FarOffLine(name)};
    return ExplainPattern(PatternWords{name, true, c.similarity, kScanForward}, k->outcome);
  }
  if (const auto* k = kept.Get<CountColorCall, CountColorOutcome>()) {
    const CountColorCall& c = k->call;
    if (FarOffScreen(platform, c.left, c.top, c.right, c.bottom)) return {FarOffLine(name)};
    return ExplainCountColor(c, *k->outcome.evidence);
  }
  if (const auto* k = kept.Get<BlockCall, CountBlockNumOutcome>()) {
    return ExplainBlocks(name, k->call, *k->outcome.evidence);
  }
  if (const auto* k = kept.Get<BlockCall, GetBlockRangeOutcome>()) {
    return ExplainBlocks(name, k->call, *k->outcome.evidence);
  }
  if (const auto* k = kept.Get<FindImageCall, FindImageOutcome>()) {
    const FindImageOutcome& o = k->outcome;
    const bool found = o.evidence && o.evidence->closest && o.evidence->missing == 0;
    return ExplainPictureSearch("FindImage", k->call, o.problem, o.evidence, found ? 1 : 0, false);
  }
  if (const auto* k = kept.Get<FindImageAllCall, FindImageAllOutcome>()) {
    const FindImageAllOutcome& o = k->outcome;
    return ExplainPictureSearch("FindImageAll", k->call, o.problem, o.evidence, o.places.size(), o.cut);
  }
  return {name + ": nothing to explain; --explain looks at the searches and counts"};
}

}  // namespace vesk::workbench
