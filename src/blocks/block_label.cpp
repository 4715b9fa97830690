#include "blocks/block_label.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <type_traits>

#include "blocks/grid_pages.h"
#include "blocks/label_kernels.h"

namespace vesk {

uint64_t LabelGridLimit(int32_t screenWidth, int32_t screenHeight) {
  // A rectangle on the screen is at most the screen's size: W + 3 columns of
  // at most width + 2, and likewise for the rows.
  const uint64_t w = screenWidth > 0 ? static_cast<uint64_t>(screenWidth) : 0;
  const uint64_t h = screenHeight > 0 ? static_cast<uint64_t>(screenHeight) : 0;
  return std::max(kMaxLabelGridCells, (w + 2) * (h + 2));
}

bool LabelGrid::SizeFor(int32_t left, int32_t top, int32_t right,
                        int32_t bottom, uint64_t maxCells, int64_t& columns,
                        int64_t& rows) {
  columns = 0;
  rows = 0;
  if (right < left || bottom < top) return false;
  // At most 2^32 - 1 each, so W + 3 and H + 3 are exact in 64 bits; their
  // product could wrap, so it is compared by division.
  const int64_t w = static_cast<int64_t>(right) - left;
  const int64_t h = static_cast<int64_t>(bottom) - top;
  const uint64_t c = static_cast<uint64_t>(w) + 3;
  const uint64_t r = static_cast<uint64_t>(h) + 3;
  if (c > maxCells / r) return false;
  columns = static_cast<int64_t>(c);
  rows = static_cast<int64_t>(r);
  return true;
}

void CellArray::Release::operator()(int32_t* cells) const {
  if (mappedBytes > 0) {
    UnmapGridPages(cells, mappedBytes);
    return;
  }
  delete[] cells;
}

bool CellArray::Fit(uint64_t n) {
  return (cells_ && n <= count_) || Allocate(n);
}

bool CellArray::Allocate(uint64_t n) {
  Free();
  if (n == 0 || n > SIZE_MAX / sizeof(int32_t)) return false;
  const size_t bytes = static_cast<size_t>(n) * sizeof(int32_t);
  if (bytes >= kGridPagesFrom) {
    size_t mapped = 0;
    if (void* pages = MapGridPages(bytes, mapped)) {
      cells_ = std::unique_ptr<int32_t[], Release>(static_cast<int32_t*>(pages), Release(mapped));
    }
  }
  if (!cells_) {
    cells_ = std::unique_ptr<int32_t[], Release>(new (std::nothrow) int32_t[static_cast<size_t>(n)]);
  }
  if (!cells_) return false;
  count_ = n;
  return true;
}

class LabelWork {
 public:
  std::atomic<bool> held{false};  // by a call
  std::unique_ptr<uint64_t[]> bits;  // MatchBits
  size_t bitWords = 0;
  CellArray runs;                    // RunComponents
  CellArray grid;                    // the walks of the uncertain components

  size_t Bytes() const { return bitWords * sizeof(uint64_t) + runs.bytes() + grid.bytes(); }
  void Free() {
    bits.reset();
    bitWords = 0;
    runs.Free();
    grid.Free();
  }
};

std::shared_ptr<LabelWork> KeptLabelWork(Platform& platform) {
  return std::static_pointer_cast<LabelWork>(
      platform.Kept(KeptSlot::kBlockLabelling, []() -> std::shared_ptr<void> {
        try {
          return std::make_shared<LabelWork>();
        } catch (const std::bad_alloc&) {
          return nullptr;
        }
      }));
}

bool LabelGrid::Allocate(int64_t columns, int64_t rows) {
  columns_ = 0;
  rows_ = 0;
  if (columns <= 0 || rows <= 0 ||
      static_cast<uint64_t>(columns) > UINT64_MAX / static_cast<uint64_t>(rows) ||
      !cells_.Allocate(static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows)))
    return false;
  columns_ = columns;
  rows_ = rows;
  return true;
}

namespace {

// The match test of one call, remembered per color. It only replays answers
// of IsColorSimilar for the same three bytes, so it answers exactly as the
// test itself would; runs of one color cost one comparison.
class MatchMemo {
 public:
  MatchMemo(const ColorTarget& target, float threshold)
      : target_(target), threshold_(threshold) {
    std::fill(std::begin(keys_), std::end(keys_), kNoKey);
  }

  // 0 for a matching pixel, -1 for one that does not match: the grid value
  // of the pixel before any walk.
  int32_t CellFor(const uint32_t* pixel) {
    const uint32_t key = *pixel & 0x00FFFFFFu;
    if (key == recent_.lastKey) return recent_.lastCell;
    int32_t cell;
    if (key == recent_.otherKey) {
      cell = recent_.otherCell;
    } else {
      const uint32_t slot = (key * 2654435761u) >> (32 - kSlotBits);
      if (keys_[slot] != key) {
        keys_[slot] = key;
        cellOf_[slot] =
            IsColorSimilar(target_.bytes, reinterpret_cast<const uint8_t*>(pixel), threshold_)
                ? 0
                : -1;
      }
      cell = cellOf_[slot];
    }
    recent_.otherKey = recent_.lastKey;
    recent_.otherCell = recent_.lastCell;
    recent_.lastKey = key;
    recent_.lastCell = cell;
    return cell;
  }

  // CellFor of `n` pixels. Four at a time that are all of the last two
  // colors seen cost two comparisons.
  void FillRow(const uint32_t* p, int64_t n, int32_t* out) {
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
      if (!CellsOfTwoColors4(p + i, recent_, out + i)) {
        for (int64_t j = i; j < i + 4; ++j) out[j] = CellFor(p + j);
      }
    }
    for (; i < n; ++i) out[i] = CellFor(p + i);
  }

  // The match bits of 64 pixels when all are of the last two colors seen;
  // false otherwise (nothing looked up).
  bool MatchBits64(const uint32_t* p, uint64_t& bits) const {
    return MatchBitsOfTwoColors64(p, recent_, bits);
  }

 private:
  static constexpr int kSlotBits = 12;
  static constexpr uint32_t kNoKey = 0xFFFFFFFFu;  // no 24-bit color
  ColorTarget target_;
  float threshold_;
  // The last two colors looked up, the last first; they never hold the same
  // key but kNoKey.
  TwoColorCells recent_{kNoKey, -1, kNoKey, -1};
  uint32_t keys_[1u << kSlotBits];
  int8_t cellOf_[1u << kSlotBits] = {};
};

bool ImageIsReadable(const PixelImage& image) {
  return image.holds() && image.width > 0 && image.height > 0;
}

// A rectangle in the image's own coordinates (screen position less the
// image's origin), 64 bits wide so that no edge can wrap.
struct ImageRect {
  int64_t left, top, right, bottom;
};

