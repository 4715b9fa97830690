// A stream read as the bytes it holds. Windows opens stdin in text mode,
// where a Ctrl-Z byte (0x1A) ends the input and CR LF becomes LF; the batch
// reads its own line ends, and no byte of a line ends the run.
#pragma once

#include <cstdio>

namespace vesk::cli {

void ReadBytesAsTheyAre(std::FILE* in);

}  // namespace vesk::cli
