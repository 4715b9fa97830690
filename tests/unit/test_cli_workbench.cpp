// The workbench of vesk-color: the similarity edges it reports, --explain's
// figures re-checked by running the calls again at the similarities it
// names, and the patterns that `pattern` builds, re-checked by the method.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture/image_screen.h"
#include "capture/screen_image.h"
#include "cli_host.h"
#include "color/similarity.h"
#include "color/thresholds.h"
#include "explain.h"
#include "jpeg_like.h"
#include "number_text.h"
#include "pattern_builder.h"
#include "pick.h"
#include "search/find_color.h"
#include "search/find_color_block.h"
#include "snapshot/feature_string.h"
#include "snapshot/multi_color.h"
#include "snapshot/shape.h"
#include "workbench_fixtures.h"
#include "workbench_jpeg.h"


namespace vesk::workbench {
namespace {

using test::ButtonsScreen;
using test::Jpeg;
using test::ButtonX;
using test::ButtonY;
using test::TestImage;

// Runs a call as the command line does and returns its answer line.
std::string RunLine(ImageScreen& screen, const std::vector<std::string>& fields) {
  Host host{screen, nullptr, std::string()};
  const cli::CallOutput out = cli::RunCall(host, fields);
  EXPECT_TRUE(out.ok) << out.line;
  return out.line;
}

// The same call explained: the CallView of the command line's conversion,
// with the call and the outcome the method kept for --explain and --mark.
struct Explained {
  cli::CallOutput call;
  CallView view() const {
    CallView v;
    v.method = call.method;
    v.kept = &call.kept;
    v.answer = call.line;
    return v;
  }
  // The kept outcome of a method of those types (the test fails without one).
  template <typename Call, typename Outcome>
  const KeptCall<Call, Outcome>& Kept() const {
    const KeptCall<Call, Outcome>* kept = call.kept.Get<Call, Outcome>();
    if (kept == nullptr) throw std::runtime_error("no outcome of that method was kept");
    return *kept;
  }
};
Explained Call(ImageScreen& screen, const std::vector<std::string>& fields) {
  Host host{screen, nullptr, std::string()};
  host.ask.explain = true;
  host.ask.mark = true;
  Explained e{cli::RunCall(host, fields)};
  EXPECT_TRUE(e.call.ok) << e.call.line;
  return e;
}

std::string Pt(int64_t x, int64_t y) { return std::to_string(x) + "|" + std::to_string(y); }

// ---- similarity edges ---------------------------------------------------------

TEST(WorkbenchThresholds, EdgesOfTheToleranceAreTheMethodsOwn) {
  for (int32_t d : {0, 1, 2, 5, 10, 13, 14, 19, 20, 50, 99, 100, 101, 500, 765}) {
    const float s = LargestSimilarityForDistance(d);
    EXPECT_GE(ToleranceFromSimilar(s), d) << d;
    EXPECT_LT(ToleranceFromSimilar(std::nextafter(s, 10.0f)), d) << d;
    EXPECT_EQ(std::strtof(FloatText(s).c_str(), nullptr), s) << d;
    const float up = SmallestSimilarityForTolerance(d);
    EXPECT_LE(ToleranceFromSimilar(up), d) << d;
    EXPECT_GT(ToleranceFromSimilar(std::nextafter(up, -10.0f)), d) << d;
  }
  // 0.87 as a float gives tolerance 12, so 13 needs a float just below it.
  EXPECT_EQ(ToleranceFromSimilar(0.87f), 12);
  EXPECT_LT(LargestSimilarityForDistance(13), 0.87f);
}

TEST(WorkbenchThresholds, LargestThresholdPassesThePairAndNoLarger) {
  const uint8_t black[3] = {0, 0, 0};
  const uint8_t pairs[][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {2, 0, 0}, {10, 0, 0},
                              {16, 30, 50}, {128, 0, 0}, {255, 0, 0}, {255, 255, 255}};
  for (const auto& p : pairs) {
    const double sim = ColorSimilarity(black, p);
    const float t = LargestThresholdFor(sim);
    EXPECT_TRUE(IsColorSimilar(black, p, t)) << sim;
    EXPECT_FALSE(IsColorSimilar(black, p, std::nextafter(t, 2.0f))) << sim;
  }
}

// ---- --explain, re-checked by the calls themselves ---------------------------------

struct FindColorCase {
  std::vector<std::string> args;  // after the rectangle: color, nDirect, similarity
  std::string rect[4];
};

TEST(WorkbenchExplain, FindColorClosestPixelIsFoundAtTheReportedSimilarity) {
  TestImage s = ButtonsScreen();
  s.Set(200, 100, test::Bgr(0x3E, 0x8C, 0xDC));  // two off the button color in blue
  s.Set(10, 100, test::Bgr(0x3C, 0x8D, 0xDC));   // one off in green
  const ImageScreen base = s.Screen();
  const TestImage degraded = Jpeg(ButtonsScreen(), 60);
  ImageScreen jpeg = degraded.Screen();
  struct Case {
    ImageScreen screen;
    std::vector<std::string> call;
  } cases[] = {
      {base, {"FindColor", "0", "60", "319", "119", "3C8CDC", "0", "0.95"}},
      {base, {"FindColor", "0", "60", "319", "119", "3C8CDC", "3", "0.95"}},
      {base, {"FindColor", "0", "0", "319", "119", "3D8CDC", "0", "1"}},
      {base, {"FindColor", "0", "0", "319", "119", "112233", "2", "0.9"}},
      {base, {"FindColor", "-50", "-50", "5000", "5000", "8899AA", "1", "0.9"}},
      {base, {"FindColor", "300", "0", "2147483647", "10", "FFFFFF", "2", "0.99"}},
      {jpeg, {"FindColor", "0", "0", "319", "119", "3C8CDC", "0", "1"}},
      {jpeg, {"FindColor", "80", "40", "127", "57", "202020", "1", "1"}},
  };
  for (Case& c : cases) {
    const Explained e = Call(c.screen, c.call);
    const auto& kept = e.Kept<FindColorCall, FindColorOutcome>();
    ASSERT_TRUE(kept.outcome.evidence.has_value());
    const FindColorEvidence& a = *kept.outcome.evidence;
    ASSERT_TRUE(a.captured);
    ASSERT_TRUE(a.at.found) << c.call[5];
    std::vector<std::string> again = c.call;
    again[7] = FloatText(a.threshold);
    EXPECT_EQ(RunLine(c.screen, again), Pt(a.at.x, a.at.y)) << c.call[5] << " at " << again[7];
    // The point's own pixel fails any larger similarity.
    const ColorTarget target = ParseColorTarget(c.call[5].c_str());
    EXPECT_FALSE(IsColorSimilar(target.bytes, a.color, std::nextafter(a.threshold, 2.0f)));
    // No pixel of the screen part is more similar than the best reported.
    double best = -1.0;
    const int32_t x0 = std::max(0, std::stoi(c.call[1])), y0 = std::max(0, std::stoi(c.call[2]));
    const int32_t x1 = std::min<int64_t>(c.screen.ScreenWidth() - 1, std::stoll(c.call[3]));
    const int32_t y1 = std::min<int64_t>(c.screen.ScreenHeight() - 1, std::stoll(c.call[4]));
    for (int32_t y = y0; y <= y1; ++y) {
      for (int32_t x = x0; x <= x1; ++x) {
        const uint32_t p = c.screen.Pixel(x, y);
        const uint8_t bytes[3] = {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8),
                                  static_cast<uint8_t>(p >> 16)};
        best = std::max(best, ColorSimilarity(target.bytes, bytes));
      }
    }
    EXPECT_EQ(a.bestSimilarity, best) << c.call[5];
  }
}

TEST(WorkbenchExplain, FindColorSaysWhyNothingIsWalked) {
  ImageScreen screen = ButtonsScreen().Screen();
  for (const auto& call : std::vector<std::vector<std::string>>{
           {"FindColor", "0", "0", "319", "119", "3C8CDC", "-1", "0.9"},
           {"FindColor", "100", "0", "0", "119", "3C8CDC", "0", "0.9"}}) {
    const Explained e = Call(screen, call);
    const FindColorEvidence& a = *e.Kept<FindColorCall, FindColorOutcome>().outcome.evidence;
    EXPECT_NE(a.empty, EmptyWalk::kNone);
    EXPECT_FALSE(a.at.found);
  }
}

TEST(WorkbenchExplain, FindColorBlockLargestBlockAndTheSimilarityThatFindsTheAskedSize) {
  TestImage s = ButtonsScreen();
  s.Set(ButtonX(3) + 40, ButtonY() + 3, test::Bgr(0x40, 0x8C, 0xDC));  // a flaw in button 3
  struct Case {
    TestImage screen;
    std::vector<std::string> call;
    int32_t blockW, blockH;  // the largest solid block at the call's similarity
  } cases[] = {
      // Within a button the "L" leaves a 22 x 18 solid part right of it.
      {s, {"FindColorBlock", "0", "0", "319", "119", "3C8CDC", "50", "18", "0", "1"}, 22, 18},
      {s, {"FindColorBlock", "0", "0", "319", "119", "3C8CDC", "23", "18", "2", "1"}, 22, 18},
      {s, {"FindColorBlock", "0", "0", "319", "119", "F0F0F0", "300", "60", "0", "1"}, 320, 51},
      {Jpeg(s, 70), {"FindColorBlock", "0", "0", "319", "119", "3C8CDC", "10", "10", "1", "0.95"}, 0, 0},
  };
  for (Case& c : cases) {
    ImageScreen screen = c.screen.Screen();
    const Explained e = Call(screen, c.call);
    const auto& kept = e.Kept<FindColorBlockCall, FindColorBlockOutcome>();
    ASSERT_TRUE(kept.outcome.evidence.has_value());
    const FindColorBlockEvidence& a = *kept.outcome.evidence;
    ASSERT_TRUE(a.captured);
    ASSERT_EQ(a.empty, EmptyWalk::kNone);
    if (c.blockW > 0) {
      EXPECT_EQ(a.largest.w, c.blockW) << c.call[5] << " " << c.call[6];
      EXPECT_EQ(a.largest.h, c.blockH) << c.call[5] << " " << c.call[6];
    }
    ASSERT_TRUE(a.reachable);
    std::vector<std::string> again = c.call;
    again[9] = FloatText(a.threshold);
    EXPECT_EQ(RunLine(screen, again), Pt(a.at.x, a.at.y)) << c.call[6] << " at " << again[9];
    again[9] = FloatText(std::nextafter(a.threshold, 2.0f));
    EXPECT_NE(RunLine(screen, again), Pt(a.at.x, a.at.y)) << c.call[6] << " at " << again[9];
  }
}

TEST(WorkbenchExplain, PatternCallsAreFoundAtTheReportedSimilarity) {
  const TestImage clean = ButtonsScreen();
  const TestImage degraded = Jpeg(clean, 60);
  const std::string b1 = std::to_string(ButtonX(1)), b1r = std::to_string(ButtonX(1) + 47);
  struct Case {
    const TestImage* screen;
    std::vector<std::string> call;
  } cases[] = {
      // Button 1's label, asked with a wrong color for its extra pixel.
      {&clean, {"FindMultiColorEx", "0", "0", "319", "119", "202020", "5|-1|302828,0|-7|202020", "0.95", "1"}},
      {&clean, {"FindMultiColorEx", "0", "0", "319", "119", "202020", "5|-1|302828", "1", "0"}},
      // A point that must not be the label color where it is.
      {&clean, {"FindMultiColorEx", "0", "0", "319", "119", "3C8CDC", "1|0|-202020", "0.9", "1"}},
      {&clean, {"FindMultiColor", "0", "0", "319", "119", "3C8CDC", "48|0|F0F0F0,0|18|606060", "1"}},
      {&clean, {"FindMutiColorEx", "0", "0", "319", "119", "3C8CDD", "-1|0|F0F0F0,0|-1|F0F1F0", "1", "0"}},
      {&degraded, {"FindMultiColorEx", "0", "0", "319", "119", "3C8CDC", "-1|0|F0F0F0,0|-1|F0F0F0", "1", "1"}},
      {&degraded, {"FindMultiColorEx", "0", "0", "319", "119", "202020", "5|-1|202020,1|0|3C8CDC", "0.97", "0"}},
      // Shapes: a corner (same right and below, different up-left).
      {&clean, {"FindShape", "0", "0", "319", "119", "1|0|1,0|1|1,-1|-1|0", "1"}},
      {&degraded, {"FindShape", "0", "0", "319", "119", "1|0|1,0|1|1,-1|-1|0", "1"}},
      {&degraded, {"FindShape", "0", "0", "319", "119", "1|0|1,2|0|1,0|1|1,0|2|1,-1|0|0,0|-1|0", "0.99"}},
  };
  for (Case& c : cases) {
    ImageScreen screen = c.screen->Screen();
    const Explained e = Call(screen, c.call);
    const bool shape = c.call[0] == "FindShape";
    const PatternOutcome& outcome = shape ? e.Kept<FindShapeCall, PatternOutcome>().outcome
                                          : e.Kept<FindMultiColorCall, PatternOutcome>().outcome;
    ASSERT_TRUE(outcome.evidence.has_value());
    const PatternEvidence& a = *outcome.evidence;
    ASSERT_TRUE(a.captured);
    ASSERT_TRUE(a.shown.found);
    const size_t simArg = shape ? 6 : 7;
    if (outcome.found.found) {
      EXPECT_EQ(e.call.line, Pt(outcome.found.x, outcome.found.y));
      EXPECT_EQ(Pt(a.shown.x, a.shown.y), Pt(outcome.found.x, outcome.found.y));
      for (const PointTest& t : a.tests) EXPECT_TRUE(t.holds);
    } else {
      EXPECT_EQ(e.call.line, "-1|-1");
      // The closest candidate fails exactly at the test it names.
      ASSERT_LT(a.passed, a.tests.size());
      EXPECT_FALSE(a.tests[a.passed].holds);
      for (size_t k = 0; k < a.passed; ++k) EXPECT_TRUE(a.tests[k].holds);
    }
    ASSERT_TRUE(a.reachable) << c.call[5];
    std::vector<std::string> again = c.call;
    again[simArg] = FloatText(a.neededSimilarity);
    EXPECT_EQ(RunLine(screen, again), Pt(a.foundAtNeeded.x, a.foundAtNeeded.y))
        << c.call[0] << " " << c.call[5] << " at " << again[simArg];
    // The margins: each test's reported edge is where it flips.
    const Explained there = Call(screen, again);
    const PatternOutcome& found = shape ? there.Kept<FindShapeCall, PatternOutcome>().outcome
                                        : there.Kept<FindMultiColorCall, PatternOutcome>().outcome;
    ASSERT_TRUE(found.found.found);
    for (const PointTest& t : found.evidence->tests) {
      if (!t.inside || t.farther) continue;
      const float edge = LargestSimilarityForDistance(t.distance);
      EXPECT_GE(edge, a.neededSimilarity);
    }
  }
}

TEST(WorkbenchExplain, CountsAtNearbySimilaritiesIncludeTheCallsOwnAnswer) {
  ImageScreen screen = Jpeg(ButtonsScreen(), 60).Screen();
  for (const auto& call : std::vector<std::vector<std::string>>{
           {"CountColor", "0", "0", "319", "119", "3C8CDC", "0.9"},
           {"CountColor", "0", "0", "319", "119", "3C8CDC", "0.83"},
           {"CountBlockNum", "0", "0", "319", "119", "202020", "0.8"},
           {"GetBlockRange", "0", "0", "319", "119", "202020", "0.9"}}) {
    const Explained e = Call(screen, call);
    const std::vector<std::string> lines = Explain(screen, e.view());
    ASSERT_EQ(lines.size(), 1u);
    std::string asked = e.call.line;
    if (call[0] == "GetBlockRange") {
      asked = e.call.line == "-1,-1,-1,-1"
                  ? "0"
                  : std::to_string(std::count(e.call.line.begin(), e.call.line.end(), '|') + 1);
    }
    EXPECT_NE(lines[0].find(FloatText(std::stof(call[6])) + ": " + asked + " (asked)"), std::string::npos)
        << lines[0];
    // Each nearby count is what the method answers at that similarity.
    for (float sim : NearbySimilarities(std::stof(call[6]))) {
      if (call[0] != "CountColor" && std::fabs(sim - std::stof(call[6])) > 0.051) continue;
      std::vector<std::string> again = call;
      again[0] = call[0] == "GetBlockRange" ? "CountBlockNum" : call[0];
      again[6] = FloatText(sim);
      std::string n = RunLine(screen, again);
      if (again[0] == "CountBlockNum" && n == "0" && call[0] == "GetBlockRange") n = "0";
      EXPECT_NE(lines[0].find(" " + FloatText(sim) + ": " + n), std::string::npos) << lines[0];
    }
  }
}

// ---- pattern, re-checked by the method ---------------------------------------------

// Every place of the rectangle where the pattern matches, by running the
// method over one-row strips that keep the whole pattern's reach inside.
std::vector<std::string> EveryMatch(ImageScreen& screen, const BuiltPattern& b, float similarity) {
  std::vector<std::string> found;
  std::string answer = RunLine(screen, {"FindMultiColorEx", std::to_string(b.left), std::to_string(b.top),
                                    std::to_string(b.right), std::to_string(b.bottom), b.firstColor,
                                    b.features, FloatText(similarity), "1"});
  // Forward then backward give the first and the last match; they are the
  // same place exactly when there is one match only, or the lists below
  // hold the others.
  std::string last = RunLine(screen, {"FindMultiColorEx", std::to_string(b.left), std::to_string(b.top),
                                  std::to_string(b.right), std::to_string(b.bottom), b.firstColor,
                                  b.features, FloatText(similarity), "0"});
  found.push_back(answer);
  if (last != answer) found.push_back(last);
  return found;
}

// Which candidates each offset rules out, from rows of bits of where each
// color lies, as the plain tests say: screens of a few colors (lattices of
// dots, now and then noise) and of many (the plain tests then serve), every
// offset within the radius that lies inside at the point, any tolerance.
TEST(WorkbenchPattern, RuleOutBitsMatchThePlainTests) {
  std::mt19937 rng(2612);
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 150; ++round) {
    const int32_t w = between(1, 150), h = between(1, 40);
    const int32_t n = w * h - (between(0, 5) == 0 ? between(0, w - 1) : 0);
    const int colors = between(0, 4) == 0 ? 40 : between(1, 4);
    std::vector<uint32_t> palette;
    for (int i = 0; i < colors; ++i) palette.push_back(static_cast<uint32_t>(between(0, 0xFFFFFF)));
    const int period = between(2, 9);
    std::vector<uint32_t> px(static_cast<size_t>(std::max(n, 1)));
    for (int32_t i = 0; i < n; ++i) {
      const bool onDot = (i % w) % period == 0 && (i / w) % period == 0;
      uint32_t c = colors > 4 ? palette[between(0, colors - 1)] : palette[onDot ? colors - 1 : 0];
      if (between(0, 30) == 0) c ^= static_cast<uint32_t>(between(1, 3));
      px[i] = c | (static_cast<uint32_t>(between(0, 255)) << 24);
    }
    if (n <= 0) continue;
    const int64_t p0 = between(0, n - 1);
    const int32_t tolerance = between(0, 2) == 0 ? between(0, 12) : 0;
    const int32_t radius = between(1, between(0, 3) == 0 ? 64 : 6);
    std::vector<std::pair<int32_t, int32_t>> offsets;
    for (int32_t dy = -radius; dy <= radius; ++dy) {
      for (int32_t dx = -radius; dx <= radius; ++dx) {
        if ((dx || dy) && OffsetIndex(p0, dx, dy, w, n) >= 0) offsets.emplace_back(dx, dy);
      }
    }
    std::vector<int64_t> candidates;
    for (int64_t p = 0; p < n; ++p) {
      if (p != p0 && ColorDistance(px[p], px[p0]) <= tolerance) candidates.push_back(p);
    }
    ASSERT_EQ(RuleOutBits(px.data(), n, w, p0, candidates, offsets, tolerance),
              RuleOutBitsPlain(px.data(), n, w, p0, candidates, offsets, tolerance))
        << "round " << round << " " << w << "x" << h << " colors " << colors << " radius "
        << radius;
  }
}

