#include "image/image_search.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace vesk {
namespace {

// The sample of the screen that the anchor is chosen by: up to this many
// rows of the searched part, and as many pixels evenly spaced in each.
constexpr int32_t kSampleLines = 32;
// Picture colors weighed for the anchor, and the probes held at a place
// before its runs.
constexpr size_t kCandidateColors = 64;
constexpr size_t kRankedProbes = 6;
// The rarest colors of the sample counted again over this many whole rows.
constexpr size_t kFinalists = 4;
constexpr int32_t kFinalRows = 4;
// The pixels that turned the latest places down, held first at the next.
constexpr size_t kKillers = 4;
// The closest place by votes where the pairs of near pixels come to at
// most this many a place (as every 16th row of the screen tells first),
// the places to at most this many (the votes' memory) and the compared
// pixels to at most this many (the memory of their keys).
constexpr int64_t kVotesPerPlace = 32;
constexpr int64_t kMostVotedPlaces = int64_t{1} << 23;
constexpr int64_t kMostVotingPixels = int64_t{1} << 14;
constexpr int32_t kPairSampleStep = 16;

// Up to n values from lo to hi (lo <= hi), evenly spaced, both ends included.
std::vector<int32_t> Spaced(int32_t lo, int32_t hi, int32_t n) {
  std::vector<int32_t> at;
  at.reserve(static_cast<size_t>(n));
  const int64_t span = int64_t{hi} - lo;
  if (span + 1 <= n) {
    for (int64_t v = lo; v <= hi; ++v) at.push_back(static_cast<int32_t>(v));
    return at;
  }
  for (int32_t k = 0; k < n; ++k) at.push_back(static_cast<int32_t>(lo + span * k / (n - 1)));
  return at;
}

uint32_t ReverseBits(uint32_t v) {
  v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
  v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
  v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
  v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
  return (v >> 16) | (v << 16);
}

}  // namespace

PlaceRange PlacesOf(const PixelImage& image, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t pw, int32_t ph) {
  PlaceRange places;
  if (right < left || bottom < top || pw < 1 || ph < 1 || !image.holds()) return places;
  // The rectangle's part that the image holds, in the image's coordinates.
  const int64_t l = std::max<int64_t>(int64_t{left} - image.originX, 0);
  const int64_t t = std::max<int64_t>(int64_t{top} - image.originY, 0);
  const int64_t r = std::min<int64_t>(int64_t{right} - image.originX, image.width - 1);
  const int64_t b = std::min<int64_t>(int64_t{bottom} - image.originY, image.height - 1);
  if (r - l + 1 < pw || b - t + 1 < ph) return places;
  places.x0 = static_cast<int32_t>(l);
  places.y0 = static_cast<int32_t>(t);
  places.x1 = static_cast<int32_t>(r - pw + 1);
  places.y1 = static_cast<int32_t>(b - ph + 1);
  return places;
}

int64_t WalkIndexOf(const PlaceRange& places, int32_t order, Place place) {
  const bool forward = order == 0 || order == 1;
  const bool down = order == 0 || order == 2;
  const int64_t row = down ? int64_t{place.y} - places.y0 : int64_t{places.y1} - place.y;
  const int64_t col = forward ? int64_t{place.x} - places.x0 : int64_t{places.x1} - place.x;
  return row * places.width() + col;
}

ImageSearch::ImageSearch(const PixelImage& image, const Needle& needle, const PlaceRange& places,
                         int32_t tolerance)
    : image_(image), needle_(needle), places_(places), tolerance_(tolerance) {
  if (needle_.colors.empty() || places_.empty()) places_ = PlaceRange();
  // The runs in the order of their numbers' bits reversed, spread over the
  // picture (of 8 runs: 0, 4, 2, 6, 1, 5, 3, 7).
  std::vector<std::pair<uint32_t, int32_t>> keyed(needle_.runs.size());
  for (size_t i = 0; i < keyed.size(); ++i) {
    keyed[i] = {ReverseBits(static_cast<uint32_t>(i)), static_cast<int32_t>(i)};
  }
  std::sort(keyed.begin(), keyed.end());
  runOrder_.reserve(keyed.size());
  for (const auto& k : keyed) runOrder_.push_back(k.second);
  if (!places_.empty()) ChooseProbes();
}

