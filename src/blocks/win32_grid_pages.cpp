#include "blocks/grid_pages.h"

namespace vesk {

// Large pages need a privilege that a script host does not hold: the grid
// takes heap memory.
void* MapGridPages(size_t bytes, size_t& mappedBytes) {
  (void)bytes;
  mappedBytes = 0;
  return nullptr;
}

void UnmapGridPages(void* pages, size_t mappedBytes) {
  (void)pages;
  (void)mappedBytes;
}

}  // namespace vesk