// The blurred copy that patterns are checked on, all at once as each pixel
// alone gives it: random screens of any size, noise and flat patches, the
// fourth byte set at random (ignored); a flat patch keeps its color.
TEST(WorkbenchPattern, BlurredCopyIsEachPixelsBlur) {
  std::mt19937 rng(1907);
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 200; ++round) {
    const int32_t w = between(1, 40), h = between(1, 30);
    const bool flat = between(0, 3) == 0;
    const uint32_t color = static_cast<uint32_t>(between(0, 0xFFFFFF));
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (uint32_t& p : px) {
      p = (flat ? color : static_cast<uint32_t>(between(0, 0xFFFFFF))) | (static_cast<uint32_t>(between(0, 255)) << 24);
    }
    const std::vector<uint32_t> copy = BlurredCopy(px.data(), w, h);
    ASSERT_EQ(copy.size(), px.size());
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t one = BlurredPixel(px.data(), w, h, x, y);
        ASSERT_EQ(copy[static_cast<size_t>(y) * w + x], one) << w << "x" << h << " at " << x << "," << y;
        if (flat) {
          ASSERT_EQ(one, color);
        }
      }
    }
  }
  // A white pixel alone on black: a quarter at its place, a sixteenth at its corners.
  std::vector<uint32_t> dot(9, 0);
  dot[4] = 0x00FFFFFFu;
  const std::vector<uint32_t> blurred = BlurredCopy(dot.data(), 3, 3);
  EXPECT_EQ(blurred[4], 0x00404040u);
  EXPECT_EQ(blurred[0], 0x00101010u);
  EXPECT_EQ(blurred[1], 0x00202020u);
}

