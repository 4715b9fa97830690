#include "search/find_color.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "capture/point_text.h"
#include "capture/screen_image.h"
#include "color/thresholds.h"
#include "search/closest_kernels.h"
#include "search/screen_scan.h"

namespace vesk {

int32_t ScanOrderOf(int32_t direct) {
  const int32_t order = direct % 4;
  return order < 0 ? -1 : order;
}

FoundPoint MovedOutOfImage(const PixelImage& image, FoundPoint point) {
  if (!point.found) return point;
  point.x = static_cast<int32_t>(static_cast<int64_t>(point.x) + image.originX);
  point.y = static_cast<int32_t>(static_cast<int64_t>(point.y) + image.originY);
  return point;
}

namespace {

// The walk in the image's own coordinates, the image standing for a screen
// of its size.
FoundPoint FindColorInLines(const PixelImage& image, int32_t left, int32_t top,
                            int32_t right, int32_t bottom,
                            const ColorTarget& target, int32_t order,
                            float threshold) {
  FoundPoint none;
  if (order < 0 || order > 3 || right < left || bottom < top) return none;
  const ColorMatcher matcher(target, threshold);
  if (matcher.PassesNothing()) return none;

  // Every walked row reading screen row r reads the same pixels, and so does
  // every walked column reading screen column c: the first match of the walk
  // lies in the first screen row (in the walk's direction) that holds a
  // match, at its first matching screen column, reported as the first walked
  // row and column that read them.
  const bool leftToRight = order == 0 || order == 1;
  const bool topDown = order == 0 || order == 2;
  const int32_t c0 = ScreenLineOf(left, image.width);
  const int32_t c1 = ScreenLineOf(right, image.width);
  const int32_t r0 = ScreenLineOf(top, image.height);
  const int32_t r1 = ScreenLineOf(bottom, image.height);
  const int32_t step = topDown ? 1 : -1;
  const int32_t firstRow = topDown ? r0 : r1;
  const int32_t pastRow = topDown ? r1 + 1 : r0 - 1;
  for (int32_t r = firstRow; r != pastRow; r += step) {
    const int32_t c = matcher.FirstInRow(RowAt(image, r), c0, c1, leftToRight);
    if (c < 0) continue;
    FoundPoint point;
    point.found = true;
    point.x = static_cast<int32_t>(leftToRight ? FirstWalkedAt(c, left)
                                               : LastWalkedAt(c, right, image.width));
    point.y = static_cast<int32_t>(topDown ? FirstWalkedAt(r, top)
                                           : LastWalkedAt(r, bottom, image.height));
    return point;
  }
  return none;
}

}  // namespace

FoundPoint FindColorInImage(const PixelImage& image, int32_t left, int32_t top,
                            int32_t right, int32_t bottom,
                            const ColorTarget& target, int32_t order,
                            float threshold) {
  const FoundPoint point = FindColorInLines(
      image, IntoImage(left, image.originX), IntoImage(top, image.originY),
      IntoImage(right, image.originX), IntoImage(bottom, image.originY), target,
      order, threshold);
  return MovedOutOfImage(image, point);
}

EmptyWalk EmptyWalkOf(int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t direct) {
  if (ScanOrderOf(direct) < 0) return EmptyWalk::kNoScanOrder;
  if (right < left || bottom < top) return EmptyWalk::kReversed;
  return EmptyWalk::kNone;
}

// For each sum of channel differences the smallest sum of squares: for a
// fixed sum the similarity falls as the squares grow, so the best pixel is
// among these.
double BestSimilarityPlain(const PixelImage& image, const ColorTarget& target, int32_t c0,
                           int32_t c1, int32_t r0, int32_t r1) {
  int32_t minSquares[SimilarityTest::kMaxSum + 1];
  std::fill(std::begin(minSquares), std::end(minSquares), INT32_MAX);
  const uint8_t* t = target.bytes;
  for (int32_t r = r0; r <= r1; ++r) {
    const uint32_t* row = RowAt(image, r);
    const uint8_t* previous = nullptr;
    for (int32_t c = c0; c <= c1; ++c) {
      const uint8_t* px = PixelBytes(row, c);
      // A run of one color adds nothing after its first pixel.
      if (previous && px[0] == previous[0] && px[1] == previous[1] && px[2] == previous[2]) continue;
      previous = px;
      const int32_t d0 = std::abs(px[0] - t[0]), d1 = std::abs(px[1] - t[1]),
                    d2 = std::abs(px[2] - t[2]);
      int32_t& m = minSquares[d0 + d1 + d2];
      m = std::min(m, d0 * d0 + d1 * d1 + d2 * d2);
    }
  }
  double best = -2.0;
  for (int32_t s1 = 0; s1 <= SimilarityTest::kMaxSum; ++s1) {
    if (minSquares[s1] != INT32_MAX) best = std::max(best, SimilarityOfSums(s1, minSquares[s1]));
  }
  return best;
}

// A sample of the pixels first, for a similarity some pixel reaches; then
// only the pixels that could pass FindColor's own test at that similarity
// (every channel within its largest channel difference) and whose color is
// not the best one's at the start of their row are measured. Any other
// pixel is less similar than the sample's best, or exactly as similar as
// the best so far.
double BestSimilarity(const PixelImage& image, const ColorTarget& target, int32_t c0,
                      int32_t c1, int32_t r0, int32_t r1) {
  double best = -2.0;
  uint32_t bestColor = 0;
  const auto measure = [&](const uint32_t* row, int32_t c) {
    const double similarity = ColorSimilarity(target.bytes, PixelBytes(row, c));
    if (similarity > best) {
      best = similarity;
      bestColor = row[c] & 0x00FFFFFFu;
    }
  };
  for (int32_t r = r0; r <= r1; r += 8) {
    for (int32_t c = c0; c <= c1; c += 61) measure(RowAt(image, r), c);
  }
  const SimilarityTest test(LargestThresholdFor(best));
  const int32_t bound = test.maxChannelDifference() < 0 ? 255 : test.maxChannelDifference();
  for (int32_t r = r0; r <= r1; ++r) {
    const uint32_t* row = RowAt(image, r);
    MeasureNearOthers(row, c0, c1, target, bound, bestColor,
                      [&](int32_t c) { measure(row, c); });
  }
  return best;
}

namespace {

// What came closest: the most similar pixel the walk reads, and the walk
// again at the largest threshold it passes.
FindColorEvidence ExplainFindColor(const PixelImage& image, const FindColorCall& call) {
  FindColorEvidence e;
  e.captured = true;
  e.empty = EmptyWalkOf(call.left, call.top, call.right, call.bottom, call.direct);
  if (e.empty != EmptyWalk::kNone) return e;
  e.target = ParseColorTarget(call.color.c_str());
  // The walk reads the image lines its coordinates clamp to.
  e.bestSimilarity = BestSimilarity(
      image, e.target, ScreenLineOf(IntoImage(call.left, image.originX), image.width),
      ScreenLineOf(IntoImage(call.right, image.originX), image.width),
      ScreenLineOf(IntoImage(call.top, image.originY), image.height),
      ScreenLineOf(IntoImage(call.bottom, image.originY), image.height));
  const int32_t order = ScanOrderOf(call.direct);
  e.at = FindColorInImage(image, call.left, call.top, call.right, call.bottom, e.target, order,
                          LargestThresholdFor(e.bestSimilarity));
  if (!e.at.found) return e;
  const uint8_t* px = PixelAt(image, e.at.x, e.at.y);
  std::copy(px, px + 3, e.color);
  e.similarityAt = ColorSimilarity(e.target.bytes, px);
  // No pixel walked before `at` passes at the lower threshold, so none does
  // at this one: the walk still answers `at`, and `at` fails any higher one.
  e.threshold = LargestThresholdFor(e.similarityAt);
  return e;
}

}  // namespace

FindColorOutcome RunFindColor(Platform& platform, const FindColorCall& call, const Ask& ask) {
  FindColorOutcome outcome;
  const PixelImage image = TakeScreenRegion(platform, call.left, call.top, call.right, call.bottom);
  if (image.holds()) {
    const ColorTarget target = ParseColorTarget(call.color.c_str());
    outcome.found = FindColorInImage(image, call.left, call.top, call.right, call.bottom, target,
                                     ScanOrderOf(call.direct), call.similarity);
  }
  outcome.answer = FormatFoundPoint(outcome.found);
  if (ask.explain) {
    outcome.evidence = image.holds() ? ExplainFindColor(image, call) : FindColorEvidence();
  }
  return outcome;
}

}  // namespace vesk
