/*
 * Puts a stream in binary mode, so bytes arrive untranslated.
 */
#include <fcntl.h>
#include <io.h>

#include "byte_input.h"

namespace vesk::cli {

void ReadBytesAsTheyAre(std::FILE* in) { _setmode(_fileno(in), _O_BINARY); }

}  // namespace vesk::cli
