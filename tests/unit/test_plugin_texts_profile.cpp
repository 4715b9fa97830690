// The language file through each store of this build: the portable INI store,
// and on Windows the profile functions themselves, on the same tables. Then
// the translation protocol on real files, bad files included.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "plugin/code_page.h"

#include "plugin/texts.h"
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
// Spelled out by hand in the form TranslateText looks up, so that the tests on files do not rest
// on TranslationKey.
const std::string kColorKey = "\"" + kColorPlugin + "\"";

std::string Get(ProfileStore& store, const std::string& path, const char* section,
                const std::string& key, const char* def = "", size_t size = 4096) {
  // One byte more than the store is told about, filled with 7F. That last byte shows a write past
  // the end, and as the rest is not zero either, the terminating NUL has to come from the store.
  std::vector<char> buffer(size + 1, '\x7F');
  const size_t n = store.GetString(section, key.c_str(), def, buffer.data(), size,
                                   path.c_str());
  EXPECT_EQ(buffer[size], '\x7F') << "wrote past the buffer";
  const std::string value(buffer.data());
  // The count returned must be the length without the NUL, also when the value was cut.
  EXPECT_EQ(n, value.size());
  return value;
}

struct ReadCase {
  const char* what;
  std::string file;
  std::string section, key;
  std::string expected;
};

// Sets the reading rules that the translation relies on, the same for each store: letter case is
// ignored, blanks around key and value are dropped, and then one matching pair of quotes is taken
// off the value.
TEST(LanguageFileStores, ReadEntriesByTheProfileRules) {
  const std::string lang = "[language]\r\n";
  // Quotes belong to the key but not to the value. A key is found only with its quotes, while a
  // value of ""b"" loses its outer pair and reads as "b" with one pair left. A missing entry also
  // gives "" here, because Get passes an empty default.
  const ReadCase cases[] = {
      {"plain", lang + "\"a\"=b\r\n", "language", "\"a\"", "b"},
      {"double quotes stripped", lang + "\"a\"=\"b c\"\r\n", "language", "\"a\"", "b c"},
      {"single quotes stripped", lang + "\"a\"='b'\r\n", "language", "\"a\"", "b"},
      {"one pair only", lang + "\"a\"=\"\"b\"\"\r\n", "language", "\"a\"", "\"b\""},
      {"unmatched quotes kept", lang + "\"a\"=\"b'\r\n", "language", "\"a\"", "\"b'"},
      {"opening quote only", lang + "\"a\"=\"b\r\n", "language", "\"a\"", "\"b"},
      {"inner quotes kept", lang + "\"a\"=b \"c\" d\r\n", "language", "\"a\"", "b \"c\" d"},
      {"white space dropped", lang + "  \"a\"  =  b c  \r\n", "language", "\"a\"", "b c"},
      {"white space inside quotes kept", lang + "\"a\"=\" b \"\r\n", "language", "\"a\"", " b "},
      {"key case ignored", lang + "\"Key\"=v\r\n", "language", "\"kEY\"", "v"},
      {"section case ignored", "[LANGUAGE]\r\n\"a\"=v\r\n", "language", "\"a\"", "v"},
      {"LF line ends", "[language]\n\"a\"=1\n\"b\"=2\n", "language", "\"b\"", "2"},
      {"no line end at the end", "[language]\n\"a\"=last", "language", "\"a\"", "last"},
      {"first equals ends the key", lang + "\"a\"=b=c\r\n", "language", "\"a\"", "b=c"},
      {"other section", "[other]\r\n\"a\"=x\r\n" + lang + "\"a\"=y\r\n", "language", "\"a\"", "y"},
      {"entry of another section", lang + "[other]\r\n\"a\"=x\r\n", "language", "\"a\"", ""},
      {"entry before any section", "\"a\"=x\r\n" + lang, "language", "\"a\"", ""},
      {"no section", "\"a\"=x\r\n", "language", "\"a\"", ""},
      {"first of two entries", lang + "\"a\"=1\r\n\"A\"=2\r\n", "language", "\"a\"", "1"},
      {"key without equals", lang + "\"a\"\r\n", "language", "\"a\"", ""},
      {"empty value", lang + "\"a\"=\r\n", "language", "\"a\"", ""},
      {"two quotes read as empty", lang + "\"\"=\"\"\r\n", "language", "\"\"", ""},
      {"key needs its quotes", lang + "ColorToRGB=x\r\n", "language", "\"ColorToRGB\"", ""},
      {"GBK key and value", lang + kColorKey + "=" + kColorKey + "\r\n", "language",
       kColorKey, kColorPlugin},
      {"GBK stand-in kept in the value", lang + "\"a\"=x\xA1\xFEy\r\n", "language",
       "\"a\"", "x\xA1\xFEy"},
      {"GBK key with stand-in", lang + "\"a\xA1\xFE" "b\"=v\r\n", "language",
       "\"a\xA1\xFE" "b\"", "v"},
      // 丂 (81 40) and 乣 (81 60): a trail byte that looks like a letter in
      // one and its other case in the other.
      {"GBK trail bytes are no letters", lang + "\"\x81\x41\"=v\r\n", "language",
       "\"\x81\x61\"", ""},
      {"empty file", "", "language", "\"a\"", ""},
  };
  for (const NamedStore& s : AllStores()) {
    for (const ReadCase& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ": " + c.what);
      // A new folder for each case, so no store can answer from a file that an earlier case left
      // behind.
      ScratchFolder dir;
      const std::string path = dir.File("plugin.ini");
      WriteBytes(path, c.file);
      EXPECT_EQ(Get(*s.store, path, c.section.c_str(), c.key), c.expected);
      EXPECT_EQ(ReadBytes(path), c.file) << "a read changed the file";
    }
  }
}