void ImageSearch::ChooseProbes() {
  // Where compared pixel i of the picture lies.
  const auto probeOf = [&](int64_t i) {
    auto run = std::upper_bound(needle_.runs.begin(), needle_.runs.end(), i,
                                [](int64_t v, const NeedleRun& r) { return v < r.first; });
    --run;
    Probe p;
    p.dx = run->dx + static_cast<int32_t>(i - run->first);
    p.dy = run->dy;
    p.color = needle_.colors[static_cast<size_t>(i)];
    return p;
  };

  // A sample of the part of the screen the places cover.
  std::vector<uint32_t> sample;
  sample.reserve(static_cast<size_t>(kSampleLines) * kSampleLines);
  const std::vector<int32_t> columns = Spaced(places_.x0, places_.x1 + needle_.width - 1, kSampleLines);
  for (int32_t y : Spaced(places_.y0, places_.y1 + needle_.height - 1, kSampleLines)) {
    const uint32_t* row = Row(y);
    for (int32_t x : columns) sample.push_back(row[x]);
  }

  // Distinct colors of the picture, looked for over all of it, each with the
  // first of its pixels met and how many sample pixels lie near it.
  struct Candidate {
    int64_t index;
    int32_t near;
  };
  std::vector<Candidate> candidates;
  const int64_t n = needle_.compared();
  const int64_t stride = std::max<int64_t>(1, n / 512);
  for (int64_t i = 0; i < n && candidates.size() < kCandidateColors; i += stride) {
    const uint32_t c = needle_.colors[static_cast<size_t>(i)];
    bool seen = false;
    for (const Candidate& k : candidates) seen = seen || needle_.colors[static_cast<size_t>(k.index)] == c;
    if (!seen) candidates.push_back({i, 0});
  }
  const int32_t t = std::min(std::max(tolerance_, 0), 255);
  for (Candidate& k : candidates) {
    k.near = CountNear(sample.data(), static_cast<int32_t>(sample.size()),
                       needle_.colors[static_cast<size_t>(k.index)], t);
  }
  const auto rarer = [](const Candidate& a, const Candidate& b) { return a.near < b.near; };
  std::stable_sort(candidates.begin(), candidates.end(), rarer);
  // The sample tells the rare colors from the common ones, but not the rare
  // ones apart: the rarest few are weighed again over whole rows.
  const size_t finalists = std::min(kFinalists, candidates.size());
  if (finalists > 1) {
    const int32_t x0 = places_.x0, w = places_.x1 + needle_.width - places_.x0;
    const std::vector<int32_t> rows = Spaced(places_.y0, places_.y1 + needle_.height - 1, kFinalRows);
    for (size_t k = 0; k < finalists; ++k) {
      const uint32_t c = needle_.colors[static_cast<size_t>(candidates[k].index)];
      candidates[k].near = 0;
      for (int32_t y : rows) candidates[k].near += CountNear(Row(y) + x0, w, c, t);
    }
    std::stable_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(finalists), rarer);
  }
  anchor_ = probeOf(candidates.front().index);

  // The probes: the next rarest colors, then pixels spread over the picture.
  std::vector<int64_t> at;
  for (size_t k = 1; k < candidates.size() && at.size() < kRankedProbes; ++k) at.push_back(candidates[k].index);
  for (int64_t q = 0; q <= 4; ++q) at.push_back(q * (n - 1) / 4);
  for (int64_t i : at) {
    const Probe p = probeOf(i);
    bool same = p.dx == anchor_.dx && p.dy == anchor_.dy;
    for (const Probe& o : probes_) same = same || (o.dx == p.dx && o.dy == p.dy);
    if (!same) probes_.push_back(p);
  }
}

inline bool ImageSearch::Holds(Place place, const Probe& p) const {
  return ChannelsWithin(Row(place.y + p.dy)[place.x + p.dx], p.color, tolerance_);
}

void ImageSearch::Remember(const Probe& failed) const {
  auto it = std::find_if(killers_.begin(), killers_.end(), [&](const Probe& k) {
    return k.dx == failed.dx && k.dy == failed.dy;
  });
  if (it != killers_.end()) killers_.erase(it);
  killers_.insert(killers_.begin(), failed);
  if (killers_.size() > kKillers) killers_.pop_back();
}

bool ImageSearch::MatchesAt(Place place) const {
  if (tolerance_ < 0) return false;
  for (const Probe& k : killers_)
    if (!Holds(place, k)) return false;
  for (const Probe& p : probes_)
    if (!Holds(place, p)) return false;
  for (const NeedleRun& r : needle_.runs) {
    const int32_t i = FirstBeyond(Row(place.y + r.dy) + place.x + r.dx,
                                  needle_.colors.data() + r.first, r.count, tolerance_);
    if (i >= 0) {
      Remember(Probe{r.dx + i, r.dy, needle_.colors[static_cast<size_t>(r.first + i)]});
      return false;
    }
  }
  return true;
}