// The JPEG-like copy beside a real JPEG of the same screen (stb's encoder
// and decoder at the same quality): it moves the pixels where the JPEG
// moves them, so that it lies nearer the JPEG than the clean screen does; a
// flat screen stays flat within a unit; the part covers the asked columns
// and rows in whole blocks from the origin, clipped to the picture.
TEST(WorkbenchPattern, JpegLikeCopyIsNearARealJpeg) {
  const TestImage clean = ButtonsScreen();
  const TestImage real = Jpeg(clean, 85);
  const JpegLikePart part = JpegLikeCopy(clean.pixels.data(), clean.width, clean.height, 0, 0, clean.width - 1,
                                         clean.height - 1, 0, 0, 85);
  ASSERT_EQ(part.width, clean.width);
  ASSERT_EQ(part.height, clean.height);
  auto distance = [](uint32_t a, uint32_t b) { return ColorDistance(a, b); };
  // Of the pixels that the JPEG moves beyond tolerance 10 (similarity 0.9),
  // the model moves most (six in ten or more) so too; and summed over all
  // pixels it lies nearer the JPEG than the clean screen does.
  int64_t modelToReal = 0, cleanToReal = 0, moved = 0, bothMoved = 0;
  for (int32_t y = 0; y < clean.height; ++y) {
    for (int32_t x = 0; x < clean.width; ++x) {
      const size_t i = static_cast<size_t>(y) * clean.width + x;
      modelToReal += distance(part.At(x, y), real.pixels[i]);
      cleanToReal += distance(clean.pixels[i], real.pixels[i]);
      if (distance(clean.pixels[i], real.pixels[i]) > 10) {
        ++moved;
        if (distance(clean.pixels[i], part.At(x, y)) > 10) ++bothMoved;
      }
    }
  }
  ASSERT_GT(moved, 0);
  EXPECT_LT(modelToReal, cleanToReal);
  EXPECT_GE(bothMoved * 10, moved * 6) << bothMoved << " of " << moved;

  const std::vector<uint32_t> flat(40 * 30, 0x00DC8C3Cu);
  const JpegLikePart f = JpegLikeCopy(flat.data(), 40, 30, 5, 5, 20, 20, -3, -7, 85);
  EXPECT_EQ(f.left, 0);   // blocks from column -3: -3, 13, 29
  EXPECT_EQ(f.top, 0);    // from row -7: -7, 9, 25
  EXPECT_EQ(f.width, 29);
  EXPECT_EQ(f.height, 25);
  for (uint32_t p : f.pixels) EXPECT_LE(MaxChannelDifference(p, 0x00DC8C3Cu), 1);
  EXPECT_TRUE(JpegLikeCopy(flat.data(), 40, 30, 50, 0, 60, 5, 0, 0, 85).pixels.empty());
}