// Whether any pixel of image column `column`, rows `top` to `bottom`
// (inside the image), or of image row `row`, columns `left` to `right`,
// matches.
bool ColumnMatches(const PixelImage& image, int64_t column, int64_t top,
                   int64_t bottom, MatchMemo& memo) {
  for (int64_t y = top; y <= bottom; ++y)
    if (memo.CellFor(image.Row(y) + column) == 0) return true;
  return false;
}
bool RowMatches(const PixelImage& image, int64_t row, int64_t left,
                int64_t right, MatchMemo& memo) {
  const uint32_t* line = image.Row(row);
  for (int64_t x = left; x <= right; ++x)
    if (memo.CellFor(line + x) == 0) return true;
  return false;
}

// Cuts back to the image every side of `rect` that reaches past it while
// the image's edge pixels on that side, over the rectangle's span, do not
// match. Past the right edge every position reads the image's last column
// (of its clamped row), so that band of the rectangle matches nowhere when
// that column does not, over the rows the rectangle covers; likewise below
// the bottom edge with the last row, and left of and above the image with
// column and row 0. A band that matches nowhere is -1 in every cell, as the
// grid's border is: no walk labels it, enters it or merges through it, and
// the scan opens no piece in it. So the labelling of the cut rectangle gives
// the same pieces, in the same order, with the same bounds. The spans are
// those of the uncut rectangle; cutting one side leaves the clamped span of
// the others as it was.
void CutCleanBands(const PixelImage& image, ImageRect& rect, MatchMemo& memo) {
  const int64_t lastColumn = image.width - 1;
  const int64_t lastRow = image.height - 1;
  const int64_t spanLeft = std::clamp<int64_t>(rect.left, 0, lastColumn);
  const int64_t spanRight = std::clamp<int64_t>(rect.right, 0, lastColumn);
  const int64_t spanTop = std::clamp<int64_t>(rect.top, 0, lastRow);
  const int64_t spanBottom = std::clamp<int64_t>(rect.bottom, 0, lastRow);
  if (rect.right > lastColumn && !ColumnMatches(image, lastColumn, spanTop, spanBottom, memo))
    rect.right = lastColumn;
  if (rect.left < 0 && !ColumnMatches(image, 0, spanTop, spanBottom, memo)) rect.left = 0;
  if (rect.bottom > lastRow && !RowMatches(image, lastRow, spanLeft, spanRight, memo))
    rect.bottom = lastRow;
  if (rect.top < 0 && !RowMatches(image, 0, spanLeft, spanRight, memo)) rect.top = 0;
}

// The rows of the rectangle as grid cells: 0 for a pixel that matches, -1
// for one that does not. Positions are read with PixelAt's clamping: left of
// the screen column 0, at or past its right edge the last column, and
// likewise for rows.
class RectRows {
 public:
  RectRows(const PixelImage& image, const ImageRect& rect, MatchMemo& memo)
      : image_(image), memo_(memo), top_(rect.top), width_(rect.right - rect.left + 1) {
    beforeScreen_ = std::clamp<int64_t>(-rect.left, 0, width_);
    firstOnScreen_ = std::max<int64_t>(rect.left, 0);
    const int64_t lastOnScreen = std::min<int64_t>(rect.right, image.width - 1);
    onScreen_ = std::max<int64_t>(0, lastOnScreen - firstOnScreen_ + 1);
  }

  // The image row that row y of the rectangle (0 its top row) reads.
  int64_t ImageRowOf(int64_t y) const {
    const int64_t r = top_ + y;
    return r < image_.height ? (r < 0 ? 0 : r) : image_.height - 1;
  }

  // Writes the match bits of a row of the rectangle that reads image row
  // `imageRow` (bit x % 64 of word x / 64 for pixel x; the bits past the
  // width clear), with `cells` room for the row's cells. Words of 64 pixels
  // on the screen that are all of the last two colors seen are written from
  // the pixels; the rest from the cells.
  void WriteBits(int64_t imageRow, int32_t* cells, uint64_t* bits) {
    int64_t x = 0;
    if (beforeScreen_ == 0 && onScreen_ >= 64) {
      const uint32_t* p = image_.Row(imageRow) + firstOnScreen_;
      for (; x + 64 <= onScreen_; x += 64) {
        if (memo_.MatchBits64(p + x, bits[x / 64])) continue;
        memo_.FillRow(p + x, 64, cells);
        PackZeroCells(cells, 64, bits + x / 64);
      }
    }
    if (x == width_) return;
    Write(imageRow, cells, x);
    PackZeroCells(cells, static_cast<size_t>(width_ - x), bits + x / 64);
  }

  // Writes the cells of a row of the rectangle that reads image row
  // `imageRow`, one a pixel of the rectangle's width from pixel `from` on.
  void Write(int64_t imageRow, int32_t* out, int64_t from = 0) {
    const uint32_t* rowStart = image_.Row(imageRow);
    const int64_t before = std::max<int64_t>(beforeScreen_ - from, 0);
    if (before > 0) std::fill(out, out + before, memo_.CellFor(rowStart));
    out += before;
    const int64_t onFrom = std::clamp<int64_t>(from - beforeScreen_, 0, onScreen_);
    memo_.FillRow(rowStart + firstOnScreen_ + onFrom, onScreen_ - onFrom, out);
    out += onScreen_ - onFrom;
    const int64_t after = width_ - std::max(from, beforeScreen_ + onScreen_);
    if (after > 0) std::fill(out, out + after, memo_.CellFor(rowStart + image_.width - 1));
  }

 private:
  const PixelImage& image_;
  MatchMemo& memo_;
  int64_t top_, width_;
  // Pixels left of the screen, the first on it, on it; the rest lie right of it.
  int64_t beforeScreen_, firstOnScreen_, onScreen_;
};

// Writes the grid as it stands before the first walk: the border -1, every
// pixel of the rectangle 0 when it matches and -1 when it does not. A pixel
// that does not match is never labelled, and a walk would write -1 to it on
// its first visit, so deciding it up front changes no label, bound or merge;
// it lets every pixel be tested once, in memory order.
void FillMatchGrid(RectRows& rectRows, LabelGrid& grid) {
  const int64_t columns = grid.columns();
  const int64_t rows = grid.rows();
  int32_t* cells = grid.cells();
  std::fill(cells, cells + columns, -1);
  std::fill(cells + (rows - 1) * columns, cells + rows * columns, -1);
  int64_t previousImageRow = -1;
  for (int64_t row = 1; row < rows - 1; ++row) {
    int32_t* line = cells + row * columns;
    const int64_t imageRow = rectRows.ImageRowOf(row - 1);
    if (imageRow == previousImageRow) {
      std::memcpy(line, line - columns, static_cast<size_t>(columns) * sizeof(int32_t));
      continue;
    }
    previousImageRow = imageRow;
    line[0] = -1;
    line[columns - 1] = -1;
    rectRows.Write(imageRow, line + 1);
  }
}

// The eight neighbours in the order a step visits them.
struct Neighbour {
  int32_t dx, dy;
};
constexpr Neighbour kNeighbours[8] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                      {0, 1},   {1, -1}, {1, 0},  {1, 1}};

