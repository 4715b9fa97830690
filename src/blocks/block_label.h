// Block labelling: the matching pixels of a screen rectangle grouped into
// 8-connected pieces by a depth-limited walk, and the pieces folded into
// blocks.
//
// The scan visits the rectangle row by row, left to right. At every matching
// pixel that no walk has reached it opens a piece with the next label (1, 2,
// ...) and walks its eight neighbours depth first, in the fixed order
//   (x-1,y-1) (x-1,y) (x-1,y+1) (x,y-1) (x,y+1) (x+1,y-1) (x+1,y) (x+1,y+1).
// A step first reached at depth `depthLimit` (1000 in the plug-in) belongs to
// the piece but is not expanded, so a large block can be split into several
// pieces. A walk that meets a pixel of an earlier piece takes that piece's
// label as its merge label (the last meeting wins). ResolveBlocks folds every
// piece into the piece its merge label names; the pieces that met no other
// piece are the blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capture/platform.h"
#include "color/similarity.h"

namespace vesk {

constexpr int32_t kFillDepthLimit = 1000;

// The largest label grid a call may use, in cells of 4 bytes: at least 2^25
// cells (128 MiB, an 8K screen of 7680 x 4320 pixels and its border), and
// always enough for any rectangle that lies on the screen, whatever the
// screen's size: only a rectangle that reaches past the screen can need
// more. Both builds use this same limit, so the DLL and the 64-bit
// command-line host give the same answer for the same call; a rectangle
// whose grid is larger gets the failure answer.
constexpr uint64_t kMaxLabelGridCells = uint64_t{1} << 25;
uint64_t LabelGridLimit(int32_t screenWidth, int32_t screenHeight);

// Inclusive bounds in screen coordinates.
struct BlockBounds {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const BlockBounds& o) const {
    return left == o.left && top == o.top && right == o.right &&
           bottom == o.bottom;
  }
};

struct BlockPiece {
  int32_t label = 0;
  BlockBounds bounds;
  int32_t mergeLabel = 0;  // own label when the walk met no earlier piece
  bool operator==(const BlockPiece& o) const {
    return label == o.label && bounds == o.bounds && mergeLabel == o.mergeLabel;
  }
};

// An array of 32-bit cells for the labelling's large working arrays: in
// whole 2 MiB pages where the system gives them (grid_pages.h), else on the
// heap.
class CellArray {
 public:
  // Allocates n cells, uninitialised. False when the memory cannot be had
  // (nothing is thrown).
  bool Allocate(uint64_t n);
  // At least n cells, uninitialised: the cells it holds when they are
  // enough, else n cells allocated afresh. False when the memory cannot be
  // had (the cells it held are gone then).
  bool Fit(uint64_t n);
  int32_t* get() const { return cells_.get(); }
  // The bytes it holds.
  size_t bytes() const { return cells_ ? static_cast<size_t>(count_) * sizeof(int32_t) : 0; }
  void Free() {
    cells_.reset();
    count_ = 0;
  }

 private:
  // Frees the cells: a mapping of `mappedBytes`, or an array when 0.
  struct Release {
    Release() noexcept : mappedBytes(0) {}
    explicit Release(size_t bytes) noexcept : mappedBytes(bytes) {}
    size_t mappedBytes;
    void operator()(int32_t* cells) const;
  };
  std::unique_ptr<int32_t[], Release> cells_;
  uint64_t count_ = 0;
};

// The working memory of the labelling (its match bits, its runs and its
// walks' grid), which a platform object keeps from call to call
// (KeptLabelWork): fresh pages cost their first touch, which for the arrays
// of a whole screen costs more than the labelling itself where memory is
// handed out a mapping at a time (Windows' heap for large blocks). Each array
// is as large as the largest call since has needed; a call that leaves them
// above kMostKeptLabelBytes together releases them at its end. One call at a
// time uses it; another call at the same moment works on fresh memory.
class LabelWork;
constexpr size_t kMostKeptLabelBytes = size_t{64} << 20;

// The working memory `platform` keeps for the labelling; null when none can
// be had (each call then works on fresh memory).
std::shared_ptr<LabelWork> KeptLabelWork(Platform& platform);

