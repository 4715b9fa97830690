// The image searches over one screen image: the places where a picture lies
// wholly inside a rectangle, which of them match, and which comes closest.
//
// A place is the top-left point of the picture on the screen. It matches at
// a tolerance t when every compared pixel of the picture (Needle) has each
// channel within t of the screen pixel under it. The places are walked in
// one of the four scan orders of the whole-screen searches (0 from the
// top-left, rows down, each left to right; 1 from the bottom-left, rows up;
// 2 from the top-right, rows down, each right to left; 3 from the
// bottom-right, rows up, right to left).
//
// The walk does not test every place: it looks only at the places where one
// pixel of the picture, the anchor (of the picture's colors, the one that
// the fewest screen pixels of a sample lie near), finds a screen pixel near
// its color, and holds a few more pixels there first (those that turned the
// latest places down, then the next rarest colors and pixels spread over
// the picture) before every run of the picture. What it finds is what the
// place-by-place walk finds, in the same order.
#pragma once

#include <cstdint>
#include <vector>

#include "capture/pixel_image.h"
#include "image/image_kernels.h"
#include "image/picture.h"

namespace vesk {

// The places of a picture of pw x ph pixels in the inclusive screen
// rectangle (left, top) .. (right, bottom) as far as `image` holds it, in
// the image's coordinates: x0 .. x1, y0 .. y1. Empty for a reversed
// rectangle, and where the picture is wider or taller than that part.
struct PlaceRange {
  int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool empty() const { return x1 < x0 || y1 < y0; }
  int64_t width() const { return empty() ? 0 : int64_t{x1} - x0 + 1; }
  int64_t height() const { return empty() ? 0 : int64_t{y1} - y0 + 1; }
};
PlaceRange PlacesOf(const PixelImage& image, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t pw, int32_t ph);

// A place in the image's coordinates.
struct Place {
  int32_t x = 0, y = 0;
};

// The position of a place in the walk of `order` over `places`: its row of
// the walk times the places' width plus its column of the walk.
int64_t WalkIndexOf(const PlaceRange& places, int32_t order, Place place);

class ImageSearch {
 public:
  // A search of `needle` (at least one compared pixel) over the places of
  // `image` at `tolerance` (below 0 nothing matches; 255 and above every
  // place does). The image and the needle must outlive the search.
  ImageSearch(const PixelImage& image, const Needle& needle, const PlaceRange& places,
              int32_t tolerance);

  // Calls visit(place) for each matching place in the walk of `order`
  // (0 to 3) until it returns true; returns whether it did.
  template <class Visit>
  bool VisitMatches(int32_t order, const Visit& visit) const;

  // The matching places in the walk of `order`, at most `most` of them.
  std::vector<Place> Matches(int32_t order, size_t most) const;

  bool MatchesAt(Place place) const;
  // The compared pixels at the place beyond the tolerance; once more than
  // `limit` are found the count stops there (a number above `limit`).
  int64_t MissesAt(Place place, int64_t limit) const;

  // Of all places, the one where the fewest compared pixels lie beyond the
  // tolerance, the first in the walk of `order` among equals; with its count.
  // By the votes where they come cheaper than the walk, else by the walk.
  Place Closest(int32_t order, int64_t& misses) const;
  // The same by a walk of every place, each counted until it does worse
  // than the best so far.
  Place ClosestByWalk(int32_t order, int64_t& misses) const;
  // The same by votes: each screen pixel near a picture pixel's color gives
  // the place that puts that picture pixel on it one match. False, with
  // nothing set, where the pairs of near pixels would exceed `budget`,
  // where the places or the compared pixels are too many for its memory,
  // or where the tolerance leaves nothing to count (below 0, 255 and above).
  bool ClosestByVotes(int32_t order, int64_t budget, Place& best, int64_t& misses) const;

  const PlaceRange& places() const { return places_; }
  int32_t tolerance() const { return tolerance_; }

  // The anchor and the probes, as offsets into the picture (for the tests
  // and the benchmark).
  struct Probe {
    int32_t dx = 0, dy = 0;
    uint32_t color = 0;
  };
  const Probe& anchor() const { return anchor_; }
  const std::vector<Probe>& probes() const { return probes_; }

 private:
  void ChooseProbes();
  bool Holds(Place place, const Probe& p) const;
  void Remember(const Probe& failed) const;
  const uint32_t* Row(int32_t y) const { return image_.Row(y); }

  const PixelImage& image_;
  const Needle& needle_;
  PlaceRange places_;
  int32_t tolerance_;
  Probe anchor_;
  std::vector<Probe> probes_;
  // The pixels of the picture that turned the latest places down, the
  // latest first: on screens that repeat themselves the places that the
  // anchor and the probes let through tend to fail at the same pixel. The
  // search changes them as it goes, so one search serves one thread.
  mutable std::vector<Probe> killers_;
  std::vector<int32_t> runOrder_;  // the runs, spread over the picture, for the counts
};

template <class Visit>
bool ImageSearch::VisitMatches(int32_t order, const Visit& visit) const {
  if (places_.empty() || tolerance_ < 0 || order < 0 || order > 3) return false;
  const bool forward = order == 0 || order == 1;
  const bool down = order == 0 || order == 2;
  const int32_t step = down ? 1 : -1;
  const int32_t first = down ? places_.y0 : places_.y1;
  const int32_t past = down ? places_.y1 + 1 : places_.y0 - 1;
  for (int32_t y = first; y != past; y += step) {
    if (tolerance_ >= 255) {  // every place matches
      for (int64_t i = 0; i < places_.width(); ++i) {
        const Place p{static_cast<int32_t>(forward ? places_.x0 + i : places_.x1 - i), y};
        if (visit(p)) return true;
      }
      continue;
    }
    const bool stopped = VisitNearColumns(
        Row(y + anchor_.dy), places_.x0 + anchor_.dx, places_.x1 + anchor_.dx, forward,
        anchor_.color, tolerance_, [&](int32_t c) {
          const Place p{c - anchor_.dx, y};
          return MatchesAt(p) && visit(p);
        });
    if (stopped) return true;
  }
  return false;
}

}  // namespace vesk