// What the stack keeps of an expanded ancestor of the current step: the
// neighbour (0 to 7) through which the walk went on from it. Its cell and
// position are the child's less that neighbour's offset, and it resumes
// with the neighbour after.
using Frame = uint8_t;

// The state of one piece's walk, in grid coordinates.
struct Walk {
  int32_t label;
  int32_t mergeLabel;
  int32_t minColumn, minRow, maxColumn, maxRow;
};

// The depth-first walk of one piece from the cell `start`, with an explicit
// stack in place of recursion. The step being expanded is held in locals
// (its cell, its position and the neighbour it visits next); the stack holds
// one frame for each of its expanded ancestors, so the depth of the current
// step is the number of frames. Neighbours are visited in the order of
// kNeighbours, each cell read when its turn comes: a 0 is labelled and,
// while its depth stays below `depthLimit`, becomes the current step, whose
// neighbours all come before its parent's next one; the label of an earlier
// piece becomes the merge label (the last one met wins). That is the order
// of the recursive walk, step for step.
void FillPiece(int32_t* cells, int64_t columns, Frame* stack, int32_t depthLimit,
               size_t start, int32_t column, int32_t row, Walk& walk) {
  const ptrdiff_t c = static_cast<ptrdiff_t>(columns);
  auto offset = [c](int k) { return kNeighbours[k].dy * c + kNeighbours[k].dx; };
  // All state in locals, so that the stores into the grid and the stack
  // cannot be taken to change it.
  const int32_t label = walk.label;
  int32_t merge = walk.mergeLabel;
  // `start` is the first cell still 0 in row order (the scan opens pieces
  // there), so every cell the walk labels lies in its row or below: the
  // piece's top is that row.
  const int32_t minRow = row;
  int32_t minColumn = column, maxColumn = column, maxRow = row;
  int32_t* cell = cells + start;
  int32_t depth = 0;
  *cell = label;

  // Visits neighbour K of the current step; true when the walk went on into
  // it (it is the current step now).
  auto visit = [&](auto neighbour) {
    constexpr int K = decltype(neighbour)::value;
    // The neighbour's row first, then its column in it: the row's address
    // moves with the step, so only the row length stays in a register.
    int32_t* const rowOfN = kNeighbours[K].dy < 0 ? cell - c : kNeighbours[K].dy > 0 ? cell + c : cell;
    int32_t* const n = rowOfN + kNeighbours[K].dx;
    const int32_t v = *n;
    if (v != 0) {
      // The label of an earlier piece, 1 .. label - 1: not -1 (the largest
      // unsigned value) nor its own.
      if (static_cast<uint32_t>(v) < static_cast<uint32_t>(label)) merge = v;
      return false;
    }
    *n = label;
    const int32_t nc = column + kNeighbours[K].dx;
    const int32_t nr = row + kNeighbours[K].dy;
    // A step to the left can only lower the left bound, one to the right
    // only raise the right one, one down only the bottom; the top is the
    // first cell's row (see above).
    if constexpr (kNeighbours[K].dx < 0) minColumn = std::min(minColumn, nc);
    if constexpr (kNeighbours[K].dx > 0) maxColumn = std::max(maxColumn, nc);
    if constexpr (kNeighbours[K].dy > 0) maxRow = std::max(maxRow, nr);
    if (depth + 1 >= depthLimit) return false;  // labelled, not expanded
    stack[depth++] = static_cast<Frame>(K);
    cell = n;
    column = nc;
    row = nr;
    return true;
  };
  using N0 = std::integral_constant<int, 0>;
  using N1 = std::integral_constant<int, 1>;
  using N2 = std::integral_constant<int, 2>;
  using N3 = std::integral_constant<int, 3>;
  using N4 = std::integral_constant<int, 4>;
  using N5 = std::integral_constant<int, 5>;
  using N6 = std::integral_constant<int, 6>;
  using N7 = std::integral_constant<int, 7>;

  int next = depthLimit > 0 ? 0 : 8;  // the neighbour the current step visits next
  for (;;) {
    switch (next) {
      case 0: if (visit(N0{})) { next = 0; continue; } [[fallthrough]];
      case 1: if (visit(N1{})) { next = 0; continue; } [[fallthrough]];
      case 2: if (visit(N2{})) { next = 0; continue; } [[fallthrough]];
      case 3: if (visit(N3{})) { next = 0; continue; } [[fallthrough]];
      case 4: if (visit(N4{})) { next = 0; continue; } [[fallthrough]];
      case 5: if (visit(N5{})) { next = 0; continue; } [[fallthrough]];
      case 6: if (visit(N6{})) { next = 0; continue; } [[fallthrough]];
      case 7: if (visit(N7{})) { next = 0; continue; } [[fallthrough]];
      default: break;
    }
    // Every neighbour of the current step visited: back to its parent.
    if (depth == 0) break;
    const int k = stack[--depth];
    cell -= offset(k);
    column -= kNeighbours[k].dx;
    row -= kNeighbours[k].dy;
    next = k + 1;
  }
  walk.mergeLabel = merge;
  walk.minColumn = minColumn;
  walk.maxColumn = maxColumn;
  walk.minRow = minRow;
  walk.maxRow = maxRow;
}

// The labelled area of a request: the rectangle with its clean bands cut,
// in image coordinates, the screen position of its first pixel, and the
// columns and rows of its grid (border included).
struct LabelArea {
  ImageRect rect{0, 0, -1, -1};
  int64_t left = 0, top = 0;
  int64_t columns = 0, rows = 0;
  bool empty = true;  // no pixel to label

  int64_t width() const { return columns - 2; }
  int64_t height() const { return rows - 2; }
  // Screen bounds of pixels x0..x1, y0..y1 of the rectangle.
  BlockBounds Bounds(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
    BlockBounds b;
    b.left = static_cast<int32_t>(left + x0);
    b.top = static_cast<int32_t>(top + y0);
    b.right = static_cast<int32_t>(left + x1);
    b.bottom = static_cast<int32_t>(top + y1);
    return b;
  }
};

// What every labelling does first: the image checked, the match memo made,
// the clean bands cut and the grid's size checked against the limit.
LabelStatus PrepareArea(const PixelImage& image, const LabelRequest& request,
                        std::unique_ptr<MatchMemo>& memo, LabelArea& area) {
  if (!ImageIsReadable(image)) return LabelStatus::kBadImage;
  if (request.right < request.left || request.bottom < request.top)
    return LabelStatus::kOk;  // an inverted rectangle holds no block
  memo.reset(new (std::nothrow) MatchMemo(request.target, request.threshold));
  if (!memo) return LabelStatus::kNoMemory;
  ImageRect& rect = area.rect;
  rect = ImageRect{int64_t{request.left} - image.originX, int64_t{request.top} - image.originY,
                   int64_t{request.right} - image.originX,
                   int64_t{request.bottom} - image.originY};
  CutCleanBands(image, rect, *memo);
  if (rect.right < rect.left || rect.bottom < rect.top)
    return LabelStatus::kOk;  // wholly off the image, where nothing matches
  area.left = rect.left + image.originX;
  area.top = rect.top + image.originY;
  if (!LabelGrid::SizeFor(static_cast<int32_t>(area.left), static_cast<int32_t>(area.top),
                          static_cast<int32_t>(rect.right + image.originX),
                          static_cast<int32_t>(rect.bottom + image.originY),
                          request.maxGridCells, area.columns, area.rows))
    return LabelStatus::kGridTooLarge;
  area.empty = false;
  return LabelStatus::kOk;
}