// The size given to a store counts the NUL, and both values and defaults are cut to fit it.
TEST(LanguageFileStores, DefaultAndBufferSize) {
  const std::string file = "[language]\r\n\"a\"=0123456789\r\n\"q\"=\"quoted\"\r\n";
  struct SizeCase {
    const char* key;
    const char* def;
    size_t size;
    const char* expected;
    bool portableOnly = false;
  };
  // Ten digits need a size of 11; a size of 10 leaves nine of them, and a size of 1 has room for
  // the NUL alone. Quotes go before the cut, so "quoted" fits into 7, and 4 gives "quo" rather
  // than a piece that starts with a quote. The default is cut alike: "fallback" in 5 gives "fall".
  const SizeCase cases[] = {
      {"\"a\"", "", 11, "0123456789"},
      {"\"a\"", "", 10, "012345678"},
      {"\"a\"", "", 2, "0"},
      {"\"a\"", "", 1, ""},
      // Exactly room for the value without its quotes. Wine's profile
      // functions drop one byte too many here ("quote").
      {"\"q\"", "", 7, "quoted", true},
      {"\"q\"", "", 4, "quo"},
      {"\"missing\"", "", 16, ""},
      {"\"missing\"", "fallback", 16, "fallback"},
      {"\"missing\"", "fallback", 5, "fall"},
  };
  for (const NamedStore& s : AllStores()) {
    ScratchFolder dir;
    const std::string path = dir.File("plugin.ini");
    WriteBytes(path, file);
    for (const SizeCase& c : cases) {
      if (c.portableOnly && !s.portable) continue;
      SCOPED_TRACE(std::string(s.name) + ": " + c.key + " size " + std::to_string(c.size));
      EXPECT_EQ(Get(*s.store, path, "language", c.key, c.def, c.size), c.expected);
    }
    SCOPED_TRACE(s.name);
    // A file that does not exist behaves like one without the entry: the default is the answer.
    EXPECT_EQ(Get(*s.store, dir.File("absent.ini"), "language", "\"a\"", "d", 8), "d");
  }
}

// An entry that a write to some other key must leave readable.
struct Probe {
  std::string section, key, value;
};

