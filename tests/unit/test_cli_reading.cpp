// How the command line reads what it is given: the warnings about arguments
// that a method reads other than written (never one for an argument that
// reads as meant, always one where a pattern's values come out otherwise),
// --strict, and the lines and fields of --batch.
#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "batch.h"
#include "batch_input.h"
#include "cli_host.h"
#include "color/color_text.h"
#include "color/similarity.h"
#include "color/tolerance.h"
#include "fake_platform.h"
#include "scratch_folder.h"
#include "snapshot/feature_string.h"
#include "warnings.h"

namespace vesk::cli {
namespace {

// Arguments converted as the command line converts them.
class TextArguments : public ArgumentSource {
 public:
  explicit TextArguments(std::vector<std::string> v) : v_(std::move(v)) {}
  size_t Count() const override { return v_.size(); }
  bool GetInt(size_t i, int32_t& value) override { return ParseInt32Argument(v_[i], value); }
  bool GetFloat(size_t i, float& value) override { return ParseFloatArgument(v_[i], value); }
  bool GetText(size_t i, std::string& value) override {
    value = v_[i];
    return true;
  }
  bool CheckOut(size_t) override { return true; }
  void SetOut(size_t, const OutValue&) override {}
  const std::vector<std::string>& values() const { return v_; }

 private:
  std::vector<std::string> v_;
};

// The warnings of a call on a 64 x 48 screen.
std::vector<std::string> Warnings(const std::string& method, const std::vector<std::string>& given) {
  const MethodEntry* entry = FindMethod(ResolveMethodName(method));
  EXPECT_NE(entry, nullptr) << method;
  if (entry == nullptr) return {};
  TextArguments source(given);
  std::vector<Argument> args;
  EXPECT_EQ(ConvertArguments(*entry, source, args), DispatchStatus::kOk) << method;
  return ReadingWarnings(GivenCall{*entry, args, source.values(), 64, 48});
}

std::string Hex6(uint32_t bbggrr, bool lower) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, lower ? "%06x" : "%06X", bbggrr & 0xFFFFFFu);
  return buffer;
}

// ---- colors: a warning exactly where the family reads another color ----------

// Each family's color parameter and the color text its reader gives back.
struct Family {
  const char* method;
  size_t colorArg;  // its place among the arguments
  std::vector<std::string> args;
  std::string (*reads)(const std::string& text);
};

std::string ConversionReads(const std::string& t) {
  const Rgb c = ReadColorText(t.c_str());
  return JoinRgb(c.red, c.green, c.blue);
}
std::string RegionReads(const std::string& t) {
  const ColorTarget c = ParseColorTarget(t.c_str());
  return FormatColorText(c.bytes[0], c.bytes[1], c.bytes[2]);
}
std::string SnapshotReads(const std::string& t) { return FormatColorWord(ReadColorWord(t.c_str())); }

const Family kFamilies[] = {
    {"ColorToRGB", 0, {"C", "", "", ""}, ConversionReads},  // with its three out-values
    {"FindColor", 4, {"0", "0", "10", "10", "C", "0", "1.0"}, RegionReads},
    {"CountColor", 4, {"0", "0", "10", "10", "C", "1.0"}, SnapshotReads},
    {"FindMultiColor", 4, {"0", "0", "10", "10", "C", "", "1.0"}, SnapshotReads},
};

TEST(ReadingWarnings, AColorWarnsExactlyWhereItsFamilyReadsAnotherColor) {
  std::mt19937 rng(23);
  int warned = 0, quiet = 0;
  for (int round = 0; round < 400; ++round) {
    const uint32_t color = rng() & 0xFFFFFFu;
    const std::string six = Hex6(color, round % 2 == 1);
    // Texts that most likely mean `color`, and some that cannot mean it.
    const std::vector<std::string> meant = {six, "0x" + six, " " + six, six + " ", "\t0X" + six};
    const std::vector<std::string> other = {six.substr(1), six + "0", six.substr(0, 5) + "G",
                                            "-" + six, six + "xyz", "", "blue"};
    for (const Family& f : kFamilies) {
      std::vector<std::string> args = f.args;
      for (const std::string& text : meant) {
        args[f.colorArg] = text;
        const bool readsIt = f.reads(text) == Hex6(color, false);
        EXPECT_EQ(Warnings(f.method, args).empty(), readsIt) << f.method << " '" << text << "'";
        (readsIt ? quiet : warned) += 1;
      }
      for (const std::string& text : other) {
        args[f.colorArg] = text;
        EXPECT_EQ(Warnings(f.method, args).size(), 1u) << f.method << " '" << text << "'";
      }
    }
  }
  EXPECT_GT(quiet, 0);
  EXPECT_GT(warned, 0);  // a trailing blank breaks the last six characters
}