// The scan over a grid whose cells are -1 or 0 outside the walks: every
// cell still 0 (a matching pixel no walk has reached) opens the next piece,
// labels 1, 2, ... in scan order, which is walked and handed to
// `onPiece(walk, column, row)` with the cell it opened at. False from
// onPiece ends the scan, and the scan answers false.
template <class OnPiece>
bool ScanPieces(int32_t* cells, int64_t columns, int64_t rows, Frame* stack,
                int32_t depthLimit, OnPiece&& onPiece) {
  int32_t lastLabel = 0;
  for (int64_t row = 1; row < rows - 1; ++row) {
    int32_t* line = cells + row * columns;
    const int64_t end = columns - 1;
    for (int64_t column = 1; column < end; ++column) {
      // Four cells at a time that are all visited or not matching.
      column = SkipNonzeroCells4(line, column, end);
      if (column >= end) break;
      if (line[column] != 0) continue;
      const int32_t c = static_cast<int32_t>(column);
      const int32_t r = static_cast<int32_t>(row);
      Walk walk{++lastLabel, lastLabel, c, r, c, r};
      FillPiece(cells, columns, stack, depthLimit,
                static_cast<size_t>(row * columns + column), c, r, walk);
      if (!onPiece(walk, c, r)) return false;
    }
  }
  return true;
}

// The walk's stack: one frame an expanded ancestor, depthLimit at most.
std::unique_ptr<Frame[]> WalkStack(int32_t depthLimit) {
  return std::unique_ptr<Frame[]>(new (std::nothrow) Frame[static_cast<size_t>(depthLimit) + 1]);
}

// The labelling as the walks make it, piece by piece: every piece is handed
// to `sink` after its walk (false from the sink: out of memory).
template <class Sink>
LabelStatus Label(const PixelImage& image, const LabelRequest& request,
                  Sink& sink) {
  std::unique_ptr<MatchMemo> memo;
  LabelArea area;
  const LabelStatus status = PrepareArea(image, request, memo, area);
  if (status != LabelStatus::kOk || area.empty) return status;
  LabelGrid grid;
  if (!grid.Allocate(area.columns, area.rows)) return LabelStatus::kNoMemory;
  const int32_t depthLimit = std::max(request.depthLimit, 0);
  const std::unique_ptr<Frame[]> stack = WalkStack(depthLimit);
  if (!stack) return LabelStatus::kNoMemory;
  RectRows rectRows(image, area.rect, *memo);
  FillMatchGrid(rectRows, grid);
  const bool whole = ScanPieces(
      grid.cells(), area.columns, area.rows, stack.get(), depthLimit,
      [&](const Walk& walk, int32_t, int32_t) {
        BlockPiece piece;
        piece.label = walk.label;
        piece.mergeLabel = walk.mergeLabel;
        piece.bounds = area.Bounds(walk.minColumn - 1, walk.minRow - 1, walk.maxColumn - 1,
                                   walk.maxRow - 1);
        return sink(piece);
      });
  return whole ? LabelStatus::kOk : LabelStatus::kNoMemory;
}

// The blocks without walking every piece.
//
// The blocks are the root pieces, and which pieces are roots follows from
// the matching pixels alone wherever a component (a set of matching pixels
// 8-connected inside the rectangle) can be shown to hold one root only:
//
// - Walks never leave the component they start in, and the scan opens a
//   component's pieces at its pixels in scan order, whatever the other
//   components hold. So each component is labelled as if it were alone, and
//   its pieces' merge labels name pieces of the same component.
// - The piece opened at a component's first pixel in scan order is a root:
//   nothing of its component carries a label before it, and its walk reads
//   no pixel of another component.
// - Every other piece P opens at a pixel s that the walks before it left
//   unvisited. All matching pixels before s in scan order carry the labels
//   of earlier pieces by then (each was visited or opened a piece). When the
//   depth limit lets the first step visit its neighbours and one of the
//   neighbours of s that come before it (above left, left, above, above
//   right) matches, P's first step reads an earlier label: P is not a root.
//   A pixel of which none of those four matches opens a row's run that has
//   no matching pixel above it or diagonally at its start ("opens alone").
//   For such a pixel MeetProof may still show from the matching pixels that
//   any piece opened there meets an earlier piece.
// - A piece that met an earlier piece keeps a merge label below its own; the
//   merge labels of a component lead to its roots. With its first piece the
//   only root, every piece of the component is folded into it, and its
//   block is the component's bounding box.
//
// So a component without a run that opens alone but its first, or whose
// other such runs MeetProof settles, is one block, first met at its first
// pixel. The few components where neither holds ("uncertain") are walked
// piece by piece on a grid of their own, which gives their roots exactly as
// the walk over the whole rectangle does.

// The matching pixels of the rectangle, a bit each: bit x % 64 of word
// x / 64 of row y stands for pixel (x, y) of the rectangle.
class MatchBits {
 public:
  // The bits in `work`'s, grown when they are fewer.
  bool Allocate(int64_t width, int64_t height, LabelWork& work) {
    width_ = width;
    height_ = height;
    words_ = WordsFor(static_cast<size_t>(width));
    const uint64_t n = static_cast<uint64_t>(words_) * static_cast<uint64_t>(height);
    if (n > SIZE_MAX / sizeof(uint64_t)) return false;
    if (!work.bits || work.bitWords < n) {
      work.bits.reset();
      work.bitWords = 0;
      work.bits.reset(new (std::nothrow) uint64_t[static_cast<size_t>(n)]);
      if (!work.bits) return false;
      work.bitWords = static_cast<size_t>(n);
    }
    bits_ = work.bits.get();
    return true;
  }
  // The rectangle's rows, each written once.
  bool Fill(RectRows& rectRows) {
    std::unique_ptr<int32_t[]> cells(new (std::nothrow) int32_t[static_cast<size_t>(width_)]);
    if (!cells) return false;
    int64_t previousImageRow = -1;
    for (int64_t y = 0; y < height_; ++y) {
      const int64_t imageRow = rectRows.ImageRowOf(y);
      if (imageRow == previousImageRow) {
        std::memcpy(WritableRow(y), Row(y - 1), words_ * sizeof(uint64_t));
        continue;
      }
      previousImageRow = imageRow;
      rectRows.WriteBits(imageRow, cells.get(), WritableRow(y));
    }
    return true;
  }

