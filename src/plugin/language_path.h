// Where the description methods' language file lies: beside the module, with
// the module's extension replaced by ".ini".
#pragma once

#include <cstddef>
#include <string>

namespace vesk {

// Size of the path buffer of the module: a path and its terminating NUL.
constexpr size_t kModulePathBufferSize = 4096;

// The language file of the module at `modulePath`: the path cut at its last
// "." (looking at the whole path, folders included; a path without a dot stays
// whole), with ".ini" appended. The result must fit the module path buffer
// with its terminator; when the module path itself does not fit or the result
// would not, there is no language file and the result is empty. A null path
// gives the empty text too.
std::string LanguageFilePathFor(const char* modulePath);

}  // namespace vesk