TEST(ReadingWarnings, AHashColorWarnsUnlessBothOrdersReadAsIt) {
  for (const Family& f : kFamilies) {
    std::vector<std::string> args = f.args;
    for (const char* text : {"#FFFFFF", "#00FF00", "#4A904A"}) {
      args[f.colorArg] = text;
      // Where "#" is skipped, a color whose pairs read alike either way is
      // what it says; the conversions read "#" as no digit at all.
      const bool skipsHash = f.reads(text) == std::string(text + 1);
      EXPECT_EQ(Warnings(f.method, args).empty(), skipsHash) << f.method << " " << text;
    }
    args[f.colorArg] = "#4A90D9";
    const std::vector<std::string> w = Warnings(f.method, args);
    ASSERT_EQ(w.size(), 1u) << f.method;
    EXPECT_NE(w[0].find("did you mean D9904A?"), std::string::npos) << w[0];
  }
}

// ---- feature strings: quiet when read as written, heard when read otherwise ------

struct Group {
  int32_t dx, dy;
  uint32_t color;
  bool negative;
};

std::string Written(const std::vector<Group>& groups, std::mt19937& rng) {
  std::string s;
  for (size_t i = 0; i < groups.size(); ++i) {
    const Group& g = groups[i];
    if (i > 0) s += ",";
    s += std::to_string(g.dx) + "|" + std::to_string(g.dy) + "|" + (g.negative ? "-" : "") +
         Hex6(g.color, rng() % 2 == 0);
  }
  return s;
}

// The values that the groups stand for, as ParseFeatureString gives them.
std::vector<int32_t> Intended(const std::vector<Group>& groups) {
  std::vector<int32_t> v;
  for (const Group& g : groups) {
    v.push_back(g.dx);
    v.push_back(g.dy);
    v.push_back(g.negative ? -static_cast<int32_t>(g.color) : static_cast<int32_t>(g.color));
  }
  return v;
}

std::vector<int32_t> Read(const std::string& text) {
  const FeatureValues f = ParseFeatureString(text.c_str());
  return std::vector<int32_t>(f.values.get(), f.values.get() + f.count);
}

TEST(ReadingWarnings, APatternWarnsExactlyWhenItsValuesAreNotTheWrittenOnes) {
  std::mt19937 rng(24);
  int quiet = 0, warned = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<Group> groups(1 + rng() % 4);
    for (Group& g : groups) {
      g.dx = static_cast<int32_t>(rng() % 41) - 20;
      g.dy = static_cast<int32_t>(rng() % 41) - 20;
      // Now and then a color whose decimal and hexadecimal readings agree.
      g.color = rng() % 5 == 0 ? rng() % 10 : (rng() & 0xFFFFFFu) | 0x100000u;
      g.negative = g.color != 0 && rng() % 3 == 0;  // -000000 is no "not black"
    }
    const std::string text = Written(groups, rng);
    const std::vector<std::string> call = {"0", "0", "63", "47", "D9904A", text, "1.0"};
    ASSERT_EQ(Read(text), Intended(groups)) << text;
    ASSERT_TRUE(Warnings("FindMultiColor", call).empty()) << text;

    // One separator changed, dropped, or a ";" or blank put in its place.
    std::string mutated = text;
    std::vector<size_t> seps;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '|' || text[i] == ',') seps.push_back(i);
    }
    const size_t at = seps[rng() % seps.size()];
    const char replacement[] = {'|', ',', ';', ' ', 0};
    const char r = replacement[rng() % 5];
    if (r == 0) {
      mutated.erase(at, 1);
    } else {
      mutated[at] = r;
    }
    std::vector<std::string> mutatedCall = call;
    mutatedCall[5] = mutated;
    const bool same = Read(mutated) == Intended(groups);
    EXPECT_EQ(Warnings("FindMultiColor", mutatedCall).empty(), same) << mutated;
    (same ? quiet : warned) += 1;
  }
  EXPECT_GT(quiet, 0);
  EXPECT_GT(warned, 0);
}

