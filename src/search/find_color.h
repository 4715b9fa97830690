// FindColor: the first pixel of a color in a screen rectangle, walked in one
// of four scan orders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "capture/evidence.h"
#include "capture/platform.h"
#include "capture/point_text.h"
#include "color/similarity.h"

namespace vesk {

// The scan order that nDirect names: nDirect % 4, truncated toward zero; a
// negative remainder names none (-1).
int32_t ScanOrderOf(int32_t direct);

// The walk of FindColor over one image: the first point of the rectangle
// (left, top) .. (right, bottom), in scan order `order`, whose pixel (read
// with PixelAt) is similar to the target at the threshold. It gives exactly
// the answer of the point-by-point walk, in time bounded by the screen's size
// rather than the rectangle's. The image is the whole screen, or the region
// of the rectangle's walk (TakeScreenRegion). A reversed rectangle (right < left or
// bottom < top) and an order outside 0..3 find nothing.
FoundPoint FindColorInImage(const PixelImage& image, int32_t left, int32_t top,
                            int32_t right, int32_t bottom,
                            const ColorTarget& target, int32_t order,
                            float threshold);

// A point found in image coordinates (IntoImage), back in screen
// coordinates.
FoundPoint MovedOutOfImage(const PixelImage& image, FoundPoint point);

// The largest similarity to the target of the pixels of image columns
// c0..c1 and rows r0..r1 (c0 <= c1, r0 <= r1, all on the image): every
// pixel measured (the reference), and the same figure measuring only the
// pixels that could beat the best of a sample (MeasureNearOthers,
// row_kernels.h).
double BestSimilarityPlain(const PixelImage& image, const ColorTarget& target, int32_t c0,
                           int32_t c1, int32_t r0, int32_t r1);
double BestSimilarity(const PixelImage& image, const ColorTarget& target, int32_t c0,
                      int32_t c1, int32_t r0, int32_t r1);

// Why a walk of the whole-screen family visits no point.
enum class EmptyWalk {
  kNone,
  kNoScanOrder,        // nDirect names no scan order
  kReversed,           // right < left or bottom < top
  kBlockBelowOne,      // FindColorBlock: a width or height below 1
  kBlockLargerThanRect,
  kNoScreenPixel,      // FindColorBlock: no pixel of the rectangle lies on the screen
};

// Why the walk of (left, top) .. (right, bottom) in the order nDirect
// names is empty, or kNone.
EmptyWalk EmptyWalkOf(int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t direct);

// FindColor(nLeft, nTop, nRight, nBottom, ptszColor, nDirect, fSimilarity).
struct FindColorCall {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::string color;
  int32_t direct = 0;
  float similarity = 1.0f;
};

// What came closest, from the call's own image: the most similar pixel the
// walk reads, and where FindColor answers at the largest threshold that
// pixel passes.
struct FindColorEvidence {
  bool captured = false;
  EmptyWalk empty = EmptyWalk::kNone;
  ColorTarget target;
  double bestSimilarity = 0.0;
  float threshold = 0.0f;   // the largest threshold at which `at` is the answer
  FoundPoint at;            // FindColor's answer at `threshold`
  uint8_t color[3] = {0, 0, 0};  // its pixel's blue, green, red
  double similarityAt = 0.0;
};

struct FindColorOutcome {
  std::string answer;  // what FindColor answers: "x|y" or "-1|-1"
  FoundPoint found;    // the same point
  std::optional<FindColorEvidence> evidence;  // with ask.explain
};

// The method: one image of the screen lines the walk reads (TakeScreenRegion),
// then the walk. "-1|-1" when the image cannot be taken or nothing is found.
FindColorOutcome RunFindColor(Platform& platform, const FindColorCall& call,
                              const Ask& ask = Ask());

}  // namespace vesk
