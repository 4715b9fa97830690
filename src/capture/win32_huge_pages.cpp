#include "capture/huge_pages.h"

namespace vesk {

// Large pages need a privilege that a user's programs do not hold.
void AdviseHugePages(void* p, size_t bytes) {
  (void)p;
  (void)bytes;
}

}  // namespace vesk