// Here readBack differs from value whenever the value is quoted, since reading takes one pair off.
struct WriteCase {
  const char* what;
  const char* before;  // null: no file
  std::string key, value;
  std::string readBack;
  std::vector<Probe> others;  // entries that must still read as before
  const char* after;          // the file the portable store leaves
};

// Each store must read its own entry back and keep the neighbours. The exact layout is checked for
// the portable store alone.
TEST(LanguageFileStores, WrittenEntriesReadBackAndTheRestStays) {
  // The portable store takes over the line ends it finds, LF or CRLF, and uses CRLF in a new or
  // empty file. It ends an unfinished last line before adding to it, puts a new entry ahead of the
  // blank line that closes a section, and when replacing a value keeps the key as the file spells
  // it.
  const WriteCase cases[] = {
      {"new file", nullptr, "\"a\"", "\"a\"", "a", {},
       "[language]\r\n\"a\"=\"a\"\r\n"},
      {"empty file", "", "\"a\"", "\"a\"", "a", {},
       "[language]\r\n\"a\"=\"a\"\r\n"},
      {"file without the section", "[other]\r\nk=v\r\n", "\"a\"", "\"a\"", "a",
       {{"other", "k", "v"}},
       "[other]\r\nk=v\r\n[language]\r\n\"a\"=\"a\"\r\n"},
      {"no line break at the end", "[other]\nk=v", "\"a\"", "\"a\"", "a",
       {{"other", "k", "v"}},
       "[other]\nk=v\n[language]\n\"a\"=\"a\"\n"},
      {"added to the section", "[language]\n\"x\"=1\n\n[other]\nk=v\n", "\"a\"", "\"a\"",
       "a", {{"language", "\"x\"", "1"}, {"other", "k", "v"}},
       "[language]\n\"x\"=1\n\"a\"=\"a\"\n\n[other]\nk=v\n"},
      {"empty value rewritten", "; note\r\n[language]\r\n\"a\"=\r\n\"b\"=2\r\n", "\"a\"",
       "\"a\"", "a", {{"language", "\"b\"", "2"}},
       "; note\r\n[language]\r\n\"a\"=\"a\"\r\n\"b\"=2\r\n"},
      {"value replaced, key spelling kept", "[Language]\n\"K\"=old\n", "\"k\"", "new",
       "new", {}, "[Language]\n\"K\"=new\n"},
      {"shorter value", "[language]\n\"a\"=a much longer value\n\"b\"=2\n", "\"a\"", "v",
       "v", {{"language", "\"b\"", "2"}}, "[language]\n\"a\"=v\n\"b\"=2\n"},
      {"two quotes", nullptr, "\"\"", "\"\"", "", {}, "[language]\r\n\"\"=\"\"\r\n"},
      {"GBK entry", nullptr, kColorKey, kColorKey, kColorPlugin, {},
       "[language]\r\n\"\xD1\xD5\xC9\xAB\xB2\xE5\xBC\xFE\"=\"\xD1\xD5\xC9\xAB\xB2\xE5\xBC\xFE\"\r\n"},
  };
  for (const NamedStore& s : AllStores()) {
    for (const WriteCase& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ": " + c.what);
      ScratchFolder dir;
      const std::string path = dir.File("plugin.ini");
      // Null and "" are different cases: with null the store has to create the file, with "" it
      // finds one of no bytes.
      if (c.before != nullptr) WriteBytes(path, c.before);
      EXPECT_TRUE(s.store->WriteString("language", c.key.c_str(), c.value.c_str(),
                                       path.c_str()));
      EXPECT_EQ(Get(*s.store, path, "language", c.key), c.readBack);
      for (const Probe& p : c.others) {
        EXPECT_EQ(Get(*s.store, path, p.section.c_str(), p.key), p.value) << p.key;
      }
      if (s.portable) {
        EXPECT_EQ(ReadBytes(path), c.after);
      }
    }
  }
}