int64_t ImageSearch::MissesAt(Place place, int64_t limit) const {
  if (tolerance_ < 0) return needle_.compared();  // every pixel misses
  int64_t misses = 0;
  for (int32_t k : runOrder_) {
    const NeedleRun& r = needle_.runs[static_cast<size_t>(k)];
    misses += RunMisses(Row(place.y + r.dy) + place.x + r.dx, needle_.colors.data() + r.first,
                        r.count, tolerance_);
    if (misses > limit) break;
  }
  return misses;
}

std::vector<Place> ImageSearch::Matches(int32_t order, size_t most) const {
  std::vector<Place> found;
  if (most == 0) return found;
  VisitMatches(order, [&](Place p) {
    found.push_back(p);
    return found.size() >= most;
  });
  return found;
}

Place ImageSearch::Closest(int32_t order, int64_t& misses) const {
  // The votes cost a look-up for each screen pixel and a test for each pair
  // of near pixels; the walk at least a test for each place and each pixel
  // below the best count of misses, all of them where no place comes near.
  Place best;
  const int64_t budget = places_.width() * places_.height() * kVotesPerPlace;
  if (ClosestByVotes(order, budget, best, misses)) return best;
  return ClosestByWalk(order, misses);
}

bool ImageSearch::ClosestByVotes(int32_t order, int64_t budget, Place& best, int64_t& misses) const {
  if (places_.empty() || order < 0 || order > 3 || tolerance_ < 0 || tolerance_ >= 255) return false;
  const int64_t width = places_.width(), count = width * places_.height();
  if (count > kMostVotedPlaces || needle_.compared() > kMostVotingPixels) return false;
  const int32_t t = tolerance_;
  // Channel values in buckets of t + 1: a value within t of v lies in the
  // buckets of v - t to v + t, three at most.
  uint32_t bucket[256];
  for (int32_t v = 0; v < 256; ++v) bucket[v] = static_cast<uint32_t>(v / (t + 1));
  const auto keyOf = [&](uint32_t px) {
    return bucket[px & 0xFFu] << 16 | bucket[(px >> 8) & 0xFFu] << 8 | bucket[(px >> 16) & 0xFFu];
  };
  // Each compared pixel under every key that a screen pixel near its color
  // can have.
  const size_t n = needle_.colors.size();
  std::vector<int32_t> pdx(n), pdy(n);
  std::vector<std::pair<uint32_t, int32_t>> entries;
  for (const NeedleRun& r : needle_.runs) {
    for (int32_t j = 0; j < r.count; ++j) {
      const int32_t i = r.first + j;
      pdx[static_cast<size_t>(i)] = r.dx + j;
      pdy[static_cast<size_t>(i)] = r.dy;
      const uint32_t c = needle_.colors[static_cast<size_t>(i)];
      uint32_t lo[3], hi[3];
      for (int k = 0; k < 3; ++k) {
        const int32_t v = static_cast<int32_t>((c >> (8 * k)) & 0xFFu);
        lo[k] = bucket[std::max(v - t, 0)];
        hi[k] = bucket[std::min(v + t, 255)];
      }
      for (uint32_t b = lo[0]; b <= hi[0]; ++b)
        for (uint32_t g = lo[1]; g <= hi[1]; ++g)
          for (uint32_t rr = lo[2]; rr <= hi[2]; ++rr) entries.push_back({b << 16 | g << 8 | rr, i});
    }
  }
  std::sort(entries.begin(), entries.end());
  // The keys in an open table, each with its range of entries.
  struct Slot {
    uint32_t key = UINT32_MAX;  // no key has the top byte set
    uint32_t begin = 0, end = 0;
  };
  size_t size = 16;
  while (size < entries.size() * 2) size *= 2;
  std::vector<Slot> table(size);
  const auto slotOf = [&](uint32_t key) { return (key * 0x9E3779B1u) & static_cast<uint32_t>(size - 1); };
  for (size_t e = 0; e < entries.size();) {
    size_t f = e;
    while (f < entries.size() && entries[f].first == entries[e].first) ++f;
    uint32_t s = slotOf(entries[e].first);
    while (table[s].key != UINT32_MAX) s = (s + 1) & static_cast<uint32_t>(size - 1);
    table[s] = Slot{entries[e].first, static_cast<uint32_t>(e), static_cast<uint32_t>(f)};
    e = f;
  }
  // The entries of a screen pixel's key (none: an empty slot).
  const auto slotAt = [&](uint32_t px) -> const Slot& {
    const uint32_t key = keyOf(px);
    uint32_t s = slotOf(key);
    while (table[s].key != key && table[s].key != UINT32_MAX) s = (s + 1) & static_cast<uint32_t>(size - 1);
    return table[s];
  };
  const int32_t xEnd = places_.x1 + needle_.width - 1, yEnd = places_.y1 + needle_.height - 1;
  // The pairs of a sample of the rows, for the whole.
  int64_t sampled = 0, sampledRows = 0;
  for (int32_t y = places_.y0; y <= yEnd; y += kPairSampleStep, ++sampledRows) {
    const uint32_t* row = Row(y);
    for (int32_t x = places_.x0; x <= xEnd; ++x) {
      const Slot& slot = slotAt(row[x]);
      sampled += slot.end - slot.begin;
    }
  }
  if (sampled / sampledRows > budget / (int64_t{yEnd} - places_.y0 + 1)) return false;
  // The votes, row by row of the places.
  std::vector<uint32_t> votes(static_cast<size_t>(count));
  int64_t pairs = 0;
  for (int32_t y = places_.y0; y <= yEnd; ++y) {
    const uint32_t* row = Row(y);
    for (int32_t x = places_.x0; x <= xEnd; ++x) {
      const uint32_t px = row[x];
      const Slot& slot = slotAt(px);
      pairs += slot.end - slot.begin;
      if (pairs > budget) return false;
      for (uint32_t e = slot.begin; e < slot.end; ++e) {
        const size_t i = static_cast<size_t>(entries[e].second);
        const int32_t at = x - pdx[i], on = y - pdy[i];
        if (at < places_.x0 || at > places_.x1 || on < places_.y0 || on > places_.y1) continue;
        if (!ChannelsWithin(px, needle_.colors[i], t)) continue;
        ++votes[static_cast<size_t>((int64_t{on} - places_.y0) * width + (at - places_.x0))];
      }
    }
  }
  // The first of the most votes in the walk.
  const bool forward = order == 0 || order == 1;
  const bool down = order == 0 || order == 2;
  int64_t most = -1;
  for (int64_t row = 0; row < places_.height(); ++row) {
    const int64_t r = down ? row : places_.height() - 1 - row;
    for (int64_t col = 0; col < width; ++col) {
      const int64_t c = forward ? col : width - 1 - col;
      const int64_t v = votes[static_cast<size_t>(r * width + c)];
      if (v > most) {
        most = v;
        best = Place{static_cast<int32_t>(places_.x0 + c), static_cast<int32_t>(places_.y0 + r)};
      }
    }
  }
  misses = needle_.compared() - most;
  return true;
}