TEST(WorkbenchPattern, ButtonAmongNearDuplicatesGetsAUniquePattern) {
  const TestImage clean = ButtonsScreen();
  const TestImage degraded = Jpeg(clean, 60);
  struct Case {
    const TestImage* screen;
    int32_t x, y;
    float similarity;
  } cases[] = {
      {&clean, ButtonX(1) + 24, ButtonY() + 11, 0.9f},  // beside the one extra pixel
      {&clean, ButtonX(1) + 25, ButtonY() + 11, 0.9f},  // the extra pixel itself
      {&clean, ButtonX(2) + 22, ButtonY() + 9, 0.9f},
      {&degraded, ButtonX(1) + 24, ButtonY() + 10, 0.9f},
      {&degraded, ButtonX(2) + 23, ButtonY() + 8, 0.95f},
      {&degraded, ButtonX(1) + 25, ButtonY() + 11, 0.8f},
  };
  for (const Case& c : cases) {
    ImageScreen screen = c.screen->Screen();
    PatternRequest request;
    request.x = c.x;
    request.y = c.y;
    request.similarity = c.similarity;
    const BuiltPattern b = BuildPattern(screen, request);
    ASSERT_TRUE(b.ok) << b.error;
    const std::string point = Pt(c.x, c.y);
    EXPECT_EQ(b.otherCount, 0) << point;
    EXPECT_EQ(b.answer, point);
    EXPECT_EQ(EveryMatch(screen, b, c.similarity), std::vector<std::string>{point}) << b.features;
    EXPECT_LE(b.points, 6u) << b.features;
    // The core alone finds the point or a pixel beside it, first and last.
    ASSERT_LE(b.corePoints, b.points);
    for (const char* type : {"1", "0"}) {
      const std::string at = RunLine(screen, {"FindMultiColorEx", "0", "0", "319", "119", b.firstColor,
                                              b.coreFeatures, FloatText(c.similarity), type});
      const size_t bar = at.find('|');
      ASSERT_NE(bar, std::string::npos) << at;
      EXPECT_LE(std::abs(std::stoi(at.substr(0, bar)) - c.x), 1) << at << " core " << b.coreFeatures;
      EXPECT_LE(std::abs(std::stoi(at.substr(bar + 1)) - c.y), 1) << at << " core " << b.coreFeatures;
    }
    // The first color is the pixel's own.
    EXPECT_EQ(b.firstColor, RunLine(screen, {"GetPixelColor", std::to_string(c.x), std::to_string(c.y), "0"}));
  }
}