  int64_t width() const { return width_; }
  int64_t height() const { return height_; }
  const uint64_t* Row(int64_t y) const { return bits_ + static_cast<size_t>(y) * words_; }
  // False off the rectangle, as the grid's border reads.
  bool At(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return (Row(y)[x >> 6] >> (x & 63) & 1) != 0;
  }

 private:
  uint64_t* WritableRow(int64_t y) { return bits_ + static_cast<size_t>(y) * words_; }

  uint64_t* bits_ = nullptr;
  int64_t width_ = 0, height_ = 0;
  size_t words_ = 0;
};

// Whether any piece that the scan opens at pixel (x, y) of the rectangle
// meets an earlier piece, shown from the matching pixels alone.
//
// When the scan opens a piece at (x, y), every matching pixel before it in
// scan order carries an earlier piece's label; a matching pixel after it is
// still unvisited or carries such a label too, which only the walks before
// could tell. Meets follows the walk as if every matching pixel after
// (x, y) were unvisited. While the real walk reads only pixels that are
// unvisited, its own or not matching, it takes exactly the steps followed
// here; the first pixel it reads otherwise carries an earlier label, and it
// meets an earlier piece there. So when the walk followed here reads a
// matching pixel before (x, y), the real walk meets an earlier piece at that
// read or before it. Gives up (false) past kMostCells labelled pixels, and
// when the walk followed ends without such a read.
class MeetProof {
 public:
  bool Meets(const MatchBits& match, int64_t x, int64_t y, int32_t depthLimit) {
    if (depthLimit <= 0) return false;  // the first step visits no neighbour
    if (++pass_ == 0) {
      std::fill(std::begin(labelled_), std::end(labelled_), 0u);
      pass_ = 1;
    }
    // Every pixel labelled lies within kMostCells - 1 steps of (x, y), every
    // pixel read within kMostCells.
    const auto mark = [&](int64_t px, int64_t py) -> uint32_t& {
      return labelled_[static_cast<size_t>((py - y + kMostCells) * kSide + (px - x + kMostCells))];
    };
    struct Step {
      int64_t x, y;
      int next;  // the neighbour visited next
    };
    Step stack[kMostCells];
    int32_t depth = 0, count = 1;
    Step step{x, y, 0};
    mark(x, y) = pass_;
    for (;;) {
      bool wentOn = false;
      for (int k = step.next; k < 8 && !wentOn; ++k) {
        const int64_t nx = step.x + kNeighbours[k].dx;
        const int64_t ny = step.y + kNeighbours[k].dy;
        if (!match.At(nx, ny)) continue;
        if (ny < y || (ny == y && nx < x)) return true;  // an earlier piece's pixel
        uint32_t& m = mark(nx, ny);
        if (m == pass_) continue;  // labelled by this walk
        if (count == kMostCells) return false;
        m = pass_;
        ++count;
        if (depth + 1 >= depthLimit) continue;  // labelled, not expanded
        step.next = k + 1;
        stack[depth++] = step;
        step = Step{nx, ny, 0};
        wentOn = true;
      }
      if (wentOn) continue;
      if (depth == 0) return false;
      step = stack[--depth];
    }
  }

 private:
  static constexpr int32_t kMostCells = 40;
  static constexpr int32_t kSide = 2 * kMostCells + 1;
  uint32_t labelled_[kSide * kSide] = {};
  uint32_t pass_ = 0;
};

// A component of two runs or more, in pixels of the rectangle.
struct Component {
  int32_t firstX, firstY;  // its first pixel in scan order
  int32_t minX, maxX, maxY;
  bool uncertain;  // a piece opened after its first may be a root
};

// A root found by walking, and where its piece opened (y * width + x).
struct KeyedRoot {
  int64_t key;
  BlockBounds bounds;
};

// A run of a row of the rectangle and the component it belongs to.
struct PlacedRun {
  int32_t first, last, row, component;
};

// The runs of matching pixels of the rectangle's rows, in scan order, joined
// into 8-connected components: a run touches a run of the row above when
// their columns overlap or meet at a corner. Throws std::bad_alloc when the
// memory cannot be had.
class RunComponents {
 public:
  // The runs' arrays in `work`'s cells.
  RunComponents(const MatchBits& match, LabelWork& work) : match_(match), block_(work.runs) {}

  // Finds the runs and joins them; every component's root is its first run.
  void Join() {
    const int64_t height = match_.height();
    const size_t words = WordsFor(static_cast<size_t>(match_.width()));
    rowStart_.assign(static_cast<size_t>(height) + 1, 0);
    uint64_t runs = 0;
    for (int64_t y = 0; y < height; ++y) {
      rowStart_[static_cast<size_t>(y)] = static_cast<size_t>(runs);
      runs += CountRuns(match_.Row(y), words);
    }
    rowStart_[static_cast<size_t>(height)] = static_cast<size_t>(runs);
    if (runs >= INT32_MAX || !block_.Fit(3 * runs + runs / 32 + 1)) throw std::bad_alloc();
    first_ = block_.get();
    last_ = first_ + runs;
    link_ = last_ + runs;
    joined_ = reinterpret_cast<uint32_t*>(link_ + runs);
    std::fill(joined_, joined_ + runs / 32 + 1, 0u);
    for (int64_t y = 0; y < height; ++y) {
      const size_t begin = Begin(y), end = End(y);
      SplitRuns(match_.Row(y), words, first_ + begin, last_ + begin);
      for (size_t j = begin; j < end; ++j) link_[j] = static_cast<int32_t>(j);
      if (y == 0) continue;
      size_t i = Begin(y - 1);
      for (size_t j = begin; j < end; ++j) {
        while (i < begin && last_[i] < first_[j] - 1) ++i;
        for (size_t k = i; k < begin && first_[k] <= last_[j] + 1; ++k) Unite(k, j);
      }
    }
  }

  // Describes the components of two runs or more, numbered in the order of
  // their first runs; a run's link becomes its component's number. One whose
  // runs after the first open alone where MeetProof cannot settle them is
  // marked uncertain. A run joined to no other is a component of its own:
  // its first pixel and its bounds are the run's, and it is certain.
  void Describe(int32_t depthLimit, MeetProof& proof) {
    for (int64_t y = 0; y < match_.height(); ++y) {
      const int32_t row = static_cast<int32_t>(y);
      const size_t above = Begin(y);
      size_t i = y > 0 ? Begin(y - 1) : above;
      for (size_t j = above; j < End(y); ++j) {
        const int32_t a = first_[j], b = last_[j];
        while (i < above && last_[i] < a - 1) ++i;
        if (!Joined(j)) continue;
        // The root is the first run of its component in scan order; every
        // other run links to a run before it, which has its number by now.
        if (link_[j] == static_cast<int32_t>(j)) {
          link_[j] = static_cast<int32_t>(comps_.size());
          comps_.push_back(Component{a, row, a, b, row, false});
          continue;
        }
        const int32_t number = link_[link_[j]];
        link_[j] = number;
        Component& c = comps_[static_cast<size_t>(number)];
        c.minX = std::min(c.minX, a);
        c.maxX = std::max(c.maxX, b);
        c.maxY = row;
        const bool opensAlone = i == above || first_[i] > a + 1;
        if (opensAlone && !c.uncertain && !proof.Meets(match_, a, y, depthLimit)) {
          c.uncertain = true;
          ++uncertain_;
        }
      }
    }
  }

