/*
 * Looks up an item's built-in GBK text and swaps in its translation from the language file.
 * PluginText picks the table row, then TranslateText turns that text into a key, asks the profile
 * store for it and decodes the value. The text itself is the key, so rewording a row detaches
 * translations filed under the old wording.
 */
#include "plugin/translation.h"

#include <cstring>

#include "plugin/texts.h"

namespace vesk {

std::string BuiltInPluginText(const std::string& itemName,
                              PluginTextField field) {
  const char* result = "";
  for (int row = kPluginTextRowCount - 1; row >= 0; --row) {
    const PluginTextRow& r = kPluginTextTable[row];
    const size_t length = std::strlen(r.name);
    if (itemName.size() == length &&
        std::memcmp(itemName.data(), r.name, length) == 0) {
      // The loop runs on after a match, so a lower row of the same name overwrites this result.
      result = field == PluginTextField::kDescription ? r.description
                                                      : r.interpretTemplate;
    }
  }
  return result;
}

std::string TranslationKey(const std::string& text) {
  std::string key = "\"";
  for (char c : text) {
    // A bare "=" would end the key in the file. Testing single bytes splits no character, as GBK
    // trail bytes start at 40 and "=" is 3D.
    if (c == '=') {
      key += kEqualsStandIn;
    } else {
      key += c;
    }
  }
  key += '"';
  return key;
}

std::string RestoreEquals(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  // Bytes B0 A1 FE A1 are read as B0 A1 and FE A1 and stay, though A1 FE occurs across them.
  for (size_t i = 0; i < value.size();) {
    const unsigned char lead = static_cast<unsigned char>(value[i]);
    // A GBK lead byte (81..FE) takes the next byte with it.
    if (lead >= 0x81 && lead <= 0xFE && i + 1 < value.size()) {
      if (lead == 0xA1 && static_cast<unsigned char>(value[i + 1]) == 0xFE) {
        out += '=';
      } else {
        out.append(value, i, 2);
      }
      i += 2;
    } else {
      // A lead byte left last, as in a value cut mid-character, is copied alone.
      out += value[i];
      ++i;
    }
  }
  return out;
}

void TranslateText(std::string& text, const std::string& path,
                   bool writeMissing, ProfileStore& profile) {
  const std::string key = TranslationKey(text);
  char buffer[kTranslationBufferSize];
  std::memset(buffer, 0, sizeof buffer);
  profile.GetString(kLanguageSection, key.c_str(), "", buffer, sizeof buffer,
                    path.c_str());
  buffer[sizeof buffer - 1] = '\0';
  if (buffer[0] != '\0') {
    text = RestoreEquals(buffer);
    return;
  }
  if (writeMissing) {
    // A read-only or unwritable file simply keeps the built-in text.
    (void)profile.WriteString(kLanguageSection, key.c_str(), key.c_str(),
                              path.c_str());
  }
}

std::string PluginText(const std::string& itemName, PluginTextField field,
                       ProfileStore* profile, const std::string& path) {
  // The item name ends at its first NUL, like every other text argument.
  std::string text =
      BuiltInPluginText(itemName.substr(0, itemName.find('\0')), field);
  if (profile != nullptr && !path.empty()) {
    TranslateText(text, path, true, *profile);
  }
  return text;
}

}  // namespace vesk