TEST(ReadingWarnings, AShapeWarnsOfConditionsOtherThanOneAndZero) {
  const auto shape = [](const std::string& s) {
    return Warnings("FindShape", {"0", "0", "63", "47", s, "1.0"});
  };
  EXPECT_TRUE(shape("1|0|1,0|1|1,-1|0|0,0|-1|0").empty());
  EXPECT_TRUE(shape(" 1 | 0 |1,0|1| 0").empty());
  EXPECT_TRUE(shape("").empty());
  EXPECT_EQ(shape("16|12|FFFFFF").size(), 1u);  // a color where a condition goes
  EXPECT_EQ(shape("1|0|2").size(), 1u);
  EXPECT_EQ(shape("1|0").size(), 1u);
}

TEST(ReadingWarnings, AHostilePatternGivesOneBoundedLine) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "1;2;3,";
  const std::vector<std::string> w =
      Warnings("FindMultiColor", {"0", "0", "63", "47", "D9904A", text, "1.0"});
  ASSERT_EQ(w.size(), 1u);
  EXPECT_LT(w[0].size(), 1000u);
  EXPECT_NE(w[0].find("more"), std::string::npos) << w[0];
}

// ---- the picture searches ------------------------------------------------------

TEST(ReadingWarnings, APictureSearchsSimilarityReadsAsItsTolerance) {
  std::mt19937 rng(25);
  for (int round = 0; round < 2000; ++round) {
    const float v = static_cast<float>(static_cast<int32_t>(rng() % 4001) - 1500) / 1000.0f;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    float read = 0;
    ASSERT_TRUE(ParseFloatArgument(text, read));
    const std::vector<std::string> w =
        Warnings("FindImage", {"0", "0", "63", "47", "p.png", text, "0"});
    ASSERT_EQ(w.size(), read >= 0.0f && read <= 1.0f ? 0u : 1u) << text;
    if (w.empty()) continue;
    const int32_t tolerance = ToleranceFromSimilar(read);
    // What the line says it reads is what the search's tolerance is.
    if (tolerance < 0) {
      EXPECT_NE(w[0].find("matches nothing"), std::string::npos) << text << ": " << w[0];
    } else {
      EXPECT_NE(w[0].find("reads as tolerance " + std::to_string(tolerance) +
                          (tolerance == 0 ? ", the exact color" : ";")),
                std::string::npos)
          << text << ": " << w[0];
    }
  }
}

TEST(ReadingWarnings, APictureTextWarnsWhenItsColorLeftOutIsNoColor) {
  // Quiet exactly where the text is a plain path or ends in "|*BBGGRR".
  const struct {
    const char* text;
    bool warns;
  } rows[] = {
      {"p.png", false},          {"p.png|*FFFFFF", false},   {"a|*b/p.png|*00ff00", false},
      {"p|*.png", true},         {"p.png|*FFFFF", true},     {"p.png|*#4A90D9", true},
      {"p.png|*white", true},    {"p.png|*FFFFFF ", true},   {"p.png|*", true},
      {"p.png|FFFFFF", false},   {"p.png*FFFFFF", false},
  };
  for (const auto& row : rows) {
    const std::vector<std::string> w =
        Warnings("FindImageAll", {"0", "0", "63", "47", row.text, "1.0"});
    EXPECT_EQ(w.size(), row.warns ? 1u : 0u) << row.text;
    if (row.warns && !w.empty()) {
      EXPECT_NE(w[0].find("strImage"), std::string::npos) << w[0];
    }
  }
  const std::vector<std::string> hash =
      Warnings("FindImage", {"0", "0", "63", "47", "p.png|*#4A90D9", "1.0", "0"});
  ASSERT_EQ(hash.size(), 1u);
  EXPECT_NE(hash[0].find("did you mean |*D9904A?"), std::string::npos) << hash[0];
}

// ---- --strict -------------------------------------------------------------------