TEST(WorkbenchPattern, FlatRegionIsReportedAsNotUnique) {
  ImageScreen screen = ButtonsScreen().Screen();
  PatternRequest request;
  request.x = 5;  // the title bar: 320 x 12 of one color, wider than the radius
  request.y = 5;
  request.widen = false;
  const BuiltPattern b = BuildPattern(screen, request);
  ASSERT_TRUE(b.ok) << b.error;
  EXPECT_EQ(b.radius, 8);
  EXPECT_GT(b.otherCount, 0);
  EXPECT_LE(b.points, request.maxPoints);
  // Each other place it names passes every test of the printed call there.
  const Explained e = Call(screen, {"FindMultiColorEx", "0", "0", "319", "119", b.firstColor,
                                    b.features, "0.9", "1"});
  const PatternSearch search =
      PatternSearchOf(FindMultiColorCall{0, 0, 319, 119, b.firstColor, b.features, 0.9f, kScanForward});
  const DisplaySnapshot snapshot = TakeDisplaySnapshot(screen, 0, 0, 319, 119, INT32_MAX, INT32_MAX);
  ASSERT_TRUE(snapshot.grid.holds());
  ASSERT_FALSE(b.others.empty());
  for (const auto& o : b.others) {
    const int64_t p = static_cast<int64_t>(o.second) * snapshot.grid.width + o.first;
    for (const PointTest& t : PatternTestsAt(search, snapshot, p)) {
      EXPECT_TRUE(t.holds) << Pt(o.first, o.second);
    }
  }
  // The others are listed in forward order, so the call answers the first
  // of them or the point itself.
  const auto& first = b.others[0];
  const bool pointFirst = request.y < first.second || (request.y == first.second && request.x < first.first);
  EXPECT_EQ(b.answer, pointFirst ? Pt(request.x, request.y) : Pt(first.first, first.second));
  EXPECT_EQ(e.call.line, b.answer);

  // Allowed to widen, it reaches the bar's edges and the rows below it.
  request.widen = true;
  const BuiltPattern wide = BuildPattern(screen, request);
  ASSERT_TRUE(wide.ok) << wide.error;
  EXPECT_GT(wide.radius, 8);
  EXPECT_EQ(wide.otherCount, 0) << wide.features;
  EXPECT_EQ(EveryMatch(screen, wide, 0.9f), std::vector<std::string>{Pt(5, 5)}) << wide.features;
}

