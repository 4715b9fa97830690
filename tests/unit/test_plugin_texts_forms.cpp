// The language file in the forms a translator's editor may leave it: with a
// UTF-8, UTF-16LE or UTF-16BE byte-order mark, with blanks inside the section brackets,
// with a section line that lost its bracket, with a translation longer than
// the buffer. Each store of this build gives the same answers on the same
// files, and a store that writes into a Unicode file keeps it in its form.
#include <gtest/gtest.h>

#include <string>

#include "plugin/code_page.h"
#include "plugin/translation.h"
#include "test_plugin_texts_support.h"

namespace vesk {
namespace {

using test::AllStores;
using test::NamedStore;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

const std::string kColorPlugin = "\xD1\xD5\xC9\xAB\xB2\xE5\xBC\xFE";  // 颜色插件
const std::string kColorKey = "\"" + kColorPlugin + "\"";
const std::string kTranslated = "\xD1\xD5\xC9\xAB\xB6\xFE";           // 颜色二

std::string Utf8(const std::string& gbk) {
  return ConvertText(gbk, TextCode::kGbk, TextCode::kUtf8);
}
std::string Utf16(const std::string& gbk) {
  return ConvertText(gbk, TextCode::kGbk, TextCode::kUtf16Le);
}
std::string Utf16Be(const std::string& gbk) {
  return ConvertText(gbk, TextCode::kGbk, TextCode::kUtf16Be);
}

struct FormCase {
  const char* what;
  std::string file;      // the file before the call
  std::string expected;  // what TranslateText answers for the plug-in's text
};

TEST(LanguageFileForms, EveryStoreReadsTheSameAnswer) {
  const std::string entry = kColorKey + "=" + kTranslated + "\r\n";
  // 4094 bytes of "x" then a double-byte character across bytes 4095/4096:
  // the answer stops before it, at a character boundary.
  std::string cut(4094, 'x');
  const std::string straddling = cut + kTranslated;
  const FormCase cases[] = {
      {"GBK", "[language]\r\n" + entry, kTranslated},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + Utf8("[language]\r\n" + entry), kTranslated},
      {"UTF-16LE with its mark", "\xFF\xFE" + Utf16("[language]\r\n" + entry), kTranslated},
      {"UTF-16LE, LF line ends", "\xFF\xFE" + Utf16("[language]\n" + kColorKey + "=v\n"), "v"},
      {"UTF-16BE with its mark", "\xFE\xFF" + Utf16Be("[language]\r\n" + entry), kTranslated},
      {"UTF-16BE, LF line ends", "\xFE\xFF" + Utf16Be("[language]\n" + kColorKey + "=v\n"), "v"},
      {"blanks inside the brackets", "[ language ]\r\n" + entry, kTranslated},
      {"tab inside the brackets", "[\tlanguage\t]\r\n" + entry, kTranslated},
      {"section line without its bracket", "[language\r\n" + entry, kColorPlugin},
      {"bracketless line inside the section", "[language]\r\n[other\r\n" + entry, kTranslated},
      {"value cut on a character boundary", "[language]\r\n" + kColorKey + "=" + straddling + "\r\n",
       cut},
      {"value of 4095 bytes whole", "[language]\r\n" + kColorKey + "=" + std::string(4095, 'y') + "\r\n",
       std::string(4095, 'y')},
  };
  for (const NamedStore& s : AllStores()) {
    for (const FormCase& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ": " + c.what);
      ScratchFolder dir;
      const std::string path = dir.File("plugin.ini");
      WriteBytes(path, c.file);
      std::string text = kColorPlugin;
      TranslateText(text, path, false, *s.store);
      EXPECT_EQ(text.size(), c.expected.size());
      EXPECT_TRUE(text == c.expected) << text.substr(0, 40);
    }
  }
}

// What the file holds, as GBK text, whatever its form (its mark dropped).
std::string AsGbk(const std::string& bytes) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    return ConvertText(bytes.substr(3), TextCode::kUtf8, TextCode::kGbk);
  }
  if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
    return ConvertText(bytes.substr(2), TextCode::kUtf16Le, TextCode::kGbk);
  }
  if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
    return ConvertText(bytes.substr(2), TextCode::kUtf16Be, TextCode::kGbk);
  }
  return bytes;
}

TEST(LanguageFileForms, WritingKeepsTheFilesForm) {
  struct WriteCase {
    const char* what;
    std::string mark;
    TextCode code;
  };
  const WriteCase cases[] = {
      {"UTF-8", "\xEF\xBB\xBF", TextCode::kUtf8},
      {"UTF-16LE", "\xFF\xFE", TextCode::kUtf16Le},
      {"UTF-16BE", "\xFE\xFF", TextCode::kUtf16Be},
  };
  const std::string other = "[other]\r\n\"k\"=" + kTranslated + "\r\n";
  for (const NamedStore& s : AllStores()) {
    for (const WriteCase& c : cases) {
      for (const bool withSection : {true, false}) {
        SCOPED_TRACE(std::string(s.name) + ": " + c.what +
                     (withSection ? ", section there" : ", no section yet"));
        ScratchFolder dir;
        const std::string path = dir.File("plugin.ini");
        const std::string before =
            other + (withSection ? "[language]\r\n\"a\"=b\r\n" : "");
        WriteBytes(path, c.mark + ConvertText(before, TextCode::kGbk, c.code));
        std::string text = kColorPlugin;
        TranslateText(text, path, true, *s.store);
        EXPECT_EQ(text, kColorPlugin);
        const std::string after = ReadBytes(path);
        ASSERT_EQ(after.compare(0, c.mark.size(), c.mark), 0) << "the mark is gone";
        const std::string gbk = AsGbk(after);
        EXPECT_NE(gbk.find(kColorKey + "=" + kColorKey), std::string::npos) << gbk;
        EXPECT_NE(gbk.find("\"k\"=" + kTranslated), std::string::npos) << gbk;
        // No GBK bytes went into the Unicode file: it converts back whole.
        EXPECT_EQ(ConvertText(gbk, TextCode::kGbk, c.code),
                  after.substr(c.mark.size()));
        // And the entry reads back, the other sections too.
        std::string again = kColorPlugin;
        TranslateText(again, path, false, *s.store);
        EXPECT_EQ(again, kColorPlugin);
        if (withSection) {
          std::string a = "a";
          TranslateText(a, path, false, *s.store);
          EXPECT_EQ(a, "b");
        }
      }
    }
  }
}

}  // namespace
}  // namespace vesk