  // Calls onRun(row, first, last, component) for every run in scan order,
  // the component null for a run joined to no other (after Describe).
  template <class OnRun>
  bool ForEachRun(OnRun&& onRun) const {
    for (int64_t y = 0; y < match_.height(); ++y)
      for (size_t j = Begin(y); j < End(y); ++j)
        if (!onRun(static_cast<int32_t>(y), first_[j], last_[j],
                   Joined(j) ? &comps_[static_cast<size_t>(link_[j])] : nullptr))
          return false;
    return true;
  }

  size_t runs() const { return rowStart_.back(); }
  const std::vector<Component>& components() const { return comps_; }
  bool AnyUncertain() const { return uncertain_ > 0; }

  // The runs of the uncertain components, component by component.
  std::vector<PlacedRun> UncertainRuns() const {
    std::vector<PlacedRun> runs;
    ForEachRun([&](int32_t row, int32_t first, int32_t last, const Component* c) {
      if (c && c->uncertain)
        runs.push_back(PlacedRun{first, last, row, static_cast<int32_t>(c - comps_.data())});
      return true;
    });
    std::stable_sort(runs.begin(), runs.end(), [](const PlacedRun& p, const PlacedRun& q) {
      return p.component < q.component;
    });
    return runs;
  }

 private:
  // Runs of a row of bits: a run starts at a set bit whose left neighbour is
  // clear and ends at one whose right neighbour is clear.
  static size_t CountRuns(const uint64_t* row, size_t words) {
    size_t n = 0;
    uint64_t carry = 0;
    for (size_t w = 0; w < words; ++w) {
      const uint64_t v = row[w];
      n += static_cast<size_t>(__builtin_popcountll(v & ~((v << 1) | carry)));
      carry = v >> 63;
    }
    return n;
  }
  static void SplitRuns(const uint64_t* row, size_t words, int32_t* first, int32_t* last) {
    uint64_t carry = 0;
    for (size_t w = 0; w < words; ++w) {
      const uint64_t v = row[w];
      const uint64_t next = w + 1 < words ? row[w + 1] : 0;
      uint64_t starts = v & ~((v << 1) | carry);
      uint64_t ends = v & ~((v >> 1) | (next << 63));
      carry = v >> 63;
      const int32_t base = static_cast<int32_t>(w * 64);
      for (; starts != 0; starts &= starts - 1) *first++ = base + __builtin_ctzll(starts);
      for (; ends != 0; ends &= ends - 1) *last++ = base + __builtin_ctzll(ends);
    }
  }

  size_t Begin(int64_t y) const { return rowStart_[static_cast<size_t>(y)]; }
  size_t End(int64_t y) const { return rowStart_[static_cast<size_t>(y) + 1]; }
  bool Joined(size_t j) const { return (joined_[j / 32] >> (j % 32) & 1) != 0; }

  int32_t Find(int32_t i) {
    while (link_[i] != i) {
      link_[i] = link_[link_[i]];
      i = link_[i];
    }
    return i;
  }
  // Joins the components of runs k and j; the later root is linked to the
  // earlier one.
  void Unite(size_t k, size_t j) {
    joined_[k / 32] |= 1u << (k % 32);
    joined_[j / 32] |= 1u << (j % 32);
    const int32_t a = Find(static_cast<int32_t>(k)), b = Find(static_cast<int32_t>(j));
    if (a < b) {
      link_[b] = a;
    } else if (b < a) {
      link_[a] = b;
    }
  }

  const MatchBits& match_;
  std::vector<size_t> rowStart_;  // runs of row y: rowStart_[y] .. rowStart_[y + 1] - 1
  CellArray& block_;              // the four arrays below
  int32_t* first_ = nullptr;      // columns of each run
  int32_t* last_ = nullptr;
  int32_t* link_ = nullptr;       // parent while joining, then the component's number
  uint32_t* joined_ = nullptr;    // a bit a run: joined to another run
  std::vector<Component> comps_;
  size_t uncertain_ = 0;
};

// Walks the pieces of runs[from, to) on a grid of their own over pixels
// x0..x1, y0..y1 of the rectangle, and appends every root it finds with its
// bounds (the pieces folded into it) and the pixel its piece opened at.
// False when the memory cannot be had.
bool WalkRuns(const std::vector<PlacedRun>& runs, size_t from, size_t to, int32_t x0,
              int32_t y0, int32_t x1, int32_t y1, int32_t depthLimit, Frame* stack,
              const LabelArea& area, CellArray& grid, std::vector<KeyedRoot>& roots) {
  const int64_t columns = int64_t{x1} - x0 + 3, rows = int64_t{y1} - y0 + 3;
  if (!grid.Fit(static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows))) return false;
  int32_t* cells = grid.get();
  std::fill(cells, cells + columns * rows, -1);
  for (size_t i = from; i < to; ++i) {
    int32_t* run = cells + (int64_t{runs[i].row} - y0 + 1) * columns + (runs[i].first - x0 + 1);
    std::fill(run, run + (runs[i].last - runs[i].first + 1), 0);
  }
  // Each piece is folded into its root as soon as its walk ends: its own
  // slot when it met no earlier piece, else the root of its merge label,
  // which is final by then.
  std::vector<size_t> rootOf;  // by label - 1: the root's index in `roots`
  return ScanPieces(cells, columns, rows, stack, depthLimit,
                    [&](const Walk& walk, int32_t column, int32_t row) {
                      const int64_t px = int64_t{x0} + column - 1, py = int64_t{y0} + row - 1;
                      const BlockBounds b = area.Bounds(
                          x0 + walk.minColumn - 1, y0 + walk.minRow - 1,
                          x0 + walk.maxColumn - 1, y0 + walk.maxRow - 1);
                      try {
                        if (walk.mergeLabel == walk.label) {
                          rootOf.push_back(roots.size());
                          roots.push_back(KeyedRoot{py * area.width() + px, b});
                        } else {
                          const size_t root = rootOf[static_cast<size_t>(walk.mergeLabel) - 1];
                          rootOf.push_back(root);
                          BlockBounds& into = roots[root].bounds;
                          into.left = std::min(into.left, b.left);
                          into.top = std::min(into.top, b.top);
                          into.right = std::max(into.right, b.right);
                          into.bottom = std::max(into.bottom, b.bottom);
                        }
                      } catch (const std::bad_alloc&) {
                        return false;
                      }
                      return true;
                    });
}

