#include "blocks/grid_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vesk {

#if defined(__linux__)
namespace {
constexpr size_t kHugePage = size_t{2} << 20;
}  // namespace
#endif

// Where the system has no such mappings (a POSIX system other than Linux)
// the grid takes heap memory.
void* MapGridPages(size_t bytes, size_t& mappedBytes) {
  mappedBytes = 0;
#if defined(__linux__)
  if (bytes == 0 || bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
  // Aligned to 2 MiB by cutting off the ends of a larger mapping.
  const size_t mapped = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* raw = mmap(nullptr, mapped + kHugePage, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) munmap(raw, aligned - start);
  if (start + kHugePage > aligned) {
    munmap(reinterpret_cast<void*>(aligned + mapped), start + kHugePage - aligned);
  }
  void* pages = reinterpret_cast<void*>(aligned);
  madvise(pages, mapped, MADV_HUGEPAGE);  // a request: refused, small pages serve
  mappedBytes = mapped;
  return pages;
#else
  (void)bytes;
  return nullptr;
#endif
}

void UnmapGridPages(void* pages, size_t mappedBytes) {
#if defined(__linux__)
  if (pages != nullptr && mappedBytes > 0) munmap(pages, mappedBytes);
#else
  (void)pages;
  (void)mappedBytes;
#endif
}

}  // namespace vesk