// A store of the same kind as `s`, for a thread of its own.
std::unique_ptr<ProfileStore> StoreLike(const NamedStore& s) {
#ifdef _WIN32
  // The flag is what tells the two kinds apart. The branch exists on Windows alone, where
  // Win32Profile is available.
  if (!s.portable) return std::make_unique<Win32Profile>();
#endif
  (void)s;
  return std::make_unique<IniProfile>();
}

// Writers at once, each on a thread and a store of its own: every entry of
// every writer is in the file, once, and the other section stays whole. A
// read-modify-write that ran between another's read and its rename would
// lose that one's entries; the lock orders them.
TEST(LanguageFileStores, WritersAtOnceLoseNoEntry) {
  constexpr int kWriters = 6;
  constexpr int kEntries = 15;
  std::string before = "[other]\r\n";
  // About 200 KB of filler makes each rewrite take longer, which makes it likelier that the
  // writers really overlap. [language] comes last, so new entries belong after all of this text.
  for (int i = 0; i < 3000; ++i) before += "k" + std::to_string(i) + "=" + std::string(60, 'v') + "\r\n";
  before += "[language]\r\n";
  for (const NamedStore& s : AllStores()) {
    SCOPED_TRACE(s.name);
    ScratchFolder dir;
    const std::string path = dir.File("plugin.ini");
    WriteBytes(path, before);
    // Written by several threads at once, hence atomic; it is checked after they have ended.
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
      // The writer's number is captured by value because the loop goes on changing it. The rest is
      // captured by reference and must outlive the threads, which the join below ensures.
      writers.emplace_back([&, w] {
        // With a store for each thread, a lock inside one object would not be enough; the order
        // has to hold between separate stores on the same path.
        std::unique_ptr<ProfileStore> store = StoreLike(s);
        for (int e = 0; e < kEntries; ++e) {
          const std::string key = "\"w" + std::to_string(w) + "e" + std::to_string(e) + "\"";
          if (!store->WriteString("language", key.c_str(), key.c_str(), path.c_str())) ++failed;
        }
      });
    }
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(failed.load(), 0);
    const std::string after = ReadBytes(path);
    for (int w = 0; w < kWriters; ++w) {
      for (int e = 0; e < kEntries; ++e) {
        const std::string key = "\"w" + std::to_string(w) + "e" + std::to_string(e) + "\"";
        EXPECT_EQ(Get(*s.store, path, "language", key), key.substr(1, key.size() - 2)) << key;
        // Each key also stands in the file as its own value. The line break in front and the "="
        // behind limit the search to the place where it is a key.
        const size_t first = after.find("\n" + key + "=");
        EXPECT_NE(first, std::string::npos) << key;
        // Starts one byte after the first hit, so it finds a second entry only. If there was no
        // first hit, npos + 1 wraps to 0 and the search again finds nothing.
        EXPECT_EQ(after.find("\n" + key + "=", first + 1), std::string::npos) << key << " twice";
      }
    }
    // The old text must still be the beginning of the file, byte for byte, which covers the filler
    // section without reading its 3000 entries one by one.
    EXPECT_EQ(after.compare(0, before.size(), before), 0) << "the lines before changed";
  }
}

