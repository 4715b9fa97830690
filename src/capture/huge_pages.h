// Whole 2 MiB pages for a large buffer about to be written for the first
// time, where the system gives them: the decoded pixels of a screen file
// (8 MiB for 1920 x 1080) then cost a few page faults instead of thousands,
// which on a fresh process are a good part of a decode's time.
#pragma once

#include <cstddef>

namespace vesk {

// Asks for huge pages for the whole 2 MiB pages within [p, p + bytes), of
// memory not yet touched; nothing where the system has none to give.
void AdviseHugePages(void* p, size_t bytes);

}  // namespace vesk