TEST(WorkbenchPattern, RepeatedIconIsReportedWithItsOtherPlaces) {
  const TestImage clean = ButtonsScreen();
  ImageScreen screen = clean.Screen();
  PatternRequest request;
  request.x = ButtonX(3) + 21;  // button 3 is a copy of button 0
  request.y = ButtonY() + 8;
  request.widen = false;  // wider, the buttons beside each tell them apart
  const BuiltPattern b = BuildPattern(screen, request);
  ASSERT_TRUE(b.ok) << b.error;
  ASSERT_EQ(b.otherCount, 1);
  ASSERT_EQ(b.others.size(), 1u);
  EXPECT_EQ(b.others[0], std::make_pair(ButtonX(0) + 21, ButtonY() + 8));
  // Forward order finds the other copy first; backward finds this one.
  EXPECT_EQ(b.answer, Pt(ButtonX(0) + 21, ButtonY() + 8));
  EXPECT_EQ(RunLine(screen, {"FindMultiColorEx", "0", "0", "319", "119", b.firstColor, b.features, "0.9", "0"}),
            Pt(request.x, request.y));
  const std::vector<std::string> lines = PatternLines(request, b, "");
  ASSERT_GE(lines.size(), 5u);
  EXPECT_NE(lines[0].find("not unique"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(Pt(ButtonX(0) + 21, ButtonY() + 8)), std::string::npos) << lines[0];
}

TEST(WorkbenchPattern, PrintedCallsCarryThePattern) {
  ImageScreen screen = ButtonsScreen().Screen();
  PatternRequest request;
  request.x = ButtonX(1) + 24;
  request.y = ButtonY() + 11;
  const BuiltPattern b = BuildPattern(screen, request);
  ASSERT_TRUE(b.ok);
  const std::vector<std::string> lines = PatternLines(request, b, "--screen shot.png");
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[1], "vesk-color --screen shot.png FindMultiColorEx 0 0 319 119 " + b.firstColor +
                          " '" + b.features + "' 0.9 1");
  EXPECT_EQ(lines[2].rfind("pos = vesk.FindMultiColorEx(0, 0, 319, 119, \"" + b.firstColor + "\", \"" +
                               b.features + "\", 0.9, 1)",
                           0),
            0u)
      << lines[2];
  EXPECT_EQ(lines[3], "check: FindMultiColorEx answers " + Pt(request.x, request.y) +
                          ", and no other point of the rectangle matches");
  EXPECT_EQ(lines[4].rfind("noise: ", 0), 0u) << lines[4];
}