#ifdef _WIN32
// The DLL's writer beside the profile functions' own: the same entries
// written into copies of the same file, by WritePrivateProfileStringA and by
// the store, read back through GetPrivateProfileStringA alike, whatever the
// file's form.
TEST(LanguageFileStores, WritesReadBackAsTheProfileFunctionsOwn) {
  // The profile functions ending in A read their arguments in the system's code page, so GBK keys
  // have a meaning for them only under 936.
  if (!test::ProfileFunctionsSpeakGbk()) GTEST_SKIP() << "needs code page 936";
  const std::string gbkKey = kColorKey;
  // Starting points that lead a writer down different paths: no section yet, an empty value to
  // fill, names in another letter case with no line end at the close, a GBK key, and an empty
  // file.
  const std::vector<std::string> texts = {
      "[other]\r\nk=v\r\n",
      "[language]\r\n\"a\"=\r\n\"b\"=2\r\n",
      "[Language]\n\"A\"=old\n[other]\nk=v",
      "; note\r\n[language]\r\n" + gbkKey + "=\r\n",
      "",
  };
  struct Form {
    const char* mark;
    TextCode code;
  };
  const Form forms[] = {{"", TextCode::kGbk},
                        {"\xEF\xBB\xBF", TextCode::kUtf8},
                        {"\xFF\xFE", TextCode::kUtf16Le},
                        {"\xFE\xFF", TextCode::kUtf16Be}};
  struct Write {
    const char* section;
    std::string key, value;
  };
  // The writes go into the same pair of files one after another, so later ones meet what earlier
  // ones left: an entry to replace or add, a section other than [language], and one that may not
  // exist yet.
  const std::vector<Write> writes = {
      {"language", "\"a\"", "\"a\""},   {"language", gbkKey, gbkKey},
      {"language", "\"new\"", "\"new\""}, {"other", "k", "w"},
      {"third", "\"x\"", "\"x\""},
  };
  // The last probe asks for "A" after "a" was written, so both spellings must lead to the same
  // entry.
  const std::vector<std::pair<const char*, std::string>> probes = {
      {"language", "\"a\""}, {"language", "\"b\""},  {"language", gbkKey},
      {"language", "\"new\""}, {"other", "k"},         {"third", "\"x\""},
      {"language", "\"A\""}};
  Win32Profile store;
  for (const Form& f : forms) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(f.mark) + text);
      ScratchFolder dir;
      const std::string theirs = dir.File("theirs.ini"), ours = dir.File("ours.ini");
      // With a mark, an empty text still gives a file that holds the mark alone, which a writer
      // must recognise as Unicode.
      const std::string bytes = text.empty() && f.code == TextCode::kGbk
                                    ? std::string()
                                    : f.mark + ConvertText(text, TextCode::kGbk, f.code);
      WriteBytes(theirs, bytes);
      WriteBytes(ours, bytes);
      for (const Write& w : writes) {
        EXPECT_TRUE(WritePrivateProfileStringA(w.section, w.key.c_str(), w.value.c_str(),
                                               theirs.c_str()));
        EXPECT_TRUE(store.WriteString(w.section, w.key.c_str(), w.value.c_str(), ours.c_str()));
      }
      WritePrivateProfileStringA(nullptr, nullptr, nullptr, theirs.c_str());  // flushed
      for (const auto& p : probes) {
        // Both files are read by the same store, so a difference comes from the writer. The values
        // are compared with each other and not with fixed ones, as the profile functions set the
        // measure.
        EXPECT_EQ(Get(store, ours, p.first, p.second), Get(store, theirs, p.first, p.second))
            << p.first << " " << p.second;
      }
    }
  }
}
#endif

// Writing such an entry would seem to work and then read as something else, so WriteString must
// return false and leave the file alone.
TEST(LanguageFileStores, PortableStoreRefusesEntriesThatWouldNotReadBack) {
  struct RefusedCase {
    const char* section;
    const char* key;
    const char* value;
  };
  // "a=b" would end as key "a", "[a]" would read as a section line, and a line break would split
  // the entry, with "v\r\n[x]" even opening a new section. A "]" ends a section name early, and
  // blanks at the edges are dropped on reading. Empty names and null pointers are refused too.
  const RefusedCase cases[] = {
      {"language", "a=b", "v"},       {"language", "[a]", "v"},
      {"language", "a\nb", "v"},      {"language", "a", "v\r\n[x]"},
      {"lang]uage", "a", "v"},        {"", "a", "v"},
      {"language", "", "v"},          {"language", " a", "v"},
      {"language", "a", "v "},        {nullptr, "a", "v"},
      {"language", nullptr, "v"},     {"language", "a", nullptr},
  };
  IniProfile ini;
  for (const RefusedCase& c : cases) {
    ScratchFolder dir;
    const std::string path = dir.File("plugin.ini");
    WriteBytes(path, "[language]\n\"a\"=1\n");
    EXPECT_FALSE(ini.WriteString(c.section, c.key, c.value, path.c_str()))
        << (c.key ? c.key : "(null)");
    EXPECT_EQ(ReadBytes(path), "[language]\n\"a\"=1\n");
  }
}