TEST(RunCall, StrictMakesTheWarningTheErrorAndRunsNothing) {
  test::FakePlatform screen(64, 48);
  Host host{screen, nullptr, std::string()};
  const std::vector<std::string> call = {"FindColor", "0", "0", "63", "47", "D9904A", "0", "90"};
  const CallOutput strict = RunCall(host, call, nullptr, WarningPolicy{true, ""});
  EXPECT_FALSE(strict.ok);
  EXPECT_EQ(strict.line.rfind("FindColor: fSimilarity '90' is above 1", 0), 0u) << strict.line;
  EXPECT_EQ(screen.screenCopies, 0);
  const CallOutput warned = RunCall(host, call, nullptr, WarningPolicy{false, ""});
  EXPECT_TRUE(warned.ok);
  EXPECT_EQ(warned.line, "-1|-1");
  EXPECT_GT(screen.screenCopies, 0);
  // What reads as written runs under --strict as it does without.
  const CallOutput plain = RunCall(host, {"FindColor", "0", "0", "63", "47", "000000", "0", "1.0"},
                                   nullptr, WarningPolicy{true, ""});
  EXPECT_TRUE(plain.ok);
  EXPECT_EQ(plain.line, "0|0");
}

// ---- --batch lines and fields ------------------------------------------------------

TEST(SplitBatchLine, AsAShellWithoutExpansionsOrAtTabs) {
  struct Row {
    std::string line;
    std::vector<std::string> fields;  // or the start of the error
    std::string error;
  };
  const std::vector<Row> rows = {
      {"GetRGB 1 2 3", {"GetRGB", "1", "2", "3"}, ""},
      {"  GetRGB   4  5 6  ", {"GetRGB", "4", "5", "6"}, ""},
      {"FindMultiColor 0 0 63 47 D9904A '16|12|FFFFFF' 1.0",
       {"FindMultiColor", "0", "0", "63", "47", "D9904A", "16|12|FFFFFF", "1.0"}, ""},
      {"CountColor \"D9904A\"", {"CountColor", "D9904A"}, ""},
      {"a 'b c' \"d e\" f\\ g", {"a", "b c", "d e", "f g"}, ""},
      {"a'b'\"c\"d", {"abcd"}, ""},
      {"'' \"\" x", {"", "", "x"}, ""},
      {"'a\\b' \"a\\b\" \"\\\"\\\\\\$\\`\"", {"a\\b", "a\\b", "\"\\$`"}, ""},
      {"'it''s' \"it's\" 'say \"hi\"'", {"its", "it's", "say \"hi\""}, ""},
      {"\\'a \\\\", {"'a", "\\"}, ""},
      {"", {}, ""},
      {"a\tb c\t'd'\t", {"a", "b c", "'d'", ""}, ""},
      {"\t", {"", ""}, ""},
      {"a 'b", {}, "the single quote at byte 3 is never closed"},
      {"a \"b\\\"", {}, "the double quote at byte 3 is never closed"},
      {"a b\\", {}, "the line ends in a backslash, which escapes nothing"},
  };
  for (const Row& row : rows) {
    BatchFields out;
    std::string error;
    const bool ok = SplitBatchLine(row.line, 10, out, error);
    EXPECT_EQ(ok, row.error.empty()) << row.line;
    if (!ok) {
      EXPECT_EQ(error, row.error) << row.line;
      continue;
    }
    EXPECT_EQ(out.fields, row.fields) << row.line;
    EXPECT_EQ(out.count, row.fields.size()) << row.line;
    EXPECT_EQ(out.tabs, row.line.find('\t') != std::string::npos) << row.line;
  }
}

TEST(SplitBatchLine, KeepsNoMoreFieldsThanAsked) {
  for (const char* sep : {" ", "\t"}) {
    std::string line = "x";
    for (int i = 0; i < 100000; ++i) line += std::string(sep) + "'a'";
    BatchFields out;
    std::string error;
    ASSERT_TRUE(SplitBatchLine(line, 10, out, error));
    EXPECT_EQ(out.count, 100001u);
    EXPECT_EQ(out.fields.size(), 10u);
  }
}

// The lines of a stream written with `text`.
std::vector<BatchLine> Lines(const std::string& text) {
  std::FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  if (f == nullptr) return {};
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  std::vector<BatchLine> lines;
  BatchInput input(f);
  BatchLine line;
  while (input.Next(line)) lines.push_back(line);
  std::fclose(f);
  return lines;
}