// The grid of one labelling: the rectangle with a border one cell wide on
// every side, (W + 3) x (H + 3) cells for W = right - left, H = bottom - top.
// Cell (column, row) stands for screen point (left + column - 1, top + row - 1).
// Values: -1 border or not matching, 0 a matching pixel no walk has reached
// yet, > 0 the label of the piece it belongs to (every pixel is tested once,
// before the scan, in place of the test at its first visit). Stored row by row (`columns` cells a row), so that the scan reads it in
// memory order.
class LabelGrid {
 public:
  // Columns and rows of the grid of a rectangle, computed in 64 bits. False
  // for an inverted rectangle (it holds no block) and for a grid of more than
  // `maxCells` cells.
  static bool SizeFor(int32_t left, int32_t top, int32_t right, int32_t bottom,
                      uint64_t maxCells, int64_t& columns, int64_t& rows);

  // Allocates columns x rows cells, uninitialised. False when the memory
  // cannot be had (nothing is thrown).
  bool Allocate(int64_t columns, int64_t rows);

  // Cell (column, row) is cells()[row * columns() + column].
  int32_t* cells() { return cells_.get(); }
  const int32_t* cells() const { return cells_.get(); }
  int64_t columns() const { return columns_; }
  int64_t rows() const { return rows_; }

 private:
  CellArray cells_;
  int64_t columns_ = 0;
  int64_t rows_ = 0;
};

struct LabelRequest {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  ColorTarget target;
  float threshold = 1.0f;
  int32_t depthLimit = kFillDepthLimit;
  uint64_t maxGridCells = kMaxLabelGridCells;
  // Working memory kept from call to call; null: fresh memory for this call.
  // The answer is the same either way.
  std::shared_ptr<LabelWork> work;
};

enum class LabelStatus {
  kOk,            // the rectangle was labelled (possibly no piece)
  kGridTooLarge,  // the grid the rectangle needs has more than maxGridCells
  kNoMemory,      // the grid, the walk stack or the pieces could not be had
  kBadImage,  // the image holds no pixels: nothing is read
};

// Labels the rectangle of `request` on `image` and appends its pieces, in
// label order, to `pieces`. An inverted rectangle holds no piece.
//
// `image` is the screen or a part of it with its origin: screen point (x, y)
// reads image pixel (x - originX, y - originY), clamped into the image, so a
// position right of or below the image reads its last column or row and one
// left of or above it reads column or row 0. For the answer of the whole
// screen the image must hold the rectangle clamped to the screen.
//
// Memory and time are those of the rectangle, except that the parts of it
// that reach past the image are labelled only when they can hold a match:
// a side past the image whose edge pixels (over the rectangle's span) do not
// match is cut back to the image first, which changes no piece. So a
// rectangle of any size costs no more than the image when no edge pixel that
// it replicates matches. Otherwise the grid is that of the rectangle with
// such sides cut, and past `maxGridCells` the answer is kGridTooLarge.
LabelStatus LabelBlocks(const PixelImage& image, const LabelRequest& request,
                        std::vector<BlockPiece>& pieces);

// The number of root pieces of LabelBlocks (a piece is a root when its walk
// met no earlier piece), keeping no piece. The pieces are not walked one by
// one where the connected components of the matching pixels show which are
// roots (block_label.cpp says how); the others are walked.
LabelStatus CountRootPieces(const PixelImage& image,
                            const LabelRequest& request, int32_t& count);

// The bounds ResolveBlocks gives for the pieces of LabelBlocks, in the same
// order, found as CountRootPieces finds the roots.
LabelStatus LabelBlockBounds(const PixelImage& image, const LabelRequest& request,
                             std::vector<BlockBounds>& blocks);

// The same blocks in scan order of their first pixels (the reverse of the
// reporting order), for FormatBlockRangesLastFirst.
LabelStatus LabelBlockRoots(const PixelImage& image, const LabelRequest& request,
                            std::vector<BlockBounds>& blocks);

// Folds every piece into the piece named by its merge label, from the last
// label down, and returns the bounds of the root pieces in that order: the
// block whose first pixel comes last in scan order first. Widens the bounds
// inside `pieces`. A merge label outside 1 .. own label is taken as the
// piece's own.
std::vector<BlockBounds> ResolveBlocks(std::vector<BlockPiece>& pieces);

// "x,y,width,height" for every block, joined by "|", each number as "%ld"
// writes it; "-1,-1,-1,-1" for no block.
std::string FormatBlockRanges(const std::vector<BlockBounds>& blocks);

// FormatBlockRanges of the blocks taken from the last to the first.
std::string FormatBlockRangesLastFirst(const std::vector<BlockBounds>& blocks);

}  // namespace vesk
