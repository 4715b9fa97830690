// The description protocol: the built-in text of an item, replaced by its
// translation from the language file when the file has one, and written into
// the file, ready for a translator, when it has none.
#pragma once

#include <cstddef>
#include <string>

#include "plugin/profile_store.h"

namespace vesk {

// Section of the language file that holds the translations.
constexpr const char* kLanguageSection = "language";

// Size of the buffer a translation is read into: at most 4095 bytes of value
// and the terminating NUL. Longer values come back cut.
constexpr size_t kTranslationBufferSize = 4096;

// The GBK character A1 FE that stands for "=" in keys and values of the file.
constexpr const char* kEqualsStandIn = "\xA1\xFE";

enum class PluginTextField { kDescription, kInterpretTemplate };

// The built-in text of the row whose name equals `itemName` byte for byte
// (same bytes, same length, letter case counts); the empty text when no row
// has that name. Rows are walked from the last to the first, so among equal
// names the lowest row would win.
std::string BuiltInPluginText(const std::string& itemName,
                              PluginTextField field);

// The language-file key of `text`: the text in double quotes, with every "="
// replaced by A1 FE.
std::string TranslationKey(const std::string& text);

// `value` with every double-byte GBK character A1 FE replaced by "=".
// The value is walked character by character, so a trail byte A1 followed by
// a lead byte FE is left alone.
std::string RestoreEquals(const std::string& value);

// Replaces `text` by its translation, read afresh from section "language" of
// the file at `path`. When the file has no entry for the text or its value is
// empty, `text` stays and, with `writeMissing`, the entry key = key is written
// so that it reads back as the built-in text. A failed write is ignored.
void TranslateText(std::string& text, const std::string& path,
                   bool writeMissing, ProfileStore& profile);

// Get_Plugin_Description / Get_Plugin_Interpret_Template: the built-in text
// of `itemName` (up to its first NUL), translated through the language file at `path` (writing
// missing entries). With no profile store or an empty path no file is read
// or written and the built-in text is the answer.
std::string PluginText(const std::string& itemName, PluginTextField field,
                       ProfileStore* profile, const std::string& path);

}  // namespace vesk