TEST(BatchInput, LinesWithTheirEndsOffAndTheLongOnesNotKept) {
  const std::vector<BatchLine> a = Lines("\xEF\xBB\xBF" "a\r\n\nb c\nlast");
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[0].text, "a");
  EXPECT_EQ(a[1].text, "");
  EXPECT_EQ(a[2].text, "b c");
  EXPECT_EQ(a[3].text, "last");
  EXPECT_EQ(a[3].number, 4u);
  // The mark counts only at the start of the input.
  const std::vector<BatchLine> b = Lines("a\n\xEF\xBB\xBF" "b\n");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[1].text, "\xEF\xBB\xBF" "b");
  EXPECT_TRUE(Lines("").empty());

  const std::string most(kMaxBatchLineBytes, 'x');
  const std::vector<BatchLine> c =
      Lines(most + "\n" + most + "\r\n" + most + "y\n" + std::string(3 * kMaxBatchLineBytes + 7, 'z') +
            "\nafter\n" + std::string(2 * kMaxBatchLineBytes, 'w'));
  ASSERT_EQ(c.size(), 6u);
  EXPECT_FALSE(c[0].tooLong);
  EXPECT_EQ(c[0].text, most);
  EXPECT_FALSE(c[1].tooLong);  // the CR of its line end is no part of it
  EXPECT_EQ(c[1].text, most);
  EXPECT_TRUE(c[2].tooLong);
  EXPECT_EQ(c[2].length, kMaxBatchLineBytes + 1);
  EXPECT_TRUE(c[3].tooLong);
  EXPECT_EQ(c[3].length, 3 * kMaxBatchLineBytes + 7);
  EXPECT_TRUE(c[3].text.empty());
  EXPECT_LE(c[3].text.capacity(), kMaxBatchLineBytes + 64);
  EXPECT_EQ(c[4].text, "after");
  EXPECT_EQ(c[4].number, 5u);
  EXPECT_TRUE(c[5].tooLong);
}

// A screen whose captures from the `from`-th on find no memory.
class ThrowingPlatform : public test::FakePlatform {
 public:
  ThrowingPlatform(int from) : FakePlatform(64, 48), from_(from) {}
  bool CopyScreenRect(int32_t left, int32_t top, int32_t width, int32_t height,
                      uint32_t rasterOperation, PixelImage& out) override {
    if (screenCopies++ >= from_) throw std::bad_alloc();
    return FakePlatform::CopyScreenRect(left, top, width, height, rasterOperation, out);
  }

 private:
  int from_;
};

// The output of a batch run on `input` and its exit status.
std::string Batch(Platform& platform, const std::string& input, const Options& options,
                  int& status) {
  Host host{platform, nullptr, std::string()};
  IniProfile ini;
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  if (in == nullptr || out == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return "";
  }
  std::fwrite(input.data(), 1, input.size(), in);
  std::rewind(in);
  status = RunBatch(host, nullptr, options, ini, in, out);
  std::rewind(out);
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, got);
  std::fclose(in);
  std::fclose(out);
  return text;
}

TEST(RunBatch, MemoryThatALineCannotHaveIsThatLinesError) {
  const std::string input = "FindColor 0 0 10 10 000000 0 1.0\nGetRGB 1 2 3\n";
  int status = -1;
  ThrowingPlatform none(0);
  EXPECT_EQ(Batch(none, input + input, Options(), status),
            "error: not enough memory for this line\n030201\n"
            "error: not enough memory for this line\n030201\n");
  EXPECT_EQ(status, 1);
  // A call that answered and then found no memory for its --mark picture
  // (a copy of the whole screen) keeps its answer; the run goes on.
  ThrowingPlatform afterOne(1);
  test::ScratchFolder folder;
  Options mark;
  mark.markPath = folder.Path();
  EXPECT_EQ(Batch(afterOne, input, mark, status), "0|0\n030201\n");
  EXPECT_EQ(status, 1);
  // --explain takes no copy of its own: it words the evidence of the
  // call's one copy.
  ThrowingPlatform onlyOne(1);
  Options explain;
  explain.explain = true;
  EXPECT_EQ(Batch(onlyOne, input, explain, status), "0|0\n030201\n");
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace vesk::cli
