// `pattern X Y [L T R B]`: builds a multi-point pattern that FindMultiColorEx
// finds at (X, Y) and nowhere else in the rectangle.
//
// The first color is the pixel at (X, Y). Every other pixel of the rectangle
// that passes the first point's test is a candidate to rule out. Each offset
// within the radius is a possible group, with the color found at that
// offset from (X, Y); it rules out the candidates where its point lies
// outside the rectangle or has another color. Groups are chosen greedily,
// the one that rules out the most remaining candidates first, among the
// offsets whose point lies deep in a flat patch of its color that keeps that
// color on a blurred copy of the rectangle and on a JPEG-like copy of the
// part around the point, then those that keep it on both, then all (ties go
// to the deeper point, then to the color that stands out most from the first
// color, to the larger margin on the blurred copy, to the nearest); groups
// that the others make needless are dropped again; the groups that only
// tell the point from the pixels beside it (the pins) come last, after the
// core. The pattern is then run on the blurred copy too, and at the point
// on the JPEG-like copy. When it is not unique and the radius may widen,
// it is built again within 16, 32 and 64. Every test is the search's own
// (group_test.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "capture/platform.h"

namespace vesk::workbench {

struct PatternRequest {
  int32_t x = 0, y = 0;
  bool haveRect = false;  // otherwise the whole screen
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t radius = 8;
  bool widen = true;  // may try wider radii (16, 32, 64) when no pattern within this one is unique
  float similarity = 0.9f;
  size_t maxPoints = 12;
};

// Where a pattern matches on one copy of the rectangle.
struct PatternPlaces {
  bool atPoint = false;  // at (X, Y)
  // Where it does not: the first test that fails at (X, Y), as its offset
  // (0|0 for the first point), the color it asks for and the one there.
  int32_t failDx = 0, failDy = 0;
  uint32_t wanted = 0, read = 0;
  std::vector<std::pair<int32_t, int32_t>> others;  // every other place (the first ones)
  int64_t otherCount = 0;
  int64_t fartherCount = 0;  // of them, those more than a pixel from (X, Y)
};

struct BuiltPattern {
  bool ok = false;
  std::string error;
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // the rectangle of the call
  std::string firstColor;  // color text
  std::string features;    // the feature string
  size_t points = 0;       // groups in it
  int64_t candidates = 0;  // other pixels that pass the first point's test
  // Every other place where the pattern matches (the first ones), and how many.
  std::vector<std::pair<int32_t, int32_t>> others;
  int64_t otherCount = 0;
  int32_t radius = 0;     // of the offsets: the asked one, or the one it widened to
  PatternPlaces blurred;  // where it matches on the blurred copy of the rectangle
  // The core: the first groups, which tell the point from every place
  // farther than a pixel from it; the others (the pins) tell it from the
  // pixels beside it. Where the whole pattern is not found on the blurred
  // copy, where its core is.
  size_t corePoints = 0;
  std::string coreFeatures;
  PatternPlaces blurredCore;
  // At the point alone: whether the pattern, and its core, hold on a
  // JPEG-like copy (quality 85) of the part around it (jpeg_like.h).
  PatternPlaces jpegLike, jpegLikeCore;
  std::string answer;  // what FindMultiColorEx answers, forward, on the screen
};

BuiltPattern BuildPattern(Platform& platform, const PatternRequest& request);

// Which candidates each offset rules out, on `pixels` (`count` pixels in
// rows of `width`): the group at offset k asks for the color of the point
// that far from the point p0 (which lies inside), and rules out candidate c
// where its point lies outside or fails that group's test. Bit c % 64 of
// word k * words + c / 64, words = (candidates + 63) / 64.
// RuleOutBitsPlain tests each candidate and offset on its own: the
// reference. RuleOutBits reads, where the offsets' colors are few, rows of
// bits of where each color lies, 64 candidates at a time.
std::vector<uint64_t> RuleOutBitsPlain(const uint32_t* pixels, int32_t count, int32_t width,
                                       int64_t p0, const std::vector<int64_t>& candidates,
                                       const std::vector<std::pair<int32_t, int32_t>>& offsets,
                                       int32_t tolerance);
std::vector<uint64_t> RuleOutBits(const uint32_t* pixels, int32_t count, int32_t width,
                                  int64_t p0, const std::vector<int64_t>& candidates,
                                  const std::vector<std::pair<int32_t, int32_t>>& offsets,
                                  int32_t tolerance);

// The blurred copy of w x h pixels that `pattern` checks its patterns on:
// each channel of each pixel weighted 1 2 1 across and down with its
// neighbours (an edge pixel standing for those past it), rounded. A flat
// patch keeps its color exactly; an edge or a corner pixel drifts toward
// its neighbours, as in a scaled, shifted or JPEG-compressed copy of the
// screen. BlurredPixel gives one pixel of it, the plain reference;
// BlurredCopy all of them, summing across once for each row.
uint32_t BlurredPixel(const uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y);
std::vector<uint32_t> BlurredCopy(const uint32_t* pixels, int32_t width, int32_t height);

// The lines `pattern` prints: a summary, the call as a vesk-color line and as
// a VBScript line, and the check. `screenArgument` is what the vesk-color line
// puts before the method (e.g. "--screen shot.png"), may be empty.
std::vector<std::string> PatternLines(const PatternRequest& request, const BuiltPattern& built,
                                      const std::string& screenArgument);

}  // namespace vesk::workbench