TEST(WorkbenchPattern, BadInputGetsClearAnswers) {
  ImageScreen one(1, 1, std::vector<uint32_t>(1, 0x00123456u));
  PatternRequest request;
  BuiltPattern b = BuildPattern(one, request);
  ASSERT_TRUE(b.ok) << b.error;
  EXPECT_EQ(b.answer, "0|0");
  EXPECT_EQ(b.points, 0u);
  EXPECT_EQ(b.otherCount, 0);

  ImageScreen screen = ButtonsScreen().Screen();
  struct Case {
    int32_t x, y;
    bool rect;
    int32_t l, t, r, b;
    int32_t radius;
    float similarity;
    const char* error;  // part of the message; null when it builds
  } cases[] = {
      {-1, 0, false, 0, 0, 0, 0, 8, 0.9f, "off the screen"},
      {320, 5, false, 0, 0, 0, 0, 8, 0.9f, "off the screen"},
      {INT32_MAX, INT32_MIN, false, 0, 0, 0, 0, 8, 0.9f, "off the screen"},
      {10, 10, true, 100, 100, 200, 110, 8, 0.9f, "outside the rectangle"},
      {10, 10, false, 0, 0, 0, 0, 0, 0.9f, "radius"},
      {10, 10, true, -100000, -100000, -200000, -200000, 8, 0.9f, "far off the screen"},
      {10, 10, false, 0, 0, 0, 0, 8, 1.5f, "matches nothing"},
      {104, 51, true, 319, 119, 0, 0, 8, 0.9f, nullptr},  // reversed
      {104, 51, true, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 8, 0.9f, nullptr},
      {319, 119, true, 319, 119, 319, 119, 8, 0.9f, nullptr},
  };
  for (const Case& c : cases) {
    PatternRequest r;
    r.x = c.x;
    r.y = c.y;
    r.haveRect = c.rect;
    r.left = c.l;
    r.top = c.t;
    r.right = c.r;
    r.bottom = c.b;
    r.radius = c.radius;
    r.similarity = c.similarity;
    const BuiltPattern got = BuildPattern(screen, r);
    if (c.error) {
      EXPECT_FALSE(got.ok) << c.x << "," << c.y;
      EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
    } else {
      ASSERT_TRUE(got.ok) << got.error;
      EXPECT_EQ(got.answer, Pt(c.x, c.y)) << got.features;
    }
  }
}

