/*
 * Turns a picture search call into its text answer and, when asked, the evidence behind it.
 * Prepare checks the call and fills one Prepared, which holds the copy of the screen; the search,
 * the evidence and any rerun at another tolerance read that same copy, so they agree on what was
 * on the screen. Matches are found in image coordinates and pass through OnScreen before they are
 * formatted. A failed Prepare still leaves the no-match answer, with the reason in problem.
 */
#include "image/find_image.h"

#include <algorithm>

#include "capture/point_text.h"
#include "capture/screen_image.h"
#include "color/color_text.h"
#include "color/tolerance.h"
#include "image/image_search.h"
#include "search/find_color.h"

namespace vesk {
namespace {

std::string Size(int64_t w, int64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

// Everything a search needs, gathered once: the picture, what it compares,
// the copy of the rectangle's part on the screen and the places in it.
struct Prepared {
  std::string problem;
  std::shared_ptr<const Picture> picture;
  Needle needle;
  PixelImage image;
  // Top-left points in image coordinates, both ends included.
  PlaceRange places;
  int32_t tolerance = 0;
};

// The checks that need no pixels of the screen come first, so a call that cannot match ends before
// the copy is taken.
bool Prepare(Platform& platform, PictureCache& pictures, const char* method, int32_t left,
             int32_t top, int32_t right, int32_t bottom, const std::string& text, float similarity,
             Prepared& out) {
  const std::string name = std::string(method) + ": ";
  const PictureText picture = ReadPictureText(text);
  out.picture = pictures.Get(picture.path, out.problem);
  if (out.picture == nullptr) {
    out.problem = name + out.problem;
    return false;
  }
  const Picture& p = *out.picture;
  const std::string named = "the picture '" + picture.path + "' (" + Size(p.width, p.height) + ")";
  // The rectangle's part on the screen, as its walk reads it.
  const int64_t sw = platform.ScreenWidth(), sh = platform.ScreenHeight();
  // Both edges count, so left -10 and right 99 on a screen 1920 wide give 99 - 0 + 1 = 100
  // columns. A rectangle wholly off the screen can come out negative and is raised to 0.
  const int64_t cw = right < left ? 0 : std::max<int64_t>(0, std::min<int64_t>(right, sw - 1) - std::max<int32_t>(left, 0) + 1);
  const int64_t ch = bottom < top ? 0 : std::max<int64_t>(0, std::min<int64_t>(bottom, sh - 1) - std::max<int32_t>(top, 0) + 1);
  if (cw < p.width || ch < p.height) {
    out.problem = name + named + " does not fit in the rectangle's part on the screen (" +
                  (right < left || bottom < top ? std::string("the rectangle is reversed")
                                                : Size(cw, ch)) +
                  ")";
    return false;
  }
  out.needle = NeedleOf(p, picture);
  // ImageSearch drops its places when there is no color to compare, which would read as an
  // ordinary no-match; ending here gives the reason instead.
  if (out.needle.compared() == 0) {
    out.problem = name + named + " has no pixel to compare: " +
                  (picture.ignores ? "each fully opaque pixel is of the ignored color " +
                                         FormatColorWord(picture.ignored)
                                   : std::string("none is fully opaque"));
    return false;
  }
  out.image = TakeScreenRegion(platform, left, top, right, bottom);
  if (!out.image.holds()) {
    out.problem = name + "the screen could not be copied";
    return false;
  }
  out.places = PlacesOf(out.image, left, top, right, bottom, p.width, p.height);
  if (out.places.empty()) {  // the screen changed its size meanwhile
    out.problem = name + named + " does not fit in the rectangle's part on the screen";
    return false;
  }
  // NaN gives -1 and 1.5 gives -50; the search still runs, but MatchesAt turns down every place at
  // a negative tolerance.
  out.tolerance = ToleranceFromSimilar(similarity);
  return true;
}

ScreenPoint OnScreen(const PixelImage& image, Place p) {
  return ScreenPoint{static_cast<int32_t>(int64_t{p.x} + image.originX),
                     static_cast<int32_t>(int64_t{p.y} + image.originY)};
}

// Builds a new ImageSearch because the tolerance is fixed at construction, where it also steers
// the choice of probes.
std::string FirstAnswer(const Prepared& p, int32_t order, int32_t tolerance) {
  const ImageSearch search(p.image, p.needle, p.places, tolerance);
  const std::vector<Place> found = search.Matches(order, 1);
  if (found.empty()) return FormatPoint(-1, -1);
  const ScreenPoint at = OnScreen(p.image, found.front());
  return FormatPoint(at.x, at.y);
}

std::vector<ScreenPoint> AllPlaces(const Prepared& p, int32_t tolerance, bool& cut) {
  const ImageSearch search(p.image, p.needle, p.places, tolerance);
  std::vector<ScreenPoint> places;
  cut = false;
  search.VisitMatches(0, [&](Place at) {
    // Tested before adding, so exactly 1000 matches leave cut false; the 1001st sets it and ends
    // the walk.
    if (places.size() == kMaxImagePlaces) {
      cut = true;
      return true;
    }
    places.push_back(OnScreen(p.image, at));
    return false;
  });
  return places;
}

// The evidence of a search whose answer is `answer` (or none), as asked.
template <class AnswerAt>
void Gather(const Prepared& p, const ImageSearch& search, int32_t order, const Place* answer,
            const Ask& ask, const AnswerAt& answerAt, ImageEvidence& e) {
  e.searched = true;
  e.tolerance = p.tolerance;
  e.order = order;
  e.pictureWidth = p.needle.width;
  e.pictureHeight = p.needle.height;
  e.compared = p.needle.compared();
  const ScreenPoint first = OnScreen(p.image, Place{p.places.x0, p.places.y0});
  const ScreenPoint last = OnScreen(p.image, Place{p.places.x1, p.places.y1});
  e.placesLeft = first.x;
  e.placesTop = first.y;
  e.placesRight = last.x;
  e.placesBottom = last.y;
  // A negative order names no walk to pick a closest place by, so closest stays false.
  if (order < 0) return;
  Place at;
  if (answer != nullptr) {
    at = *answer;
  } else {
    int64_t misses = 0;
    at = search.Closest(order, misses);
  }
  e.closest = true;
  e.at = OnScreen(p.image, at);
  // Above the largest possible channel difference, 255, so the first miss replaces it. With
  // differences 3, 12 and 40 at tolerance 10, missing becomes 2, smallestMiss 12, largestMiss 40
  // and neededTolerance 40.
  e.smallestMiss = 256;
  for (const NeedleRun& r : p.needle.runs) {
    const uint32_t* row = p.image.Row(at.y + r.dy) + at.x + r.dx;
    for (int32_t i = 0; i < r.count; ++i) {
      const int32_t d = MaxChannelDifference(row[i], p.needle.colors[static_cast<size_t>(r.first + i)]);
      // Taken before the tolerance test, so for a matching place it is the lowest tolerance at
      // which that place would still match.
      e.neededTolerance = std::max(e.neededTolerance, d);
      if (d <= p.tolerance) continue;
      ++e.missing;
      e.smallestMiss = std::min(e.smallestMiss, d);
      e.largestMiss = std::max(e.largestMiss, d);
      // Only the list is capped; missing and the bounds take in every miss.
      if (e.misses.size() < kMaxListedMisses) {
        e.misses.push_back(OnScreen(p.image, Place{at.x + r.dx + i, at.y + r.dy}));
      }
    }
  }
  if (e.missing == 0) e.smallestMiss = 0;
  // This runs another search, so it is kept to explain. The place at e.at matches at that
  // tolerance, but an earlier place in the walk may match too and become the answer.
  if (ask.explain) e.answerAtNeeded = answerAt(e.neededTolerance);
}

}  // namespace

// Points (3, 4) and (10, 20) become 3,4|10,20.
std::string FormatPlaces(const std::vector<ScreenPoint>& places) {
  if (places.empty()) return "-1,-1";
  std::string text;
  for (const ScreenPoint& p : places) {
    if (!text.empty()) text += '|';
    text += std::to_string(p.x) + "," + std::to_string(p.y);
  }
  return text;
}

FindImageOutcome RunFindImage(Platform& platform, PictureCache& pictures,
                              const FindImageCall& call, const Ask& ask) {
  FindImageOutcome out;
  out.answer = FormatPoint(-1, -1);
  Prepared p;
  if (!Prepare(platform, pictures, "FindImage", call.left, call.top, call.right, call.bottom,
               call.picture, call.similarity, p)) {
    out.problem = p.problem;
    return out;
  }
  const int32_t order = ScanOrderOf(call.direct);
  const ImageSearch search(p.image, p.needle, p.places, p.tolerance);
  const std::vector<Place> found = search.Matches(order, 1);
  if (!found.empty()) {
    const ScreenPoint at = OnScreen(p.image, found.front());
    out.answer = FormatPoint(at.x, at.y);
  }
  if (ask.any()) {
    Gather(p, search, order, found.empty() ? nullptr : &found.front(), ask,
           [&](int32_t t) { return FirstAnswer(p, order, t); }, out.evidence.emplace());
  }
  return out;
}

FindImageAllOutcome RunFindImageAll(Platform& platform, PictureCache& pictures,
                                    const FindImageAllCall& call, const Ask& ask) {
  FindImageAllOutcome out;
  out.answer = FormatPlaces({});
  Prepared p;
  if (!Prepare(platform, pictures, "FindImageAll", call.left, call.top, call.right, call.bottom,
               call.picture, call.similarity, p)) {
    out.problem = p.problem;
    return out;
  }
  out.places = AllPlaces(p, p.tolerance, out.cut);
  out.answer = FormatPlaces(out.places);
  if (ask.any()) {
    const ImageSearch search(p.image, p.needle, p.places, p.tolerance);
    Place first;
    if (!out.places.empty()) {
      // Undoes OnScreen, since Gather expects image coordinates.
      first = Place{static_cast<int32_t>(int64_t{out.places.front().x} - p.image.originX),
                    static_cast<int32_t>(int64_t{out.places.front().y} - p.image.originY)};
    }
    // Order 0 is the walk AllPlaces takes, so the closest place and the listed ones follow the
    // same order.
    Gather(p, search, 0, out.places.empty() ? nullptr : &first, ask,
           [&](int32_t t) {
             // A local cut keeps the rerun from overwriting out.cut.
             bool cut = false;
             return FormatPlaces(AllPlaces(p, t, cut));
           },
           out.evidence.emplace());
  }
  return out;
}

}  // namespace vesk
