/*
 * Walks the points of an inclusive rectangle in one of four raster orders. Set stores the edges
 * and builds a start, a current and an end iterator of one class; Begin copies the start into the
 * current one, and the caller steps that with Next until its row equals the end's. The iterators
 * refer to the range's own edges, so they must not outlive it.
 */
#include "point_range.h"

#include <algorithm>
#include <new>

namespace vesk {

namespace {

// Row and column steps in 32-bit wrapping arithmetic: the end marker of a
// rectangle at the edge of the 32-bit range sits one step beyond it.
int32_t Inc(int32_t v) {
  // Unsigned addition wraps by definition, where signed overflow would be undefined.
  return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u);
}
int32_t Dec(int32_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(v) - 1u);
}

}  // namespace

class CPointLT : public CPointBase {
 public:
  using CPointBase::CPointBase;
  void Next() override {
    // Testing before the step keeps x inside the row even when right is INT32_MAX. With columns 2
    // to 4, (4, 7) is followed by (2, 8).
    if (x == rect.right) {
      y = Inc(y);
      x = rect.left;
    } else {
      x = Inc(x);
    }
  }
};

class CPointLB : public CPointBase {
 public:
  using CPointBase::CPointBase;
  void Next() override {
    if (x == rect.right) {
      // Leaving the top row lands on top - 1, the end marker's row.
      y = Dec(y);
      x = rect.left;
    } else {
      x = Inc(x);
    }
  }
};

class CPointRT : public CPointBase {
 public:
  using CPointBase::CPointBase;
  void Next() override {
    if (x == rect.left) {
      y = Inc(y);
      x = rect.right;
    } else {
      x = Dec(x);
    }
  }
};

class CPointRB : public CPointBase {
 public:
  using CPointBase::CPointBase;
  void Next() override {
    if (x == rect.left) {
      y = Dec(y);
      x = rect.right;
    } else {
      x = Dec(x);
    }
  }
};

namespace {

template <class Point>
bool MakePoints(const RangeEdges& edges, int32_t bx, int32_t by, int32_t ex,
                int32_t ey, std::unique_ptr<CPointBase>& begin,
                std::unique_ptr<CPointBase>& current,
                std::unique_ptr<CPointBase>& end) {
  // A failed allocation yields null instead of throwing, and the false result makes Set clear the
  // range.
  begin.reset(new (std::nothrow) Point(edges, bx, by));
  current.reset(new (std::nothrow) Point(edges, bx, by));
  end.reset(new (std::nothrow) Point(edges, ex, ey));
  return begin && current && end;
}

}  // namespace

void PointRange::Set(int32_t left, int32_t top, int32_t right, int32_t bottom,
                     int32_t order) {
  edges_.left = left;
  edges_.top = top;
  edges_.right = std::max(left, right);
  edges_.bottom = std::max(top, bottom);
  // Drops the previous walk first, so each early return below leaves the range empty.
  Clear();
  // The raster orders are defined for ordered rectangles; bottom = top - 1
  // is the one reversed form they walk (as empty).
  if (right < left) return;
  // Widened to 64 bits because top - 1 would overflow at INT32_MIN.
  if (static_cast<int64_t>(bottom) < static_cast<int64_t>(top) - 1) return;
  const int32_t L = left, T = top, R = right, B = bottom;
  bool made = false;
  switch (order) {
    case 0:
      // Rows 3 to 5 put the end marker in row 6; with bottom = 2 it falls in row 3, where the walk
      // starts, so nothing is visited.
      made = MakePoints<CPointLT>(edges_, L, T, R, Inc(B), beginPoint,
                                  currentPoint, endPoint);
      break;
    case 1:
      made = MakePoints<CPointLB>(edges_, L, B, R, Dec(T), beginPoint,
                                  currentPoint, endPoint);
      break;
    case 2:
      made = MakePoints<CPointRT>(edges_, R, T, L, Inc(B), beginPoint,
                                  currentPoint, endPoint);
      break;
    case 3:
      made = MakePoints<CPointRB>(edges_, R, B, L, Dec(T), beginPoint,
                                  currentPoint, endPoint);
      break;
    default:
      return;
  }
  if (!made) Clear();  // a range that lacks an iterator walks as empty
}

void PointRange::SetFromPoint(int32_t x, int32_t y, int32_t width,
                              int32_t height) {
  const auto lastOf = [](int32_t start, int32_t size) {
    // Summed in 64 bits: start INT32_MAX - 1 with size 5 is cut to INT32_MAX.
    const int64_t last = static_cast<int64_t>(start) + size - 1;
    return static_cast<int32_t>(std::min<int64_t>(last, INT32_MAX));
  };
  // Order -1 matches no case in Set, so the edges are stored but no iterators are made.
  if (width < 1 || height < 1) {
    // No point: a reversed rectangle, walked as empty.
    Set(x, y, x, y, -1);
    return;
  }
  Set(x, y, lastOf(x, width), lastOf(y, height), 0);
}

CPointBase* PointRange::Begin() {
  if (Empty()) return nullptr;
  // The same object is returned each time, so a second Begin rewinds a walk in progress.
  currentPoint->Assign(*beginPoint);
  return currentPoint.get();
}

CPointBase* PointRange::End() { return Empty() ? nullptr : endPoint.get(); }

void PointRange::Clear() {
  beginPoint.reset();
  currentPoint.reset();
  endPoint.reset();
}

}  // namespace vesk
