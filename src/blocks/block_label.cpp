#include "blocks/block_label.h"

#include <algorithm>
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

void LabelGrid::Release::operator()(int32_t* cells) const {
  if (mappedBytes > 0) {
    UnmapGridPages(cells, mappedBytes);
    return;
  }
  delete[] cells;
}

bool LabelGrid::Allocate(int64_t columns, int64_t rows) {
  cells_.reset();
  columns_ = 0;
  rows_ = 0;
  const uint64_t n = static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows);
  if (columns <= 0 || rows <= 0 || n > SIZE_MAX / sizeof(int32_t)) return false;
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
    if (key == lastKey_) return lastCell_;
    int32_t cell;
    if (key == otherKey_) {
      cell = otherCell_;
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
    otherKey_ = lastKey_;
    otherCell_ = lastCell_;
    lastKey_ = key;
    lastCell_ = cell;
    return cell;
  }

  // CellFor of `n` pixels. Four at a time that are all of the last two
  // colors seen cost two comparisons.
  void FillRow(const uint32_t* p, int64_t n, int32_t* out) {
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
      if (!CellsOfTwoColors4(p + i, lastKey_, lastCell_, otherKey_, otherCell_, out + i)) {
        for (int64_t j = i; j < i + 4; ++j) out[j] = CellFor(p + j);
      }
    }
    for (; i < n; ++i) out[i] = CellFor(p + i);
  }

 private:
  static constexpr int kSlotBits = 12;
  static constexpr uint32_t kNoKey = 0xFFFFFFFFu;  // no 24-bit color
  ColorTarget target_;
  float threshold_;
  // The last two colors looked up, the last first; they never hold the same
  // key but kNoKey.
  uint32_t lastKey_ = kNoKey;
  int32_t lastCell_ = -1;
  uint32_t otherKey_ = kNoKey;
  int32_t otherCell_ = -1;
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