// The file at `path` after TranslateText has run over `text` twice.
struct TranslateCase {
  const char* what;
  const char* file;  // null: no file
  std::string text;
  std::string result;
};

// Covers the forms in which a translator may type a value, each read through the real stores and
// not the recording one.
TEST(LanguageFileTranslation, TranslatorsEditsShowOnTheNextCall) {
  const std::string lang = "[language]\r\n";
  const std::string longValue(5000, 'L');
  const std::string longFile = lang + "\"a\"=" + longValue + "\r\n";
  const std::string quotedLong = lang + "\"a\"=\"" + longValue + "\"\r\n";
  const std::string plain = lang + kColorKey + "=Color plug-in\r\n";
  const std::string quoted = lang + kColorKey + "=\"Color plug-in\"\r\n";
  const std::string single = lang + kColorKey + "='Color plug-in'\r\n";
  const std::string standIn = lang + kColorKey + "=a\xA1\xFE" "b\xA1\xFE\r\n";
  const std::string byName = lang + "ColorToRGB=x\r\n\"\"=y\r\n";
  // Matches the key of "a=b", which is quoted and has A1 FE for "=": the letters A and B may
  // differ in case, the two bytes between them may not.
  const std::string upper = "[LANGUAGE]\r\n\"A\xA1\xFE" "B\"=equals\r\n";
  // The cases hold bare pointers into the strings above, so those strings have to live as long as
  // this table.
  const TranslateCase cases[] = {
      {"unquoted", plain.c_str(), kColorPlugin, "Color plug-in"},
      {"double quotes", quoted.c_str(), kColorPlugin, "Color plug-in"},
      {"single quotes", single.c_str(), kColorPlugin, "Color plug-in"},
      {"stand-in", standIn.c_str(), kColorPlugin, "a=b="},
      {"cut to 4095 bytes", longFile.c_str(), "a", std::string(4095, 'L')},
      // The quotes go first; the translation inside them is cut.
      {"quoted, cut to 4095 bytes", quotedLong.c_str(), "a", std::string(4095, 'L')},
      {"key of a text with equals", upper.c_str(), "a=b", "equals"},
      {"keyed by the name alone", byName.c_str(), "ColorToRGB", "ColorToRGB"},
  };
  for (const NamedStore& s : AllStores()) {
    for (const TranslateCase& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ": " + c.what);
      ScratchFolder dir;
      const std::string path = dir.File("plugin.ini");
      WriteBytes(path, c.file);
      std::string text = c.text;
      TranslateText(text, path, true, *s.store);
      // Compared inside EXPECT_TRUE with a short message of its own, since EXPECT_EQ would print
      // thousands of bytes on a mismatch.
      EXPECT_TRUE(text == c.result) << "got " << text.size() << " bytes \""
                                    << text.substr(0, 20) << "\"..., expected "
                                    << c.result.size() << " bytes \""
                                    << c.result.substr(0, 20) << "\"...";
    }
  }
}

