#include "byte_input.h"

namespace vesk::cli {

// A POSIX stream reads its bytes as they are.
void ReadBytesAsTheyAre(std::FILE* in) { (void)in; }

}  // namespace vesk::cli
