// The picture of the image searches: its text (a path and perhaps an
// ignored color), the files that cannot be pictures and what each answers,
// and the cache that keeps decoded pictures until their file changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fake_platform.h"
#include "image/find_image.h"
#include "image/picture.h"
#include "image/picture_cache.h"
#include "picture_files.h"

namespace vesk {
namespace {

using test::FakePlatform;
using test::TestImage;
using test::TestPicture;

TEST(PictureTextTest, OnlyATextEndingInAColorHasOne) {
  // The ignored color is expected as a pixel word, with blue in byte 0, so the text's byte order
  // is turned round: 123456 is blue 12, green 34, red 56 and becomes 0x563412. Only one ending is
  // taken off, which leaves an earlier "|*FF00FF" in the path.
  struct Case {
    const char* text;
    const char* path;
    bool ignores;
    uint32_t ignored;
  };
  const Case cases[] = {
      {"needle.png|*FF00FF", "needle.png", true, 0xFF00FFu},
      // BBGGRR: blue first.
      {"C:\\pics\\a.bmp|*FF0000", "C:\\pics\\a.bmp", true, 0x0000FFu},
      {"a.png|*00ff00", "a.png", true, 0x00FF00u},
      {"|*123456", "", true, 0x563412u},
      {"a.png|*FF00F", "a.png|*FF00F", false, 0},   // five digits
      {"a.png|*FF00FG", "a.png|*FF00FG", false, 0},  // not a digit
      {"a.png|FF00FF", "a.png|FF00FF", false, 0},    // no star
      {"a.png*FF00FF", "a.png*FF00FF", false, 0},
      {"a|b.png", "a|b.png", false, 0},
      {"a.png|*FF00FF|*000000", "a.png|*FF00FF", true, 0x000000u},
      {"", "", false, 0},
  };
  for (const Case& c : cases) {
    const PictureText t = ReadPictureText(c.text);
    EXPECT_EQ(t.path, c.path) << c.text;
    EXPECT_EQ(t.ignores, c.ignores) << c.text;
    EXPECT_EQ(t.ignored, c.ignored) << c.text;
  }
}

// Files that are no pictures, and pictures that cannot be found: each call
// answers not found in-band, and says why, naming the file.
TEST(BadPictureTest, EachAnswersNotFoundAndSaysWhy) {
  test::ScratchFolder folder;
  const std::string fixtures = VESK_IMAGE_FIXTURES;
  // The top byte of each pixel is its opacity. Both 0x00 here and 0x80 in the next picture must
  // count as not opaque, since only 0xFF takes part in a comparison.
  TestPicture clear{2, 2, std::vector<uint32_t>(4, 0x00123456u)};
  TestPicture ghost{2, 2, std::vector<uint32_t>(4, 0x80123456u)};
  // One opaque pixel of the color to ignore and one transparent pixel: without the ignored color
  // the picture could be compared, with it nothing is left.
  TestPicture ignoredOnly{2, 1, {0xFFFF00FFu, 0x00000000u}};
  // One pixel wider than the 40 x 30 screen used below, so the picture is readable but can never
  // fit.
  TestPicture large{41, 2, std::vector<uint32_t>(82, 0xFF000000u)};
  ASSERT_TRUE(test::WritePicturePng(folder.File("clear.png"), clear));
  ASSERT_TRUE(test::WritePicturePng(folder.File("ghost.png"), ghost));
  ASSERT_TRUE(test::WritePicturePng(folder.File("ignored.png"), ignoredOnly));
  ASSERT_TRUE(test::WritePicturePng(folder.File("large.png"), large));
  ASSERT_TRUE(test::WriteBytes(folder.File("text.png"), "not a picture"));
  ASSERT_TRUE(test::WriteBytes(folder.File("empty.bmp"), ""));
  std::filesystem::create_directory(folder.File("folder.png"));
  // The text is a std::string, not a C string, because one case holds a NUL byte in its middle.
  // What it says is only a part of the expected message.
  struct Case {
    std::string text;
    std::string says;
  };
  const Case cases[] = {
      {folder.File("missing.png"), "cannot read picture '" + folder.File("missing.png") + "'"},
      {folder.File("folder.png"), "a folder, not a file"},
      {folder.File("text.png"), "not an image file"},
      {folder.File("empty.bmp"), "the file is empty"},
      {fixtures + "/truncated.png", "truncated"},
      {fixtures + "/truncated.bmp", "truncated"},
      {fixtures + "/huge_sides.png", "20000 x 20000 pixels, more than the 16384"},
      {fixtures + "/huge_sides.bmp", "26000 x 26000 pixels"},
      {fixtures + "/sparse.png", "cannot hold"},
      {fixtures + "/good.jpg", "JPEG"},
      {folder.File("clear.png"), "has no pixel to compare: none is fully opaque"},
      {folder.File("ghost.png"), "has no pixel to compare: none is fully opaque"},
      {folder.File("ignored.png") + "|*FF00FF",
       "has no pixel to compare: each fully opaque pixel is of the ignored color FF00FF"},
      {folder.File("large.png"), "(41 x 2) does not fit in the rectangle's part on the screen (40 x 30)"},
      {"", "the picture text is empty"},
      {std::string("a\0b.png", 7), "NUL"},
  };
  FakePlatform platform(TestImage(40, 30));
  for (const Case& c : cases) {
    // A new cache for each case keeps one case's pictures and kept errors out of the next.
    PictureCache pictures;
    const FindImageAllCall all = test::AllCall(0, 0, 100, 100, c.text);
    // The single search is built from the same call as the search for all, so both get the same
    // rectangle and picture text. Their not-found answers differ in the separator: "|" here, ","
    // below.
    const FindImageOutcome a = RunFindImage(platform, pictures, test::OneCall(all, 0), Ask());
    EXPECT_EQ(a.answer, "-1|-1") << c.text;
    EXPECT_NE(a.problem.find("FindImage: "), std::string::npos) << a.problem;
    EXPECT_NE(a.problem.find(c.says), std::string::npos) << c.text << ": " << a.problem;
    const FindImageAllOutcome b = RunFindImageAll(platform, pictures, all, Ask());
    EXPECT_EQ(b.answer, "-1,-1") << c.text;
    EXPECT_NE(b.problem.find("FindImageAll: "), std::string::npos) << b.problem;
    EXPECT_NE(b.problem.find(c.says), std::string::npos) << c.text << ": " << b.problem;
  }
  // No screen was copied for any of them.
  EXPECT_TRUE(platform.screenRects.empty());
}

// ---- the cache ----------------------------------------------------------

class PictureCacheTest : public ::testing::Test {
 protected:
  // Writes a one-row picture of a single color, forced fully opaque, and returns its path. Writing
  // the same name again replaces the file, which is how the tests change a picture behind the
  // cache. The check is an EXPECT because a fatal ASSERT cannot be used in a function that returns
  // a value.
  std::string Write(const std::string& name, uint32_t color, int32_t width = 2) {
    TestPicture p{width, 1, std::vector<uint32_t>(static_cast<size_t>(width), color | 0xFF000000u)};
    const std::string path = folder.File(name);
    EXPECT_TRUE(test::WritePicturePng(path, p));
    return path;
  }
  // Goes through the cache like any caller, so it may raise the decode count. The opacity byte is
  // masked off to match the color given to Write. A failed read is recorded as a test failure and
  // then yields 0, which avoids a null dereference.
  uint32_t FirstColor(PictureCache& cache, const std::string& path) {
    std::string problem;
    const auto p = cache.Get(path, problem);
    EXPECT_NE(p, nullptr) << problem;
    return p == nullptr ? 0 : p->pixels[0] & 0xFFFFFFu;
  }
  test::ScratchFolder folder;
};

TEST_F(PictureCacheTest, KeepsAPictureUntilItsFileChanges) {
  PictureCache cache;
  const std::string path = Write("a.png", 0x112233u);
  EXPECT_EQ(FirstColor(cache, path), 0x112233u);
  EXPECT_EQ(FirstColor(cache, path), 0x112233u);
  // Two reads but one decode: the second was served from the cache.
  EXPECT_EQ(cache.decodes(), 1u);
  // Another size: read again.
  Write("a.png", 0x445566u, 3);
  EXPECT_EQ(FirstColor(cache, path), 0x445566u);
  EXPECT_EQ(cache.decodes(), 2u);
  // The same size, another modification time: read again.
  Write("a.png", 0x778899u, 3);
  // The time is pushed on by five seconds explicitly, because two quick writes could otherwise
  // carry the same time stamp on a coarse file system clock.
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
  EXPECT_EQ(FirstColor(cache, path), 0x778899u);
  EXPECT_EQ(cache.decodes(), 3u);
  // Gone: an error naming it, and back.
  std::filesystem::remove(path);
  std::string problem;
  EXPECT_EQ(cache.Get(path, problem), nullptr);
  EXPECT_NE(problem.find(path), std::string::npos) << problem;
  Write("a.png", 0x0A0B0Cu);
  EXPECT_EQ(FirstColor(cache, path), 0x0A0B0Cu);
}

// A broken file is read once while it stays as it is, and its reason kept.
TEST_F(PictureCacheTest, KeepsWhatCannotBeReadToo) {
  PictureCache cache;
  const std::string path = folder.File("broken.png");
  // The bytes start with the PNG signature, so the file looks like a PNG at first, but no valid
  // chunk follows.
  ASSERT_TRUE(test::WriteBytes(path, "\x89PNG\r\n\x1A\n broken"));
  std::string first, second;
  EXPECT_EQ(cache.Get(path, first), nullptr);
  EXPECT_EQ(cache.Get(path, second), nullptr);
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find("cannot read picture"), std::string::npos) << first;
  // The failed attempt counts as a decode, and the second call repeats the kept reason without
  // another one.
  EXPECT_EQ(cache.decodes(), 1u);
}

// A relative path is the current directory's file at the time of the call.
TEST_F(PictureCacheTest, RelativePathsFollowTheCurrentDirectory) {
  std::filesystem::create_directory(folder.File("one"));
  std::filesystem::create_directory(folder.File("two"));
  Write("one/n.png", 0x010101u);
  Write("two/n.png", 0x020202u);
  // The current directory belongs to the whole process, so it is saved here and put back before
  // the checks; otherwise later tests would resolve relative paths from the scratch folder.
  const auto before = std::filesystem::current_path();
  PictureCache cache;
  std::filesystem::current_path(folder.File("one"));
  const uint32_t one = FirstColor(cache, "n.png");
  std::filesystem::current_path(folder.File("two"));
  // The same text as before must now give the other file, so a picture cannot be kept under the
  // relative text alone.
  const uint32_t two = FirstColor(cache, "n.png");
  std::string problem;
  std::filesystem::current_path(folder.Path());
  // The parent folder has no n.png, so neither picture already kept may be handed out for this
  // name.
  EXPECT_EQ(cache.Get("n.png", problem), nullptr);
  std::filesystem::current_path(before);
  EXPECT_EQ(one, 0x010101u);
  EXPECT_EQ(two, 0x020202u);
  EXPECT_NE(problem.find("'n.png' ("), std::string::npos) << problem;  // and where it looked
}

TEST_F(PictureCacheTest, KeepsAtMostItsShare) {
  PictureCache cache;
  // Ten more files than the cache may hold, each read once in order, so p0 to p9 are the ones
  // pushed out.
  for (size_t i = 0; i < PictureCache::kMaxPictures + 10; ++i) {
    FirstColor(cache, Write("p" + std::to_string(i) + ".png", static_cast<uint32_t>(i)));
  }
  EXPECT_EQ(cache.kept(), PictureCache::kMaxPictures);
  // The first ones went first: asked again, each is read again.
  const uint64_t decodes = cache.decodes();
  // Reading p0 again costs one decode. The last file written is still kept, so the read after it
  // leaves the count unchanged.
  FirstColor(cache, folder.File("p0.png"));
  EXPECT_EQ(cache.decodes(), decodes + 1);
  FirstColor(cache, folder.File("p" + std::to_string(PictureCache::kMaxPictures + 9) + ".png"));
  EXPECT_EQ(cache.decodes(), decodes + 1);
}

// Calls from several threads at once share the cache.
TEST_F(PictureCacheTest, ServesThreadsAtOnce) {
  PictureCache cache;
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) paths.push_back(Write("t" + std::to_string(i) + ".png", 0x100000u * (i + 1)));
  std::vector<std::thread> threads;
  // One counter per thread: each thread writes only its own element, so no lock is needed, and the
  // counts are read after all threads are joined.
  std::vector<int> wrong(8, 0);
  for (int k = 0; k < 8; ++k) {
    threads.emplace_back([&, k] {
      for (int round = 0; round < 200; ++round) {
        // The threads start at different files and step through all four, so threads 0 and 4 both
        // ask for file 0 first and others overlap likewise.
        const int i = (k + round) % 4;
        std::string problem;
        const auto p = cache.Get(paths[static_cast<size_t>(i)], problem);
        if (p == nullptr || (p->pixels[0] & 0xFFFFFFu) != 0x100000u * (i + 1)) ++wrong[static_cast<size_t>(k)];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int w : wrong) EXPECT_EQ(w, 0);
  // The 1600 calls cost one decode per file, so threads that ask for the same unread file at once
  // must not each decode it.
  EXPECT_EQ(cache.decodes(), 4u);
}

}  // namespace
}  // namespace vesk