// The roots of the uncertain components, in scan order of their pieces'
// first pixels. Each component is walked on a grid of its bounding box, or,
// when those grids would hold more cells than one over all of them, all on
// that one grid. Throws std::bad_alloc.
std::vector<KeyedRoot> WalkUncertain(const RunComponents& components, int32_t depthLimit,
                                     const LabelArea& area, CellArray& grid) {
  std::vector<KeyedRoot> roots;
  if (!components.AnyUncertain()) return roots;
  const std::vector<PlacedRun> runs = components.UncertainRuns();
  const std::vector<Component>& comps = components.components();
  const std::unique_ptr<Frame[]> stack = WalkStack(depthLimit);
  if (!stack) throw std::bad_alloc();
  const auto cellsOf = [](const Component& c) {
    return (int64_t{c.maxX} - c.minX + 3) * (int64_t{c.maxY} - c.firstY + 3);
  };
  Component all = comps[static_cast<size_t>(runs.front().component)];
  int64_t separate = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (i > 0 && runs[i].component == runs[i - 1].component) continue;
    const Component& c = comps[static_cast<size_t>(runs[i].component)];
    separate += cellsOf(c);
    all.minX = std::min(all.minX, c.minX);
    all.maxX = std::max(all.maxX, c.maxX);
    all.firstY = std::min(all.firstY, c.firstY);
    all.maxY = std::max(all.maxY, c.maxY);
  }
  if (separate > cellsOf(all)) {
    if (!WalkRuns(runs, 0, runs.size(), all.minX, all.firstY, all.maxX, all.maxY, depthLimit,
                  stack.get(), area, grid, roots))
      throw std::bad_alloc();
    return roots;
  }
  for (size_t from = 0; from < runs.size();) {
    size_t to = from + 1;
    while (to < runs.size() && runs[to].component == runs[from].component) ++to;
    const Component& c = comps[static_cast<size_t>(runs[from].component)];
    if (!WalkRuns(runs, from, to, c.minX, c.firstY, c.maxX, c.maxY, depthLimit, stack.get(),
                  area, grid, roots))
      throw std::bad_alloc();
    from = to;
  }
  std::sort(roots.begin(), roots.end(),
            [](const KeyedRoot& p, const KeyedRoot& q) { return p.key < q.key; });
  return roots;
}

// The working memory of one call: the kept one when it is free, else fresh
// memory of the call's own. A kept one that the call left above
// kMostKeptLabelBytes is released.
class WorkLease {
 public:
  explicit WorkLease(const std::shared_ptr<LabelWork>& kept) {
    if (kept && !kept->held.exchange(true, std::memory_order_acquire)) kept_ = kept.get();
  }
  ~WorkLease() {
    if (!kept_) return;
    if (kept_->Bytes() > kMostKeptLabelBytes) kept_->Free();
    kept_->held.store(false, std::memory_order_release);
  }
  WorkLease(const WorkLease&) = delete;
  WorkLease& operator=(const WorkLease&) = delete;

  LabelWork& work() { return kept_ ? *kept_ : own_; }

 private:
  LabelWork* kept_ = nullptr;
  LabelWork own_;
};

// The blocks of the rectangle in scan order of their first pixels, each
// handed to `sink.Root(bounds)` (false from it: out of memory): the same
// root pieces, with the same bounds, as the walk over the whole rectangle.
template <class Sink>
LabelStatus LabelRoots(const PixelImage& image, const LabelRequest& request, Sink& sink) {
  std::unique_ptr<MatchMemo> memo;
  LabelArea area;
  const LabelStatus status = PrepareArea(image, request, memo, area);
  if (status != LabelStatus::kOk || area.empty) return status;
  if (area.width() > INT32_MAX / 2 || area.height() > INT32_MAX / 2) return LabelStatus::kNoMemory;
  const int32_t depthLimit = std::max(request.depthLimit, 0);
  WorkLease lease(request.work);
  LabelWork& work = lease.work();
  MatchBits match;
  RectRows rectRows(image, area.rect, *memo);
  if (!match.Allocate(area.width(), area.height(), work) || !match.Fill(rectRows))
    return LabelStatus::kNoMemory;
  memo.reset();
  if (depthLimit == 0) {
    // No step visits a neighbour: every matching pixel is a piece and a root.
    const size_t words = WordsFor(static_cast<size_t>(match.width()));
    for (int64_t y = 0; y < match.height(); ++y)
      for (size_t w = 0; w < words; ++w)
        for (uint64_t v = match.Row(y)[w]; v != 0; v &= v - 1) {
          const int64_t x = static_cast<int64_t>(w * 64) + __builtin_ctzll(v);
          if (!sink.Root(area.Bounds(x, y, x, y))) return LabelStatus::kNoMemory;
        }
    return LabelStatus::kOk;
  }
  try {
    RunComponents components(match, work);
    components.Join();
    sink.Expect(components.runs());  // no more blocks than runs
    const std::unique_ptr<MeetProof> proof(new MeetProof);
    components.Describe(depthLimit, *proof);
    const std::vector<KeyedRoot> walked = WalkUncertain(components, depthLimit, area, work.grid);
    // The components' blocks, at their first runs, and the walked roots,
    // merged in scan order.
    size_t next = 0;
    const auto walkedBefore = [&](int64_t key) {
      for (; next < walked.size() && walked[next].key <= key; ++next)
        if (!sink.Root(walked[next].bounds)) return false;
      return true;
    };
    const bool whole = components.ForEachRun(
        [&](int32_t row, int32_t first, int32_t last, const Component* c) {
          if (c && (c->firstY != row || c->firstX != first)) return true;
          if (!walkedBefore(int64_t{row} * area.width() + first)) return false;
          if (!c) return sink.Root(area.Bounds(first, row, last, row));
          return c->uncertain || sink.Root(area.Bounds(c->minX, c->firstY, c->maxX, c->maxY));
        });
    if (!whole || !walkedBefore(INT64_MAX)) return LabelStatus::kNoMemory;
  } catch (const std::bad_alloc&) {
    return LabelStatus::kNoMemory;
  }
  return LabelStatus::kOk;
}

}  // namespace

LabelStatus LabelBlocks(const PixelImage& image, const LabelRequest& request,
                        std::vector<BlockPiece>& pieces) {
  struct Keep {
    std::vector<BlockPiece>& pieces;
    bool operator()(const BlockPiece& piece) {
      try {
        pieces.push_back(piece);
      } catch (const std::bad_alloc&) {
        return false;
      }
      return true;
    }
  } keep{pieces};
  const LabelStatus status = Label(image, request, keep);
  if (status != LabelStatus::kOk) {
    pieces.clear();
    pieces.shrink_to_fit();
  }
  return status;
}