TEST(WorkbenchPick, EveryNotationOfOnePixel) {
  ImageScreen screen(4, 1, {0x00FF0000u, 0x000000FFu, 0x0012AB0Cu, 0x00101010u});
  struct Case {
    int32_t x;
    const char* line;
  } cases[] = {
      {0, "0000FF #FF0000 RGB 255 0 0 HSL 0 240 120"},
      {1, "FF0000 #0000FF RGB 0 0 255 HSL 160 240 120"},
      {2, "0CAB12 #12AB0C RGB 18 171 12 HSL 78 209 86"},
      {3, "101010 #101010 RGB 16 16 16 HSL 160 0 15"},
  };
  for (const Case& c : cases) {
    std::string line, error;
    ASSERT_TRUE(Pick(screen, c.x, 0, line, error)) << error;
    EXPECT_EQ(line, c.line);
  }
  std::string line, error;
  EXPECT_FALSE(Pick(screen, 4, 0, line, error));
  EXPECT_FALSE(Pick(screen, 0, -1, line, error));
  EXPECT_FALSE(Pick(screen, INT32_MIN, INT32_MAX, line, error));
}

// The numbers the explanations print: plain decimals that read back as the
// float, and the similarity limits said within 0 to 1.
TEST(WorkbenchNumberTexts, PlainDecimalsWithinZeroToOne) {
  const struct {
    float value;
    const char* text;
  } floats[] = {{90.0f, "90"},         {0.9f, "0.9"},   {1.0f, "1"},
                {-0.0f, "0"},          {0.0f, "0"},     {1e-7f, "0.0000001"},
                {-4.1000004f, "-4.1000004"}, {0.98999995f, "0.98999995"}, {3e10f, "30000000000"}};
  for (const auto& f : floats) EXPECT_EQ(FloatText(f.value), f.text) << f.text;
  // Every text reads back as its float and has no exponent, over the whole
  // range of finite floats.
  std::mt19937 random(7);
  std::uniform_int_distribution<uint32_t> bits;
  for (int i = 0; i < 20000; ++i) {
    uint32_t b = bits(random);
    float f;
    std::memcpy(&f, &b, sizeof f);
    if (!std::isfinite(f)) continue;
    const std::string text = FloatText(f);
    ASSERT_EQ(std::strtof(text.c_str(), nullptr), f) << text;
    ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
  }
  const struct {
    float limit;
    const char* upTo;
    const char* from;
  } limits[] = {
      {0.95f, "up to similarity 0.95", "from similarity 0.95"},
      {1.01f, "up to similarity 1", "at no similarity from 0 to 1"},
      {1.0f, "up to similarity 1", "from similarity 1"},
      {0.0f, "up to similarity 0", "from similarity 0"},
      {-0.010000001f, "at no similarity from 0 to 1", "from similarity 0"},
      {-4.1000004f, "at no similarity from 0 to 1", "from similarity 0"},
  };
  for (const auto& l : limits) {
    EXPECT_EQ(UpToSimilarity(l.limit), l.upTo) << l.limit;
    EXPECT_EQ(FromSimilarity(l.limit), l.from) << l.limit;
  }
  EXPECT_EQ(SimilarityText(0.57277061314), "0.5727706131");
  EXPECT_EQ(SimilarityText(1.0), "1");
  EXPECT_EQ(SimilarityText(0.5), "0.5");
  EXPECT_EQ(SimilarityText(3.9e-7), "0.00000039");
  EXPECT_EQ(SimilarityText(1e-12), "0");
}

}  // namespace
}  // namespace vesk::workbench