// Writes the grid as it stands before the first walk: the border -1, every
// pixel of the rectangle 0 when it matches and -1 when it does not. A pixel
// that does not match is never labelled, and a walk would write -1 to it on
// its first visit, so deciding it up front changes no label, bound or merge;
// it lets every pixel be tested once, in memory order. Positions are read
// with PixelAt's clamping: left of the screen column 0, at or past its right
// edge the last column, and likewise for rows.
//
// Returns the number of matching pixels in the rectangle.
int64_t FillMatchGrid(const PixelImage& image, const ImageRect& rect,
                   LabelGrid& grid, MatchMemo& memo) {
  const int64_t columns = grid.columns();
  const int64_t rows = grid.rows();
  const int64_t pixelsPerRow = columns - 2;
  int32_t* cells = grid.cells();
  std::fill(cells, cells + columns, -1);
  std::fill(cells + (rows - 1) * columns, cells + rows * columns, -1);

  const int64_t left = rect.left;
  const int64_t right = rect.right;
  const int64_t width = image.width;
  const int64_t beforeScreen = std::clamp<int64_t>(-left, 0, pixelsPerRow);
  const int64_t firstOnScreen = std::max<int64_t>(left, 0);
  const int64_t lastOnScreen = std::min<int64_t>(right, width - 1);
  const int64_t onScreen =
      std::max<int64_t>(0, lastOnScreen - firstOnScreen + 1);
  const int64_t afterScreen = pixelsPerRow - beforeScreen - onScreen;

  int64_t matching = 0;
  int64_t matchingInRow = 0;
  int64_t previousScreenRow = -1;
  for (int64_t row = 1; row < rows - 1; ++row) {
    int32_t* line = cells + row * columns;
    const int64_t y = rect.top + row - 1;
    const int64_t screenRow = y < image.height ? (y < 0 ? 0 : y) : image.height - 1;
    if (screenRow == previousScreenRow) {
      std::memcpy(line, line - columns, static_cast<size_t>(columns) * sizeof(int32_t));
      matching += matchingInRow;
      continue;
    }
    previousScreenRow = screenRow;
    const uint32_t* rowStart = image.Row(screenRow);
    line[0] = -1;
    line[columns - 1] = -1;
    int32_t* out = line + 1;
    if (beforeScreen > 0) std::fill(out, out + beforeScreen, memo.CellFor(rowStart));
    out += beforeScreen;
    memo.FillRow(rowStart + firstOnScreen, onScreen, out);
    out += onScreen;
    if (afterScreen > 0) std::fill(out, out + afterScreen, memo.CellFor(rowStart + width - 1));
    int64_t notMatching = 0;  // cells are 0 or -1
    for (int64_t i = 1; i < columns - 1; ++i) notMatching -= line[i];
    matchingInRow = pixelsPerRow - notMatching;
    matching += matchingInRow;
  }
  return matching;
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

// The scan: every cell still 0 (a matching pixel no walk has reached) opens
// the next piece, which is walked and handed to `sink` (false from the sink:
// out of memory).
template <class Sink>
LabelStatus Label(const PixelImage& image, const LabelRequest& request,
                  Sink& sink) {
  if (!ImageIsReadable(image)) return LabelStatus::kBadImage;
  if (request.right < request.left || request.bottom < request.top)
    return LabelStatus::kOk;  // an inverted rectangle holds no block
  std::unique_ptr<MatchMemo> memo(new (std::nothrow) MatchMemo(request.target, request.threshold));
  if (!memo) return LabelStatus::kNoMemory;
  ImageRect rect{int64_t{request.left} - image.originX, int64_t{request.top} - image.originY,
                 int64_t{request.right} - image.originX, int64_t{request.bottom} - image.originY};
  CutCleanBands(image, rect, *memo);
  if (rect.right < rect.left || rect.bottom < rect.top)
    return LabelStatus::kOk;  // wholly off the image, where nothing matches
  // Screen position of grid cell (1, 1).
  const int64_t left = rect.left + image.originX;
  const int64_t top = rect.top + image.originY;
  int64_t columns = 0, rows = 0;
  if (!LabelGrid::SizeFor(static_cast<int32_t>(left), static_cast<int32_t>(top),
                          static_cast<int32_t>(rect.right + image.originX),
                          static_cast<int32_t>(rect.bottom + image.originY),
                          request.maxGridCells, columns, rows))
    return LabelStatus::kGridTooLarge;
  LabelGrid grid;
  if (!grid.Allocate(columns, rows)) return LabelStatus::kNoMemory;
  const int32_t depthLimit = std::max(request.depthLimit, 0);
  std::unique_ptr<Frame[]> stack(new (std::nothrow) Frame[static_cast<size_t>(depthLimit) + 1]);
  if (!stack) return LabelStatus::kNoMemory;
  const int64_t matching = FillMatchGrid(image, rect, grid, *memo);
  const bool allMatch = matching == (columns - 2) * (rows - 2);
  if (Sink::TakesSolidRectangle() && allMatch && depthLimit >= 1) {
    // Every pixel matches, and every walk visits at least the neighbours of
    // its first pixel: each piece but the first opens next to a pixel
    // labelled before it (the one on its left, or at the rectangle's left
    // edge the one above), meets it and is folded into an earlier piece, so
    // the first piece is the one root and its block is the rectangle. The
    // walks are not needed for the blocks; they are for the pieces.
    BlockBounds whole;
    whole.left = static_cast<int32_t>(left);
    whole.top = static_cast<int32_t>(top);
    whole.right = static_cast<int32_t>(rect.right + image.originX);
    whole.bottom = static_cast<int32_t>(rect.bottom + image.originY);
    return sink.SolidRectangle(whole) ? LabelStatus::kOk : LabelStatus::kNoMemory;
  }

  sink.Expect(matching);  // no more pieces than matching pixels
  int32_t* cells = grid.cells();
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
      FillPiece(cells, columns, stack.get(), depthLimit,
                static_cast<size_t>(row * columns + column), c, r, walk);
      BlockPiece piece;
      piece.label = walk.label;
      piece.mergeLabel = walk.mergeLabel;
      piece.bounds.left = static_cast<int32_t>(left + walk.minColumn - 1);
      piece.bounds.right = static_cast<int32_t>(left + walk.maxColumn - 1);
      piece.bounds.top = static_cast<int32_t>(top + walk.minRow - 1);
      piece.bounds.bottom = static_cast<int32_t>(top + walk.maxRow - 1);
      if (!sink(piece)) return LabelStatus::kNoMemory;
    }
  }
  return LabelStatus::kOk;
}

}  // namespace