Place ImageSearch::ClosestByWalk(int32_t order, int64_t& misses) const {
  Place best;
  int64_t bestMisses = INT64_MAX, bestIndex = INT64_MAX;
  misses = -1;
  if (places_.empty() || order < 0 || order > 3) return best;
  const auto consider = [&](Place p) {
    const int64_t index = WalkIndexOf(places_, order, p);
    if (index == bestIndex) return;
    // An earlier place wins a tie, a later one must do better.
    const int64_t limit = index < bestIndex ? bestMisses : bestMisses - 1;
    if (limit < 0) return;
    const int64_t m = MissesAt(p, limit);
    if (m > limit) return;
    bestMisses = m;
    bestIndex = index;
    best = p;
  };
  // A first bound from places where the anchor finds its color, then every
  // place in the walk's order.
  if (tolerance_ >= 0) {
    std::vector<Place> seeds;
    for (int32_t y = places_.y0; y <= places_.y1 && seeds.size() < 64; ++y) {
      VisitNearColumns(Row(y + anchor_.dy), places_.x0 + anchor_.dx, places_.x1 + anchor_.dx, true,
                       anchor_.color, std::min(tolerance_, 255), [&](int32_t c) {
                         seeds.push_back(Place{c - anchor_.dx, y});
                         return seeds.size() >= 64;
                       });
    }
    for (const Place& p : seeds) consider(p);
  }
  const bool forward = order == 0 || order == 1;
  const bool down = order == 0 || order == 2;
  for (int64_t row = 0; row < places_.height(); ++row) {
    const int32_t y = static_cast<int32_t>(down ? places_.y0 + row : places_.y1 - row);
    for (int64_t col = 0; col < places_.width(); ++col) {
      const int32_t x = static_cast<int32_t>(forward ? places_.x0 + col : places_.x1 - col);
      // Nothing later in the walk beats no miss at all.
      if (bestMisses == 0 && row * places_.width() + col > bestIndex) {
        misses = 0;
        return best;
      }
      consider(Place{x, y});
    }
  }
  misses = bestMisses;
  return best;
}

}  // namespace vesk