// Walks one file through a series of calls. Each step builds on the bytes the one before it left,
// so their order matters.
TEST(LanguageFileTranslation, MissingEntriesAreWrittenOnce) {
  for (const NamedStore& s : AllStores()) {
    SCOPED_TRACE(s.name);
    ScratchFolder dir;
    const std::string path = dir.File("VeskPlugin.ini");
    std::string text = kColorPlugin;
    TranslateText(text, path, true, *s.store);
    EXPECT_EQ(text, kColorPlugin);
    // Kept as the measure for the next two steps, which must not change a byte.
    const std::string first = ReadBytes(path);
    EXPECT_NE(first.find("[language]"), std::string::npos);
    EXPECT_NE(first.find(kColorKey + "=" + kColorKey), std::string::npos) << first;

    // The entry reads back as the built-in text, so nothing more is written.
    TranslateText(text, path, true, *s.store);
    EXPECT_EQ(text, kColorPlugin);
    EXPECT_EQ(ReadBytes(path), first);

    // Without writeMissing a missing entry leaves the file alone.
    std::string other = "other";
    TranslateText(other, path, false, *s.store);
    EXPECT_EQ(other, "other");
    EXPECT_EQ(ReadBytes(path), first);

    // The empty text and a text with "=" get their own entries.
    std::string empty;
    TranslateText(empty, path, true, *s.store);
    // Its "=" must not reach the file inside the key, so the entry is looked for below with A1 FE
    // on both sides, while the caller still gets "x=y".
    std::string equals = "x=y";
    TranslateText(equals, path, true, *s.store);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(equals, "x=y");
    const std::string grown = ReadBytes(path);
    EXPECT_NE(grown.find("\"\"=\"\""), std::string::npos) << grown;
    EXPECT_NE(grown.find("\"x\xA1\xFEy\"=\"x\xA1\xFEy\""), std::string::npos) << grown;
    EXPECT_NE(grown.find(kColorKey + "=" + kColorKey), std::string::npos);
  }
}

// A fixed run of bytes of every value, NUL and line breaks included.
std::string BinaryBytes(size_t n, unsigned seed) {
  // The C++ standard fixes the output of mt19937 for a given seed, so the same bytes come up on
  // each platform and a failure can be repeated.
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(gen() & 0xFF);
  return out;
}

// Whatever the path leads to, the caller gets the built-in text and no error, with writing of
// missing entries switched on.
TEST(LanguageFileTranslation, BadFilesGiveTheBuiltInText) {
  struct BadFileCase {
    const char* what;
    std::string content;  // what the file holds, written before the call
    bool isFolder;        // the path names a folder instead
    bool missingFolder;   // the path lies in a folder that does not exist
  };
  const std::string binary = BinaryBytes(200000, 7);
  const BadFileCase cases[] = {
      {"binary", binary, false, false},
      {"binary with a section", binary + "\n[language]\n" + binary, false, false},
      {"NUL bytes in the entry", std::string("[language]\n\"\0\"=v\n", 15), false, false},
      {"section never closed", "[language\n", false, false},
      {"only a bracket", "[\n]\n=\n==\n", false, false},
      {"a folder", "", true, false},
      {"a missing folder", "", false, true},
  };
  for (const NamedStore& s : AllStores()) {
    for (const BadFileCase& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ": " + c.what);
      ScratchFolder dir;
      std::string path = dir.File("plugin.ini");
      if (c.isFolder) {
        std::filesystem::create_directory(path);
      } else if (c.missingFolder) {
        // The parent folder is never created, so both the read and the write fail.
        path = dir.File("missing") + "/plugin.ini";
      } else {
        WriteBytes(path, c.content);
      }
      // The second call meets whatever the first one wrote. Where an entry could be added it has
      // to read back as the built-in text, and where it could not the fallback must work again.
      for (int call = 0; call < 2; ++call) {
        std::string text = kColorPlugin;
        TranslateText(text, path, true, *s.store);
        EXPECT_EQ(text, kColorPlugin) << "call " << call;
      }
      if (c.missingFolder) {
        // A failed write must not create the missing folder or the file in it.
        EXPECT_FALSE(test::FileExists(path));
      }
    }
  }
}

