// FindImage and FindImageAll: where a picture (a BMP or PNG file) appears on
// the screen, inside a rectangle.
//
// The picture is read through the cache of the object (or command-line run)
// that calls, so that a loop decodes it once. Its fully opaque pixels that
// are not of the ignored color (PictureText) are compared; a pixel matches
// when each channel differs from the screen's by at most FindShape's
// tolerance, (1 - similarity) x 100 cut to a whole number; a place matches
// when every compared pixel does. The places are the top-left points at
// which the picture lies wholly inside the rectangle, clamped to the screen
// as the region searches clamp it (a reversed rectangle has none); only
// that part of the screen is copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/ask.h"
#include "capture/platform.h"
#include "image/picture_cache.h"

namespace vesk {

// The most places FindImageAll lists, the first ones of its walk.
constexpr size_t kMaxImagePlaces = 1000;
// The most missing pixels of the closest place that the evidence lists.
constexpr size_t kMaxListedMisses = 4096;

// What both searches are asked: the rectangle, the picture and the similarity.
struct PictureSearchCall {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::string picture;  // the picture text: a path, perhaps "|*BBGGRR" after it
  float similarity = 1.0f;
};

// FindImageAll(nLeft, nTop, nRight, nBottom, strImage, fSimilarity)
using FindImageAllCall = PictureSearchCall;

// FindImage(nLeft, nTop, nRight, nBottom, strImage, fSimilarity, nDirect)
struct FindImageCall : PictureSearchCall {
  int32_t direct = 0;  // the scan order of the top-left points, as FindColor's
};

struct ScreenPoint {
  int32_t x = 0, y = 0;
};

// What a search shows when asked (Ask), from the capture and the walk of its
// answer.
struct ImageEvidence {
  bool searched = false;  // a picture and at least one place were searched
  int32_t tolerance = 0;
  int32_t order = 0;      // the scan order of the walk
  int32_t pictureWidth = 0, pictureHeight = 0;
  int64_t compared = 0;   // pixels of the picture compared
  // The top-left points searched, screen coordinates.
  int32_t placesLeft = 0, placesTop = 0, placesRight = -1, placesBottom = -1;
  // The closest place: the answer (the first one of FindImageAll), or,
  // when nothing matches, the place where the most compared pixels match,
  // the first in the walk among equals.
  bool closest = false;
  ScreenPoint at;
  int64_t missing = 0;              // compared pixels beyond the tolerance there
  int32_t smallestMiss = 0;         // the largest channel difference of a missing
  int32_t largestMiss = 0;          //   pixel there: the least and the most
  int32_t neededTolerance = 0;      // the largest channel difference of all there
  std::string answerAtNeeded;       // the call's answer at that tolerance
  std::vector<ScreenPoint> misses;  // where those pixels are (at most kMaxListedMisses)
};

struct FindImageOutcome {
  std::string answer;   // "x|y", or "-1|-1"
  // Why nothing could be searched (the picture, the rectangle, the screen),
  // for the command line's warning line; empty when the search ran.
  std::string problem;
  std::optional<ImageEvidence> evidence;  // with ask.explain or ask.mark, once searched
};

struct FindImageAllOutcome {
  std::string answer;   // "x,y|x,y|...", or "-1,-1"
  std::string problem;
  std::vector<ScreenPoint> places;  // those of the answer, in its order
  bool cut = false;                 // more places match than the answer lists
  std::optional<ImageEvidence> evidence;  // with ask.explain or ask.mark, once searched
};

FindImageOutcome RunFindImage(Platform& platform, PictureCache& pictures,
                              const FindImageCall& call, const Ask& ask);
FindImageAllOutcome RunFindImageAll(Platform& platform, PictureCache& pictures,
                                    const FindImageAllCall& call, const Ask& ask);

// The answer of FindImageAll for these places ("-1,-1" for none).
std::string FormatPlaces(const std::vector<ScreenPoint>& places);

}  // namespace vesk