LabelStatus LabelBlocks(const PixelImage& image, const LabelRequest& request,
                        std::vector<BlockPiece>& pieces) {
  struct Keep {
    static constexpr bool TakesSolidRectangle() { return false; }
    bool SolidRectangle(const BlockBounds&) { return false; }
    void Expect(int64_t) {}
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
    static constexpr bool TakesSolidRectangle() { return true; }
    bool SolidRectangle(const BlockBounds&) {
      roots = 1;
      return true;
    }
    int32_t roots = 0;
    void Expect(int64_t) {}
    bool operator()(const BlockPiece& piece) {
      if (piece.mergeLabel == piece.label) ++roots;
      return true;
    }
  } tally;
  const LabelStatus status = Label(image, request, tally);
  count = status == LabelStatus::kOk ? tally.roots : 0;
  return status;
}

LabelStatus LabelBlockRoots(const PixelImage& image, const LabelRequest& request,
                            std::vector<BlockBounds>& blocks) {
  // Every piece is folded into its root as soon as its walk ends: the root
  // of a piece is its own slot when it met no earlier piece, else the root
  // of its merge label, which is final by then. The union of the bounds is
  // the same whatever the order of folding, so each root ends with the
  // bounds ResolveBlocks gives it.
  struct Fold {
    static constexpr bool TakesSolidRectangle() { return true; }
    std::vector<BlockBounds>& blocks;
    std::vector<int32_t> rootOf;  // by label - 1: the root's index in `blocks`

    // Room for as many pieces as may come, up to a few million: memory
    // that is reserved but never written costs no page, and the stores
    // neither grow nor move while the scan runs. Without that room they
    // grow as they must.
    void Expect(int64_t pieces) {
      constexpr int64_t kMostReserved = int64_t{1} << 21;
      const size_t n = static_cast<size_t>(std::min(pieces, kMostReserved));
      try {
        rootOf.reserve(n);
        blocks.reserve(n);
      } catch (const std::bad_alloc&) {
      }
    }

    bool SolidRectangle(const BlockBounds& whole) {
      try {
        blocks.push_back(whole);
      } catch (const std::bad_alloc&) {
        return false;
      }
      return true;
    }

    bool operator()(const BlockPiece& piece) {
      try {
        if (piece.mergeLabel == piece.label) {
          rootOf.push_back(static_cast<int32_t>(blocks.size()));
          blocks.push_back(piece.bounds);
        } else {
          const int32_t root = rootOf[static_cast<size_t>(piece.mergeLabel) - 1];
          rootOf.push_back(root);
          BlockBounds& into = blocks[static_cast<size_t>(root)];
          into.left = std::min(into.left, piece.bounds.left);
          into.top = std::min(into.top, piece.bounds.top);
          into.right = std::max(into.right, piece.bounds.right);
          into.bottom = std::max(into.bottom, piece.bounds.bottom);
        }
      } catch (const std::bad_alloc&) {
        return false;
      }
      return true;
    }
  } fold{blocks, {}};
  blocks.clear();
  const LabelStatus status = Label(image, request, fold);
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