TEST(LanguageFileTranslation, ReadOnlyFileIsReadAndNotWritten) {
  for (const NamedStore& s : AllStores()) {
    SCOPED_TRACE(s.name);
    ScratchFolder dir;
    const std::string path = dir.File("plugin.ini");
    const std::string file = "[language]\r\n\"a\"=translated\r\n";
    WriteBytes(path, file);
    // Some users, such as root on Linux, can write to read-only files, and then there is nothing
    // to test. The skip leaves the whole test, not just the turn of this store.
    if (!test::MakeReadOnly(path)) {
      GTEST_SKIP() << "read-only files stay writable for this user";
    }
    std::string a = "a";
    // The entry is there, so this call needs no write and shows that the read alone works on a
    // read-only file.
    TranslateText(a, path, true, *s.store);
    EXPECT_EQ(a, "translated");
    std::string b = "b";
    TranslateText(b, path, true, *s.store);  // the write fails and is ignored
    EXPECT_EQ(b, "b");
    EXPECT_EQ(ReadBytes(path), file);
  }
}

TEST(LanguageFileTranslation, HugeFileIsSearchedToTheEnd) {
  // Many sections and entries before the one asked for.
  std::string file;
  // Comes to a little over 8 MB, all of it ahead of the one section that matters, so a store that
  // read just the first part of a file would miss the entry.
  for (int i = 0; i < 20000; ++i) {
    file += "[s" + std::to_string(i) + "]\r\n\"k\"=" + std::string(400, 'v') + "\r\n";
  }
  file += "[language]\r\n\"a\"=found\r\n";
  for (const NamedStore& s : AllStores()) {
    SCOPED_TRACE(s.name);
    ScratchFolder dir;
    const std::string path = dir.File("plugin.ini");
    WriteBytes(path, file);
    std::string a = "a";
    TranslateText(a, path, true, *s.store);
    EXPECT_EQ(a, "found");
    // Has no entry, so this call rewrites the large file to add one.
    std::string b = "b";
    TranslateText(b, path, true, *s.store);
    EXPECT_EQ(b, "b");
    std::string again = "b";
    TranslateText(again, path, false, *s.store);
    EXPECT_EQ(again, "b");
    // The last filler section lies right before [language], where the new entry went, and must
    // have kept its value whole.
    EXPECT_EQ(Get(*s.store, path, "s19999", "\"k\""), std::string(400, 'v'));
  }
}

TEST(LanguageFileTranslation, OversizedFileIsNeitherReadNorWritten) {
  // Past the limit a file is left byte for byte, and reads as having no
  // entry (the built-in text is the answer); at the limit it is read and
  // written as any other.
  const std::string head = "[language]\n\"a\"=found\n";
  for (const bool past : {true, false}) {
    std::string file = head;
    // Fills up to kMaxLanguageFileSize exactly, or to one byte more. The head is subtracted
    // because it is part of the size, and the ";" makes the filler one long comment line without a
    // line end.
    file += std::string(static_cast<size_t>(kMaxLanguageFileSize) - head.size() +
                            (past ? 1 : 0),
                        ';');
    for (const NamedStore& s : AllStores()) {
      SCOPED_TRACE(std::string(s.name) + (past ? ": past the limit" : ": at the limit"));
      if (!past && !s.portable) continue;  // the profile functions take long on it
      ScratchFolder dir;
      const std::string path = dir.File("plugin.ini");
      WriteBytes(path, file);
      std::string a = "a";
      TranslateText(a, path, true, *s.store);
      // The entry stands at the very beginning of the file, so "a" shows that the size alone kept
      // the store from using it.
      EXPECT_EQ(a, past ? "a" : "found");
      std::string b = "b";
      TranslateText(b, path, true, *s.store);
      EXPECT_EQ(b, "b");
      const std::string after = ReadBytes(path);
      if (past) {
        EXPECT_TRUE(after == file) << "the file changed: " << after.size() << " bytes";
      } else {
        // A file at the limit may still be written, and the new entry takes it past the limit.
        EXPECT_GT(after.size(), file.size());
        EXPECT_TRUE(after.compare(0, file.size(), file) == 0) << "the old bytes changed";
        std::string again = "b";
        // The file is now too large to be read, so the answer comes from the text itself and not
        // from the entry just written.
        TranslateText(again, path, false, *s.store);
        EXPECT_EQ(again, "b");
      }
    }
  }
}

}  // namespace
}  // namespace vesk