LabelStatus CountRootPieces(const PixelImage& image,
                            const LabelRequest& request, int32_t& count) {
  struct Tally {
    int32_t roots = 0;
    void Expect(size_t) {}
    bool Root(const BlockBounds&) {
      ++roots;
      return true;
    }
  } tally;
  const LabelStatus status = LabelRoots(image, request, tally);
  count = status == LabelStatus::kOk ? tally.roots : 0;
  return status;
}

LabelStatus LabelBlockRoots(const PixelImage& image, const LabelRequest& request,
                            std::vector<BlockBounds>& blocks) {
  struct Collect {
    std::vector<BlockBounds>& blocks;
    // Room for as many blocks as may come, up to a few million: memory that
    // is reserved but never written costs no page, and the store neither
    // grows nor moves while the blocks come. Without that room it grows as
    // it must.
    void Expect(size_t blocksAtMost) {
      constexpr size_t kMostReserved = size_t{1} << 21;
      try {
        blocks.reserve(std::min(blocksAtMost, kMostReserved));
      } catch (const std::bad_alloc&) {
      }
    }
    bool Root(const BlockBounds& b) {
      try {
        blocks.push_back(b);
      } catch (const std::bad_alloc&) {
        return false;
      }
      return true;
    }
  } collect{blocks};
  blocks.clear();
  const LabelStatus status = LabelRoots(image, request, collect);
  if (status != LabelStatus::kOk) blocks = std::vector<BlockBounds>();
  return status;
}

LabelStatus LabelBlockBounds(const PixelImage& image, const LabelRequest& request,
                             std::vector<BlockBounds>& blocks) {
  const LabelStatus status = LabelBlockRoots(image, request, blocks);
  std::reverse(blocks.begin(), blocks.end());  // the last root first
  return status;
}

std::vector<BlockBounds> ResolveBlocks(std::vector<BlockPiece>& pieces) {
  std::vector<BlockBounds> blocks;
  for (size_t i = pieces.size(); i-- > 0;) {
    const int64_t label = static_cast<int64_t>(i) + 1;
    const int64_t merge = pieces[i].mergeLabel;
    const BlockBounds& b = pieces[i].bounds;
    if (merge >= 1 && merge < label) {
      BlockBounds& into = pieces[static_cast<size_t>(merge - 1)].bounds;
      into.left = std::min(into.left, b.left);
      into.top = std::min(into.top, b.top);
      into.right = std::max(into.right, b.right);
      into.bottom = std::max(into.bottom, b.bottom);
    } else {
      blocks.push_back(b);
    }
  }
  return blocks;
}

namespace {

// Characters of `value` as "%ld" writes it.
size_t DecimalLength(int64_t value) {
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  size_t n = value < 0 ? 1 : 0;
  if (magnitude <= UINT32_MAX) {
    const uint32_t m = static_cast<uint32_t>(magnitude);
    return n + (m < 10 ? 1 : m < 100 ? 2 : m < 1000 ? 3 : m < 10000 ? 4 : m < 100000 ? 5
              : m < 1000000 ? 6 : m < 10000000 ? 7 : m < 100000000 ? 8 : m < 1000000000 ? 9 : 10);
  }
  for (n += 1; magnitude >= 10; magnitude /= 10) ++n;
  return n;
}

// Writes `value` as "%ld" does, ending just before `end`; returns the start.
// Two digits a step from a table.
char* WriteDecimalBackwards(char* end, int64_t value) {
  static const char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* p = end;
  while (magnitude > UINT32_MAX) {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  uint32_t m = static_cast<uint32_t>(magnitude);
  while (m >= 100) {
    const uint32_t pair = (m % 100) * 2;
    m /= 100;
    *--p = kPairs[pair + 1];
    *--p = kPairs[pair];
  }
  if (m >= 10) {
    *--p = kPairs[m * 2 + 1];
    *--p = kPairs[m * 2];
  } else {
    *--p = static_cast<char>('0' + m);
  }
  if (value < 0) *--p = '-';
  return p;
}

// The digits of every number below 10000, left-aligned in four bytes, and
// their count: screen coordinates and sizes are such numbers, so most of a
// ranges text is written by one four-byte copy a number.
struct SmallDecimals {
  static constexpr uint32_t kCount = 10000;
  char digits[kCount][4];
  uint8_t length[kCount];
  SmallDecimals() {
    for (uint32_t v = 0; v < kCount; ++v) {
      char text[4] = {' ', ' ', ' ', ' '};
      char* start = WriteDecimalBackwards(text + 4, v);
      length[v] = static_cast<uint8_t>(text + 4 - start);
      std::memcpy(digits[v], start, length[v]);
      std::memset(digits[v] + length[v], ' ', 4 - length[v]);
    }
  }
};

const SmallDecimals& SmallDecimalTable() {
  static const SmallDecimals table;
  return table;
}

// The ranges text of `n` blocks, block(i) the i-th to report.
template <class BlockAt>
std::string FormatRanges(size_t n, BlockAt block) {
  if (n == 0) return "-1,-1,-1,-1";
  const SmallDecimals& small = SmallDecimalTable();
  auto lengthOf = [&small](int64_t v) -> size_t {
    return static_cast<uint64_t>(v) < SmallDecimals::kCount ? small.length[v] : DecimalLength(v);
  };
  // The exact length first, so the text is allocated once, with room for
  // the last four-byte copy to run past its end; then every entry is
  // written from its start.
  size_t length = n - 1;  // the bars
  for (size_t i = 0; i < n; ++i) {
    const BlockBounds& b = block(i);
    length += 3 + lengthOf(b.left) + lengthOf(b.top) + lengthOf(int64_t{b.right} - b.left + 1) +
              lengthOf(int64_t{b.bottom} - b.top + 1);
  }
  constexpr size_t kSlack = 4;
  std::string text(length + kSlack, '\0');
  char* out = &text[0];
  auto put = [&small, &out](int64_t v) {
    if (static_cast<uint64_t>(v) < SmallDecimals::kCount) {
      std::memcpy(out, small.digits[v], 4);
      out += small.length[v];
    } else {
      out += DecimalLength(v);
      WriteDecimalBackwards(out, v);
    }
  };
  for (size_t i = 0; i < n; ++i) {
    const BlockBounds& b = block(i);
    if (i > 0) *out++ = '|';
    put(b.left);
    *out++ = ',';
    put(b.top);
    *out++ = ',';
    put(int64_t{b.right} - b.left + 1);
    *out++ = ',';
    put(int64_t{b.bottom} - b.top + 1);
  }
  text.resize(length);
  return text;
}

}  // namespace

std::string FormatBlockRanges(const std::vector<BlockBounds>& blocks) {
  return FormatRanges(blocks.size(), [&blocks](size_t i) -> const BlockBounds& { return blocks[i]; });
}

std::string FormatBlockRangesLastFirst(const std::vector<BlockBounds>& blocks) {
  const size_t n = blocks.size();
  return FormatRanges(n, [&blocks, n](size_t i) -> const BlockBounds& { return blocks[n - 1 - i]; });
}

}  // namespace vesk
