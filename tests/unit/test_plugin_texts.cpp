// The built-in texts, the lookup by item name, the language-file key and the
// translation protocol as seen by a store, and the two methods through the
// dispatcher.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "plugin/code_page.h"
#include "plugin/method_table.h"
#include "plugin/texts.h"
#include "plugin/translation.h"
#include "test_plugin_texts_support.h"

namespace vesk {
namespace {

// The GBK bytes of some built-in texts, written out byte by byte.
const char kColorPluginGbk[] = "\xD1\xD5\xC9\xAB\xB2\xE5\xBC\xFE";  // 颜色插件
// The placeholders and "RGB" stay single ASCII bytes between the double-byte characters. $1 takes
// the colour and $2 to $4 the three variables that receive its parts, so the numbers must match
// the order of the method's arguments.
const char kColorToRgbTemplateGbk[] =
    "\xB7\xD6\xBD\xE2\xD1\xD5\xC9\xAB" "$1" "\xB5\xC4" "RGB" "\xD6\xB5\xA3\xAC"
    "\xB1\xA3\xB4\xE6\xB5\xBD\xB1\xE4\xC1\xBF\xA3\xA8" "$2" "\xA3\xAC" "$3"
    "\xA3\xAC" "$4" "\xA3\xA9\xD6\xD0";  // 分解颜色$1的RGB值，保存到变量（$2，$3，$4）中
const char kGetRgbTemplateGbk[] =
    "\xBA\xCF\xB2\xA2" "RGB" "\xCE\xAA\xA3\xA8" "$1" "\xA3\xAC" "$2" "\xA3\xAC"
    "$3" "\xA3\xA9\xB5\xC4\xD1\xD5\xC9\xAB";  // 合并RGB为（$1，$2，$3）的颜色

// What the command line prints of a built-in text: its UTF-8 form.
std::string Utf8Of(const std::string& gbk) {
  // The tests compare this result with Chinese literals of this file, which holds only while the
  // compiler stores those literals as UTF-8.
  return ConvertText(gbk, TextCode::kGbk, TextCode::kUtf8);
}

// The size check comes first because the subtraction would wrap around for a tail longer than the
// string. An empty tail matches any string.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() &&
         s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Compares the raw bytes with no conversion in between, so a wrong byte in the table cannot be
// hidden by a matching error in ConvertText. The test after this one reads the rows through the
// conversion.
TEST(PluginTexts, RowsHoldTheirGbkBytes) {
  struct ByteCase {
    int row;
    PluginTextField field;
    std::string bytes;
  };
  const ByteCase cases[] = {
      {0, PluginTextField::kDescription, kColorPluginGbk},
      {0, PluginTextField::kInterpretTemplate, ""},
      {1, PluginTextField::kInterpretTemplate, kColorToRgbTemplateGbk},
      {2, PluginTextField::kInterpretTemplate, kGetRgbTemplateGbk},
  };
  for (const ByteCase& c : cases) {
    const PluginTextRow& r = kPluginTextTable[c.row];
    const char* text = c.field == PluginTextField::kDescription ? r.description
                                                               : r.interpretTemplate;
    // The std::string makes this a comparison of contents; two char pointers would be compared by
    // address.
    EXPECT_EQ(std::string(text), c.bytes) << "row " << c.row;
  }
  // 是 and 否 close the description of the last row: "[True是/Flase否]".
  EXPECT_TRUE(EndsWith(kPluginTextTable[13].description,
                       "[True\xCA\xC7/Flase\xB7\xF1]"));
}

// Reads sample rows as a person would see them. A failure here while the byte test passes points
// to the conversion rather than to the table.
TEST(PluginTexts, RowsReadBackAsTheirChineseText) {
  struct Utf8Case {
    int row;
    const char* description;
    const char* interpretTemplate;
  };
  // The number after $ is the position of the argument, not its place in the sentence. Row 10
  // opens with $5, the colour value and fifth parameter of its description, and names the corners
  // $1 to $4 later.
  const Utf8Case cases[] = {
      {0, "颜色插件", ""},
      {1, "把颜色RGB值转化为红绿蓝分量(16进制颜色)[R<10进制>,G<10进制>,B<10进制>]",
       "分解颜色$1的RGB值，保存到变量（$2，$3，$4）中"},
      {3, "把颜色RGB值转化为色调、饱和度、亮度(16进制颜色)[H<10进制>,S<10进制>,L<10进制>]",
       "分解颜色$1的HSL值，保存到变量（$2，$3，$4）中"},
      {10, "区域找色块(区域左上角X坐标,区域左上角Y坐标,区域右下角X坐标,区域右下角Y坐标,"
           "16进制颜色值,颜色块宽度,颜色块高度,查找方向,颜色相似度)[返回找到的坐标(X坐标|Y坐标)]",
       "查找颜色$5的矩形块大小（宽：$6高：$7）坐标，指定区域（左：$1上：$2右：$3下：$4），"
       "查找方向$8，颜色相似度$9"},
      {13, "检测屏幕颜色变化区域(区域左上角X坐标,区域左上角Y坐标,区域右下角X坐标,"
           "区域右下角Y坐标,需要等待的时间，单位是毫秒)[True是/Flase否]",
       "在指定的时间$5毫秒内，颜色是否一直不变，判断指定的区域（左：$1上：$2右：$3下：$4）"},
  };
  for (const Utf8Case& c : cases) {
    EXPECT_EQ(Utf8Of(kPluginTextTable[c.row].description),
              c.description) << "row " << c.row;
    EXPECT_EQ(Utf8Of(kPluginTextTable[c.row].interpretTemplate),
              c.interpretTemplate) << "row " << c.row;
  }
}

// Walks GBK text by characters; false at a byte sequence that is no
// complete character.
bool ForEachGbkChar(const char* text, bool (*visit)(const char* ch, size_t n)) {
  // Steps by whole characters, because the second byte of a GBK pair can have the value of an
  // ASCII character. A search byte by byte would take such a trail byte for a character of its
  // own.
  for (size_t i = 0; text[i] != '\0';) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // 81 to FE open a two-byte character. 80 and FF fall to the single-byte branch and are left
    // for the visitor to refuse. The cast matters where char is signed, since a byte such as D1
    // would then be negative and miss the range.
    const size_t n = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
    // A lead byte right before the terminator has no partner. Without this return the step of 2
    // would jump over the NUL and the loop would read on past the string.
    if (n == 2 && text[i + 1] == '\0') return false;
    if (!visit(text + i, n)) return false;
    i += n;
  }
  return true;
}

// The first "=" of a line ends the key in the language file, so TranslationKey puts A1 FE in its
// place. A built-in text that held A1 FE itself would share its key with the text that has "="
// there, and RestoreEquals would turn the character into "=" on the way back.
TEST(PluginTexts, EveryRowIsWholeGbkWithoutEqualsOrItsStandIn) {
  auto noEquals = [](const char* ch, size_t n) {
    // A single byte must be ASCII, which refuses the 80 and FF that ForEachGbkChar passes on as
    // characters of one byte.
    if (n == 1) return ch[0] != '=' && static_cast<unsigned char>(ch[0]) < 0x80;
    return !(static_cast<unsigned char>(ch[0]) == 0xA1 &&
             static_cast<unsigned char>(ch[1]) == 0xFE);
  };
  for (int row = 0; row < kPluginTextRowCount; ++row) {
    const PluginTextRow& r = kPluginTextTable[row];
    for (const char* text : {r.description, r.interpretTemplate}) {
      EXPECT_TRUE(ForEachGbkChar(text, noEquals)) << "row " << row;
      // EF BF BD is the UTF-8 form of U+FFFD, the mark the conversion leaves for bytes it cannot
      // read. This finds pairs with a bad trail byte, such as D1 20, which the walk above accepts
      // because it looks at the lead byte alone.
      EXPECT_EQ(Utf8Of(text).find("\xEF\xBF\xBD"), std::string::npos)
          << "row " << row << " is not clean GBK";
    }
  }
}

// Ties the text table to the method table: the first 14 rows are pinned by name, and later rows
// need only name a real method and keep the order.
TEST(PluginTexts, NamesAreTheMethodNamesInTableOrder) {
  EXPECT_STREQ(kPluginTextTable[0].name, "");
  // The first 14 rows never change; rows of methods added later follow them.
  const char* expected[] = {"",           "ColorToRGB",     "GetRGB",        "ColorToHSL",
                            "CountColor", "FindMultiColor", "FindMultiColorEx",
                            "FindShape",  "GetPixelColor",  "FindColor",     "FindColorBlock",
                            "CountBlockNum", "GetBlockRange", "IsDisplayDead"};
  // An ASSERT, so that a shorter table ends the test before the loop reads past its end.
  ASSERT_GE(kPluginTextRowCount, 14);
  for (int row = 0; row < 14; ++row) {
    EXPECT_STREQ(kPluginTextTable[row].name, expected[row]) << "row " << row;
  }
  // Each row after the first names a method of the table, spelled as the
  // table spells it, in table order.
  int lastId = 0;
  for (int row = 1; row < kPluginTextRowCount; ++row) {
    const char* name = kPluginTextTable[row].name;
    // Goes the way a caller's name goes, from name to id to entry. The resolver also takes names
    // in another letter case, so finding an entry does not yet prove the spelling; the comparison
    // of m->name does.
    const MethodEntry* m = FindMethod(ResolveMethodName(name));
    ASSERT_NE(m, nullptr) << name;
    EXPECT_STREQ(m->name, name);
    // Ids must rise strictly, which rules out a method listed twice as well as a row out of order.
    // Gaps are allowed, so a method without a text row is no failure.
    EXPECT_GT(static_cast<int>(m->id), lastId) << name;
    lastId = static_cast<int>(m->id);
  }
}

// Item names are matched more strictly than method names: case, blanks and length all count, and a
// name that matches no row gives the empty text instead of an error.
TEST(PluginTexts, LookupMatchesNamesByteForByte) {
  struct LookupCase {
    std::string name;
    int row;  // -1: no row, the empty text
  };
  // The names with a NUL carry an explicit length, as a plain literal would end at it.
  // "ColorToRGB" and a NUL are 11 bytes and must not match row 1, and a lone NUL must not match
  // the empty name of row 0; a lookup by C string would accept both.
  const LookupCase cases[] = {
      {"", 0},
      {"ColorToRGB", 1},
      {"GetRGB", 2},
      {"FindMultiColor", 5},
      {"FindMultiColorEx", 6},
      {"IsDisplayDead", 13},
      {"colortorgb", -1},
      {"COLORTORGB", -1},
      {"FindMutiColor", -1},
      {"FindMutiColorEx", -1},
      {"FindMultiColorE", -1},
      {"ColorToRGB ", -1},
      {" ColorToRGB", -1},
      {std::string("ColorToRGB\0", 11), -1},
      {std::string("\0", 1), -1},
      {"Get_Plugin_Description", -1},
      {std::string(5000, 'A'), -1},
      {"ColorToRGB" + std::string(4000, 'x'), -1},
      {"\xD1\xD5\xC9\xAB", -1},
      {"\xFF\xFE\x80\x81", -1},
  };
  for (const LookupCase& c : cases) {
    for (PluginTextField field :
         {PluginTextField::kDescription, PluginTextField::kInterpretTemplate}) {
      // Stays empty for row -1, so an unknown name is expected to give "" for both fields.
      std::string expected;
      if (c.row >= 0) {
        const PluginTextRow& r = kPluginTextTable[c.row];
        expected = field == PluginTextField::kDescription ? r.description
                                                          : r.interpretTemplate;
      }
      EXPECT_EQ(BuiltInPluginText(c.name, field), expected)
          << "name of " << c.name.size() << " bytes: " << c.name.substr(0, 40);
    }
  }
}

// The key is the text between two added quotes. Quotes inside the text are not escaped, so a
// quoted text simply ends up with two at each end.
TEST(PluginTexts, KeyIsTheQuotedTextWithEqualsStoodIn) {
  struct KeyCase {
    std::string text;
    std::string key;
  };
  // Each "=" is replaced on its own: "a=b==c" has 6 bytes, three of them "=", so its key has 3 + 3
  // * 2 + 2 = 11. The literals are split before b and c because a hex escape would otherwise take
  // those letters as further digits.
  const KeyCase cases[] = {
      {"", "\"\""},
      {kColorPluginGbk, std::string("\"") + kColorPluginGbk + "\""},
      {"=", "\"\xA1\xFE\""},
      {"a=b==c", "\"a\xA1\xFE" "b\xA1\xFE\xA1\xFE" "c\""},
      {"\"quoted\"", "\"\"quoted\"\""},
      {"x\xA1\xFEy", "\"x\xA1\xFEy\""},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(TranslationKey(c.text), c.key) << c.text;
}

// Quotes play no part here, as the store has already taken them off the value. The restore has to
// find character borders by walking from the start, because the bytes A1 FE can also be the end of
// one character and the beginning of the next.
TEST(PluginTexts, StandInComesBackAsEqualsCharacterByCharacter) {
  struct RestoreCase {
    std::string value;
    std::string text;
  };
  const RestoreCase cases[] = {
      {"", ""},
      {"\xA1\xFE", "="},
      {"a\xA1\xFE" "b", "a=b"},
      {"\xA1\xFE\xA1\xFE", "=="},
      {std::string(kColorPluginGbk) + "\xA1\xFE", std::string(kColorPluginGbk) + "="},
      // 啊 (B0 A1) then FE A1: the A1 FE in between is no character.
      {"\xB0\xA1\xFE\xA1", "\xB0\xA1\xFE\xA1"},
      // A lone lead byte at the end stays.
      {"x\xA1", "x\xA1"},
      {"\xA1", "\xA1"},
      // A1 A1 is a character, FE stands alone at the end.
      {"\xA1\xA1\xFE", "\xA1\xA1\xFE"},
      {"==", "=="},
  };
  for (const RestoreCase& c : cases) EXPECT_EQ(RestoreEquals(c.value), c.text);
}

TEST(PluginTexts, OutputConversionMarksBytesThatAreNoGbk) {
  struct OutputCase {
    std::string gbk;
    std::string utf8;
  };
  // A bad lead byte costs one mark and the byte after it is read afresh: D1 20 78 gives the mark,
  // a space and "x". The last row shows that a NUL does not end the conversion; its result has 3 +
  // 1 + 3 = 7 bytes.
  const OutputCase cases[] = {
      {"", ""},
      {"plain ASCII $1", "plain ASCII $1"},
      {kColorPluginGbk, "颜色插件"},
      {"\xA1\xFE", "〓"},
      {"\xD1", "\xEF\xBF\xBD"},                  // a lead byte cut short
      {"a\xD1", "a\xEF\xBF\xBD"},
      {"\xFF", "\xEF\xBF\xBD"},                  // no character starts with FF
      {"\xD1\x20x", "\xEF\xBF\xBD x"},           // lead byte with a space after it
      {std::string("\xD1\xD5\0\xC9\xAB", 5), std::string("颜\0色", 7)},
  };
  for (const OutputCase& c : cases) EXPECT_EQ(Utf8Of(c.gbk), c.utf8);
  // Any bytes at all: no crash, and ASCII survives.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // The second copy puts 00 after FF, so the conversion also meets the step from the highest byte
  // back to the lowest.
  all += all;
  const std::string out = Utf8Of(all);
  EXPECT_NE(out.find("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
}

// A store that answers from a table and records every call.
class RecordingStore : public ProfileStore {
 public:
  // Holds copies of the arguments, since the caller's key and buffer are gone by the time a test
  // looks at them.
  struct Read {
    std::string section, key, defaultValue, path;
    size_t size;
    bool bufferWasCleared;
  };
  struct Write {
    std::string section, key, value, path;
  };
  std::string answer;          // the value of every key
  bool writeSucceeds = true;
  std::vector<Read> reads;
  std::vector<Write> writes;

  // Keeps the contract of the profile functions: at most size - 1 bytes are copied, a NUL follows,
  // and the count returned leaves the NUL out. The size must be at least 1, or size - 1 would wrap
  // around.
  size_t GetString(const char* section, const char* key, const char* defaultValue,
                   char* buffer, size_t size, const char* path) override {
    bool cleared = true;
    // Has to run before the copy below, which overwrites the start of the buffer. It shows whether
    // the caller handed over a zeroed buffer.
    for (size_t i = 0; i < size; ++i) cleared = cleared && buffer[i] == '\0';
    reads.push_back({section, key, defaultValue, path, size, cleared});
    // An empty answer stands for a missing entry and gives the caller's default. The conditional
    // yields a temporary string, and binding it to the const reference keeps it alive to the end
    // of the function.
    const std::string& v = answer.empty() ? std::string(defaultValue) : answer;
    const size_t n = v.size() < size - 1 ? v.size() : size - 1;
    std::memcpy(buffer, v.data(), n);
    buffer[n] = '\0';
    return n;
  }
  bool WriteString(const char* section, const char* key, const char* value,
                   const char* path) override {
    // The call is recorded before its outcome is reported, so a failed write still counts as an
    // attempt.
    writes.push_back({section, key, value, path});
    return writeSucceeds;
  }
};

// Follows one call of TranslateText: a single read with an empty default, then either the restored
// translation, or the text unchanged and, if asked for, one write. A failed write does not alter
// the result.
TEST(TranslateText, AsksTheStoreOnceWithTheQuotedKey) {
  struct ProtocolCase {
    const char* what;
    std::string text;
    std::string answer;  // value in the file, "" for none
    bool writeMissing;
    bool writeSucceeds;
    std::string result;
    bool writes;
  };
  const std::string colorKey = std::string("\"") + kColorPluginGbk + "\"";
  // An empty value cannot be told from a missing one, so the empty text is written even though its
  // result is already right. The long value is cut to 4095 bytes because one of the 4096 in the
  // buffer goes to the NUL.
  const ProtocolCase cases[] = {
      {"missing, written", kColorPluginGbk, "", true, true, kColorPluginGbk, true},
      {"missing, write fails", kColorPluginGbk, "", true, false, kColorPluginGbk, true},
      {"missing, not written", kColorPluginGbk, "", false, true, kColorPluginGbk, false},
      {"translated", kColorPluginGbk, "Color plug-in", true, true, "Color plug-in", false},
      {"translated, not written", kColorPluginGbk, "Color", false, true, "Color", false},
      {"stand-in restored", kColorPluginGbk, "a\xA1\xFE" "b", true, true, "a=b", false},
      {"empty text", "", "", true, true, "", true},
      {"value cut to the buffer", "x", std::string(5000, 'v'), true, true,
       std::string(4095, 'v'), false},
  };
  for (const ProtocolCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingStore store;
    store.answer = c.answer;
    store.writeSucceeds = c.writeSucceeds;
    std::string text = c.text;
    TranslateText(text, "C:\\Tools\\plugin.ini", c.writeMissing, store);
    EXPECT_EQ(text, c.result);
    // An ASSERT, because reads[0] is taken right after it.
    ASSERT_EQ(store.reads.size(), 1u);
    const RecordingStore::Read& r = store.reads[0];
    EXPECT_EQ(r.section, "language");
    EXPECT_EQ(r.key, TranslationKey(c.text));
    EXPECT_EQ(r.defaultValue, "");
    EXPECT_EQ(r.path, "C:\\Tools\\plugin.ini");
    EXPECT_EQ(r.size, 4096u);
    EXPECT_TRUE(r.bufferWasCleared);
    ASSERT_EQ(store.writes.size(), c.writes ? 1u : 0u);
    if (c.writes) {
      const RecordingStore::Write& w = store.writes[0];
      EXPECT_EQ(w.section, "language");
      EXPECT_EQ(w.key, TranslationKey(c.text));
      // The value is written with the quotes of the key. A store takes one pair of quotes off when
      // reading, so the entry then gives the text itself.
      EXPECT_EQ(w.value, w.key);
      EXPECT_EQ(w.path, "C:\\Tools\\plugin.ini");
    }
  }
  // The loop checks keys against TranslationKey itself; this line ties that function to a key
  // spelled out by hand.
  EXPECT_EQ(TranslationKey(kColorPluginGbk), colorKey);
}

// Arguments of one text parameter.
class TextArgument : public ArgumentSource {
 public:
  explicit TextArgument(std::string text) : text_(std::move(text)) {}
  size_t Count() const override { return 1; }
  bool GetInt(size_t, int32_t&) override { return false; }
  bool GetFloat(size_t, float&) override { return false; }
  // Gives the same text for any index, as Count reports one argument. The getters for numbers
  // refuse, so a method that asked for one would get nothing from here.
  bool GetText(size_t, std::string& v) override { v = text_; return true; }
  bool CheckOut(size_t) override { return false; }
  void SetOut(size_t, const OutValue&) override {}

 private:
  std::string text_;
};

// Runs a method by name the way a caller does. The checks are EXPECTs, so a result is returned
// even after a failure and the test goes on to compare its text.
CallResult Call(Host& host, const char* method, const std::string& item) {
  TextArgument args(item);
  CallResult result;
  EXPECT_EQ(Dispatch(host, ResolveMethodName(method), args, result), DispatchStatus::kOk)
      << method;
  EXPECT_EQ(result.type, kTypeString);
  return result;
}

TEST(DescriptionMethods, WithoutLanguageFileAnswerTheBuiltInTexts) {
  test::FakePlatform platform(4, 4);
  RecordingStore store;
  // Were the store read by mistake, this answer would show up in the result as well as in the
  // recorded reads.
  store.answer = "translation that must not be read";
  struct HostCase {
    const char* what;
    ProfileStore* profile;
    std::string path;
  };
  // Translation needs both a store and a path; with either missing, the built-in text is the
  // answer. The one store is shared by the hosts, so the counts after the loop cover them all.
  const HostCase hosts[] = {
      {"no store", nullptr, "plugin.ini"},
      {"no path", &store, ""},
      {"neither", nullptr, ""},
  };
  for (const HostCase& h : hosts) {
    SCOPED_TRACE(h.what);
    Host host{platform, h.profile, h.path};
    for (int row = 0; row < kPluginTextRowCount; ++row) {
      const PluginTextRow& r = kPluginTextTable[row];
      EXPECT_EQ(Call(host, "Get_Plugin_Description", r.name).text, r.description);
      // The lower-case method name is deliberate: the dispatcher accepts it, while item names must
      // match exactly.
      EXPECT_EQ(Call(host, "get_plugin_interpret_template", r.name).text,
                r.interpretTemplate);
    }
    // An unknown item is a successful call with an empty text, since Call also expects kOk.
    EXPECT_EQ(Call(host, "Get_Plugin_Description", "FindMutiColor").text, "");
  }
  EXPECT_TRUE(store.reads.empty());
  EXPECT_TRUE(store.writes.empty());
}

TEST(DescriptionMethods, TranslateThroughTheHostsStore) {
  test::FakePlatform platform(4, 4);
  struct MethodCase {
    const char* method;
    std::string item;
    std::string builtIn;
  };
  // An empty built-in text takes the same path as any other, so an unknown item such as
  // "colortorgb" still causes a read and a write under the key of two quotes.
  const MethodCase cases[] = {
      {"Get_Plugin_Description", "", kColorPluginGbk},
      {"Get_Plugin_Interpret_Template", "ColorToRGB", kColorToRgbTemplateGbk},
      {"Get_Plugin_Interpret_Template", "", ""},
      {"Get_Plugin_Description", "colortorgb", ""},
      // The item name ends at its first NUL, as every text argument does.
      {"Get_Plugin_Interpret_Template", std::string("ColorToRGB\0xyz", 14),
       kColorToRgbTemplateGbk},
      {"Get_Plugin_Description", std::string("\0ColorToRGB", 11), kColorPluginGbk},
  };
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(std::string(c.method) + "(" + c.item.c_str() + ")");
    RecordingStore store;
    Host host{platform, &store, "Z:\\vesk\\VeskPlugin.ini"};
    EXPECT_EQ(Call(host, c.method, c.item).text, c.builtIn);
    ASSERT_EQ(store.reads.size(), 1u);
    EXPECT_EQ(store.reads[0].key, TranslationKey(c.builtIn));
    EXPECT_EQ(store.reads[0].path, "Z:\\vesk\\VeskPlugin.ini");
    ASSERT_EQ(store.writes.size(), 1u);
    EXPECT_EQ(store.writes[0].value, TranslationKey(c.builtIn));

    // Changes the file's answer between two calls on the same host. The new text has to show at
    // once, and an entry that was found must not be written again.
    store.answer = "Translated $1";
    EXPECT_EQ(Call(host, c.method, c.item).text, "Translated $1");
    EXPECT_EQ(store.reads.size(), 2u);  // read afresh, not remembered
    EXPECT_EQ(store.writes.size(), 1u);
  }
}

}  // namespace
}  // namespace vesk
