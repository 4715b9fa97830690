// The reference walk of the scan orders, kept with the tests: the plain
// point-by-point iteration that the screen-bounded scans of search/ are
// compared with. The methods do not use it.
//
// Scan orders over an inclusive rectangle: a range with first, current and
// end point iterators of one of four raster orders.
//   0 CPointLT: from the top-left, rows down, each row left to right
//   1 CPointLB: from the bottom-left, rows up, each row left to right
//   2 CPointRT: from the top-right, rows down, each row right to left
//   3 CPointRB: from the bottom-right, rows up, each row right to left
// A walk ends when the current row reaches the end marker's row (one beyond
// the last row); rows step in 32-bit wrapping arithmetic, so a rectangle that
// touches INT32_MAX (order 0, 2) or INT32_MIN (order 1, 3) still ends after
// its last row. A rectangle spanning every row from INT32_MIN to INT32_MAX has
// its end marker in its first row, and walks as empty.
#pragma once

#include <cstdint>
#include <memory>

namespace vesk {

struct RangeEdges {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

class CPointBase {
 public:
  CPointBase(const RangeEdges& edges, int32_t x, int32_t y)
      : x(x), y(y), rect(edges) {}
  virtual ~CPointBase() = default;

  virtual void Next() = 0;
  // Takes over the position of another iterator of the same class.
  virtual CPointBase& Assign(const CPointBase& other) {
    x = other.x;
    y = other.y;
    return *this;
  }

  int32_t GetX() const { return x; }
  int32_t GetY() const { return y; }
  // Iterators differ when their rows differ; columns are not compared.
  bool operator!=(const CPointBase& other) const { return y != other.y; }

 protected:
  int32_t x;
  int32_t y;
  const RangeEdges& rect;
};

class CPointLT;
class CPointLB;
class CPointRT;
class CPointRB;

class PointRange {
 public:
  PointRange() = default;
  virtual ~PointRange() = default;
  PointRange(const PointRange&) = delete;
  PointRange& operator=(const PointRange&) = delete;

  // Stores the rectangle (right = max(left, right), bottom = max(top,
  // bottom)) and makes the iterators of `order`; an order outside 0..3 makes
  // none, and the walk is empty. A reversed rectangle (right < left, or
  // bottom < top - 1) also makes none: its walk is empty. bottom = top - 1
  // makes the iterators, and its walk is empty by the row test.
  void Set(int32_t left, int32_t top, int32_t right, int32_t bottom,
           int32_t order);
  // The width x height rectangle whose top-left is (x, y), in order 0. A
  // width or height below 1 gives an empty walk; edges beyond INT32_MAX are
  // cut at INT32_MAX.
  void SetFromPoint(int32_t x, int32_t y, int32_t width, int32_t height);
  // Restarts the walk: the current iterator at the first point. Null when the
  // range has no iterators (an empty walk).
  CPointBase* Begin();
  CPointBase* End();
  void Clear();
  bool Empty() const { return !beginPoint || !currentPoint || !endPoint; }

  const RangeEdges& edges() const { return edges_; }

 private:
  RangeEdges edges_;
  std::unique_ptr<CPointBase> beginPoint;
  std::unique_ptr<CPointBase> currentPoint;
  std::unique_ptr<CPointBase> endPoint;
};

}  // namespace vesk
