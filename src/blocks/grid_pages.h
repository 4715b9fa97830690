// Whole 2 MiB pages for a large labelling grid, where the system gives them.
// A walk steps from row to row, a row's length apart; with 4 KiB pages nearly
// every step down is a TLB miss.
#pragma once

#include <cstddef>

namespace vesk {

// Grids of at least this many bytes are worth a mapping of their own.
constexpr size_t kGridPagesFrom = size_t{4} << 20;

// A zeroed mapping of at least `bytes`, aligned to 2 MiB, with huge pages
// asked for; its length in `mappedBytes`. Null where the system has no such
// mappings or refuses this one (the caller takes heap memory then).
void* MapGridPages(size_t bytes, size_t& mappedBytes);

// Releases a mapping of MapGridPages.
void UnmapGridPages(void* pages, size_t mappedBytes);

}  // namespace vesk
