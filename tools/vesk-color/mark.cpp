/*
 * Draws what a finished call searched and found onto a copy of the screen, and writes it as a PNG
 * or BMP. MarkCall registers the call's own picture as an input, WriteMark refuses an unsuitable
 * output path before it copies the screen, DrawCall picks the drawing by the kind of kept outcome,
 * and WritePicture encodes and replaces the file. The protected inputs are one list for the whole
 * process, so ProtectInput must run before the RefusedOutput that should heed it.
 */
#include "mark.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>

#include "blocks/block_methods.h"
#include "capture/screen_image.h"
#include "image/find_image.h"
#include "image/picture.h"
#include "search/find_color.h"
#include "search/find_color_block.h"
#include "search/is_display_dead.h"
#include "snapshot/count_color.h"
#include "snapshot/multi_color.h"
#include "snapshot/pixel_color.h"
#include "snapshot/shape.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include "stb_image_write.h"

namespace vesk::workbench {

bool Canvas::FromScreen(Platform& platform) {
  const PixelImage image = TakeScreenImage(platform);
  if (!image.holds()) return false;
  FromPixels(image);
  return true;
}

void Canvas::FromPixels(const PixelImage& image) {
  width_ = image.width;
  height_ = image.height;
  // Three bytes a pixel with no padding between rows. The cast comes first so that the product is
  // computed in size_t and not in 32 bits.
  rgb_.resize(static_cast<size_t>(width_) * height_ * 3);
  for (int32_t y = 0; y < height_; ++y) {
    const uint32_t* row = image.Row(y);
    for (int32_t x = 0; x < width_; ++x) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(row + x);  // blue, green, red
      uint8_t* q = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
      // The order is turned round because the encoders used in WritePicture take red first.
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
    }
  }
}

Rgb8 Canvas::At(int64_t x, int64_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Rgb8{};
  const uint8_t* q = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
  return Rgb8{q[0], q[1], q[2]};
}

void Canvas::Put(int64_t x, int64_t y, Rgb8 color) {
  // The drawing methods count on this test for clipping: they may pass any place, and what lies
  // outside the picture is dropped.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* q = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
  q[0] = color.r;
  q[1] = color.g;
  q[2] = color.b;
}

void Canvas::Tint(int64_t x, int64_t y) {
  const Rgb8 c = At(x, y);
  // Moves the pixel halfway to magenta, so what was there still shows through: gray 100, 100, 100
  // becomes 177, 50, 177.
  Put(x, y, Rgb8{static_cast<uint8_t>((c.r + 255) / 2), static_cast<uint8_t>(c.g / 2),
                 static_cast<uint8_t>((c.b + 255) / 2)});
}

void Canvas::Frame(int64_t left, int64_t top, int64_t right, int64_t bottom, Rgb8 color) {
  // The frame lies one pixel outside the inclusive rectangle, so it covers none of the pixels
  // searched: columns 10 to 19 get lines at 9 and 20. A rectangle as large as the screen therefore
  // shows no frame. The 64-bit edges let this step go past the 32-bit limits.
  const int64_t l = left - 1, t = top - 1, r = right + 1, b = bottom + 1;
  // Only the part that can show is walked, whatever the edges.
  const int64_t x0 = std::max<int64_t>(l, 0), x1 = std::min<int64_t>(r, width_ - 1);
  const int64_t y0 = std::max<int64_t>(t, 0), y1 = std::min<int64_t>(b, height_ - 1);
  // The fixed edge is not clipped: a line off the picture must vanish, not move to the border, and
  // Put sees to that.
  for (int64_t x = x0; x <= x1; ++x) {
    Put(x, t, color);
    Put(x, b, color);
  }
  for (int64_t y = y0; y <= y1; ++y) {
    Put(l, y, color);
    Put(r, y, color);
  }
}

void Canvas::Cross(int64_t x, int64_t y, Rgb8 color) {
  // Starting at 2 leaves the marked pixel and its direct neighbors uncovered.
  for (int64_t k = 2; k <= 7; ++k) {
    Put(x - k, y, color);
    Put(x + k, y, color);
    Put(x, y - k, color);
    Put(x, y + k, color);
  }
}

void Canvas::Number(int64_t x, int64_t y, int64_t value, Rgb8 color) {
  // 3 x 5 digits, one row of three bits a line, top first.
  static const uint8_t kDigits[10][5] = {
      {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
      {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
  const std::string text = std::to_string(value);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') continue;
    const uint8_t* rows = kDigits[text[i] - '0'];
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 3; ++col) {
        // Bit 4 is the left column, 2 the middle, 1 the right, so a row of 5 draws the two sides.
        // Digits stand 4 columns apart, which leaves one empty column between them.
        if (rows[row] & (4 >> col)) Put(x + 4 * static_cast<int64_t>(i) + col, y + row, color);
      }
    }
  }
}

namespace {

enum class PictureFormat { kNone, kPng, kBmp };

PictureFormat FormatOf(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // Lower case lets .PNG pass as .png. The cast to unsigned char is needed because tolower is
  // undefined for other negative values.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".png" ? PictureFormat::kPng : ext == ".bmp" ? PictureFormat::kBmp : PictureFormat::kNone;
}

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  // The encoder may hand over its output in several pieces, so each is added at the end.
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// `bytes` into a new file at `temp`; false with the system's words.
bool WriteNewFile(const std::string& temp, const std::vector<uint8_t>& bytes, std::string& why) {
  // Cleared first, so that a value found after the failure belongs to it and not to an earlier
  // call.
  errno = 0;
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) {
    why = errno != 0 ? std::strerror(errno) : "it cannot be made";
    return false;
  }
  errno = 0;
  // The flush brings out errors that buffered writing would hide until the close.
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
  // Kept before fclose, which may change errno; an error of the close counts only when the write
  // itself went well.
  int err = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) why = err != 0 ? std::strerror(err) : "the write failed";
  return ok;
}

struct Input {
  std::string path, what;
};

std::vector<Input>& Inputs() {
  // A function's static, made at first use. Entries are only added, so an input stays protected
  // until the process ends.
  static std::vector<Input> inputs;
  return inputs;
}

}  // namespace

bool Canvas::WritePicture(const std::string& path, std::string& error, const char* what) const {
  namespace fs = std::filesystem;
  const auto fail = [&](const std::string& why) {
    error = std::string("cannot write ") + what + " '" + path + "'" + (why.empty() ? "" : ": " + why);
    return false;
  };
  // The picture is encoded in memory first; if that fails, nothing on disk has been touched.
  std::vector<uint8_t> bytes;
  const PictureFormat format = FormatOf(path);
  if (format == PictureFormat::kNone) return fail("give it the extension .png or .bmp");
  if (width_ <= 0 || height_ <= 0 ||
      !(format == PictureFormat::kPng
            ? stbi_write_png_to_func(AppendBytes, &bytes, width_, height_, 3, rgb_.data(), width_ * 3)
            : stbi_write_bmp_to_func(AppendBytes, &bytes, width_, height_, 3, rgb_.data()))) {
    return fail("the picture could not be encoded");
  }
  // The file itself where the path is a symbolic link, so that the link
  // stays; the temporary file beside it, so that the rename is one step.
  std::error_code ec;
  fs::path target(path);
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    target = fs::canonical(target, ec);
    if (ec) return fail("the symbolic link leads nowhere");
  }
  fs::path temp = target;
  // For shot.png the name is like .shot.png.4711.new in the same folder. A rename works only
  // within one file system, and the random number keeps two runs from sharing a file.
  temp.replace_filename("." + target.filename().string() + "." +
                        std::to_string(std::random_device{}() % 1000000) + ".new");
  std::string why;
  if (!WriteNewFile(temp.string(), bytes, why)) {
    // Removes what a failed write left behind; the old picture is still whole.
    fs::remove(temp, ec);
    return fail(why);
  }
  fs::rename(temp, target, ec);
  if (ec) {
    // The text is taken before the cleanup, because remove sets ec anew.
    const std::string reason = ec.message();
    fs::remove(temp, ec);
    return fail(reason);
  }
  return true;
}

void ProtectInput(const std::string& path, const std::string& what) {
  // An empty path means the option or picture is not in use, and there is nothing to protect.
  if (!path.empty()) Inputs().push_back({path, what});
}

bool RefusedOutput(const std::string& path, const std::string& screenPath,
                   const std::string& what, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string named = what + " '" + path + "'";
  // This follows symbolic links, so a link to a device or folder is judged by what it leads to. A
  // path that does not exist yet passes.
  const fs::file_status status = fs::status(path, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    error = named + " is no regular file (a FIFO, a device or a folder is not written)";
    return true;
  }
  if (FormatOf(path) == PictureFormat::kNone) {
    error = named + " is written as PNG or BMP: give it the extension .png or .bmp";
    return true;
  }
  // Following the link finds nothing, but the link itself is there: only the two questions
  // together tell a dead link from a new file.
  if (!fs::exists(status) && fs::is_symlink(fs::symlink_status(path, ec))) {
    error = named + " is a symbolic link that leads nowhere";
    return true;
  }
  // Compares the files and not the spelling, so another path, a link or a hard link to the screen
  // file is caught too. For an output that does not exist yet it is false, and the write is
  // allowed.
  if (!screenPath.empty() && fs::equivalent(path, screenPath, ec)) {
    error = named + " would overwrite the screen file";
    return true;
  }
  for (const Input& input : Inputs()) {
    if (fs::equivalent(path, input.path, ec)) {
      error = named + " would overwrite " + input.what + " '" + input.path + "'";
      return true;
    }
  }
  return false;
}

namespace {

// The rectangle as the call gives it, framed.
template <typename Call>
void FrameCall(const Call& c, Canvas& canvas) {
  canvas.Frame(c.left, c.top, c.right, c.bottom, kRectangleColor);
}

// The rectangle searched, the tests at the answer or the closest candidate
// (its points green where they hold, red where they fail) and its cross.
template <typename Call>
void DrawPattern(Platform& platform, const KeptCall<Call, PatternOutcome>& k, Canvas& canvas) {
  // The evidence must have been kept with the outcome, as it is used here without a test.
  const PatternEvidence& a = *k.outcome.evidence;
  // With nothing copied, or a rectangle far off the screen, there are no tests to show, so the
  // rectangle is framed as the call gave it.
  if (!a.captured || FarOffScreen(platform, k.call.left, k.call.top, k.call.right, k.call.bottom)) {
    FrameCall(k.call, canvas);
    return;
  }
  canvas.Frame(a.left, a.top, a.right, a.bottom, kRectangleColor);
  if (!a.shown.found) return;
  for (const PointTest& t : a.tests) {
    // A point outside has no pixel to color, and the first point keeps its own color.
    if (t.firstPoint || !t.inside) continue;
    canvas.Put(t.x, t.y, t.holds ? kPassedColor : kFailedColor);
  }
  canvas.Cross(a.shown.x, a.shown.y, k.outcome.found.found ? kAnswerColor : kClosestColor);
}

void TintMatched(const PixelMask& matched, Canvas& canvas) {
  // The end is computed in 64 bits, so top plus height cannot overflow.
  for (int64_t y = matched.top(); y < static_cast<int64_t>(matched.top()) + matched.height(); ++y) {
    for (int64_t x = matched.left(); x < static_cast<int64_t>(matched.left()) + matched.width(); ++x) {
      if (matched.At(x, y)) canvas.Tint(x, y);
    }
  }
}

// Each block framed, its number (1 = first in the answer) above it, or
// below it at the top of the screen.
void DrawBlocks(const std::vector<BlockBounds>& blocks, Canvas& canvas) {
  int64_t number = 0;
  for (const BlockBounds& b : blocks) {
    ++number;
    canvas.Frame(b.left, b.top, b.right, b.bottom, kBlockColor);
    // Digits are 5 high. For top 20 they fill rows 13 to 17, with row 18 empty and the frame at
    // 19. For top 5 there is no room above, so they start just below the lower frame line.
    const int64_t ny = b.top - 7 >= 0 ? static_cast<int64_t>(b.top) - 7 : static_cast<int64_t>(b.bottom) + 2;
    canvas.Number(static_cast<int64_t>(b.left) - 1, ny, number, kBlockColor);
  }
}

// The rectangle, the picture's frame at each place answered, or, with none,
// at the closest place, its missing pixels red.
void DrawPictureSearch(const PictureSearchCall& call, const std::optional<ImageEvidence>& evidence,
                       const std::vector<ScreenPoint>& found, Canvas& canvas) {
  FrameCall(call, canvas);
  if (!evidence) return;
  const ImageEvidence& e = *evidence;
  const auto frame = [&](const ScreenPoint& p, Rgb8 color) {
    // Width and height become inclusive edges: a picture 10 wide at column 30 ends at 39.
    canvas.Frame(p.x, p.y, int64_t{p.x} + e.pictureWidth - 1, int64_t{p.y} + e.pictureHeight - 1, color);
  };
  for (const ScreenPoint& p : found) frame(p, kAnswerColor);
  // The closest place is drawn only when nothing was found, so its colors never mix with those of
  // an answer.
  if (found.empty() && e.closest) {
    for (const ScreenPoint& m : e.misses) canvas.Put(m.x, m.y, kFailedColor);
    frame(e.at, kClosestColor);
  }
}

}  // namespace

bool DrawCall(Platform& platform, const CallView& call, Canvas& canvas, std::string& error) {
  if (!HasFlag(*call.method, kReadsScreen)) {
    error = std::string("--mark draws screen methods only; ") + call.method->name +
            " reads no screen";
    return false;
  }
  const KeptOutcome& kept = *call.kept;
  // Get is asked for one pair of call and outcome after another, and the first that gives a
  // pointer decides. Both types count: BlockCall stands with two different outcomes below. An
  // outcome that matches no branch leaves the canvas bare and still returns true, so a new screen
  // method needs its own branch.
  if (const auto* k = kept.Get<FindColorCall, FindColorOutcome>()) {
    FrameCall(k->call, canvas);
    const FoundPoint& at = k->outcome.found;
    if (at.found) canvas.Cross(at.x, at.y, kAnswerColor);
  } else if (const auto* k = kept.Get<FindColorBlockCall, FindColorBlockOutcome>()) {
    FrameCall(k->call, canvas);
    const FoundPoint& at = k->outcome.found;
    if (at.found) {
      canvas.Frame(at.x, at.y, static_cast<int64_t>(at.x) + k->call.width - 1,
                   static_cast<int64_t>(at.y) + k->call.height - 1, kBlockColor);
      canvas.Cross(at.x, at.y, kAnswerColor);
    }
  } else if (const auto* k = kept.Get<FindMultiColorCall, PatternOutcome>()) {
    DrawPattern(platform, *k, canvas);
  } else if (const auto* k = kept.Get<FindShapeCall, PatternOutcome>()) {
    DrawPattern(platform, *k, canvas);
  } else if (const auto* k = kept.Get<CountColorCall, CountColorOutcome>()) {
    const CountColorEvidence& a = *k->outcome.evidence;
    const CountColorCall& c = k->call;
    if (!a.captured || FarOffScreen(platform, c.left, c.top, c.right, c.bottom)) {
      FrameCall(c, canvas);  // the rectangle as given
    } else {
      canvas.Frame(a.left, a.top, a.right, a.bottom, kRectangleColor);
      TintMatched(a.matched, canvas);
    }
  } else if (const auto* k = kept.Get<BlockCall, CountBlockNumOutcome>()) {
    TintMatched(k->outcome.evidence->matched, canvas);
    FrameCall(k->call, canvas);
  } else if (const auto* k = kept.Get<BlockCall, GetBlockRangeOutcome>()) {
    FrameCall(k->call, canvas);
    DrawBlocks(k->outcome.evidence->blocks, canvas);
  } else if (const auto* k = kept.Get<GetPixelColorCall, GetPixelColorOutcome>()) {
    canvas.Cross(k->call.x, k->call.y, kAnswerColor);
  } else if (const auto* k = kept.Get<IsDisplayDeadCall, IsDisplayDeadOutcome>()) {
    FrameCall(k->call, canvas);
  } else if (const auto* k = kept.Get<FindImageCall, FindImageOutcome>()) {
    const std::optional<ImageEvidence>& e = k->outcome.evidence;
    std::vector<ScreenPoint> found;
    // No missing pixel means the closest place is the answer. Otherwise the list stays empty, and
    // DrawPictureSearch shows that place as the closest, with its misses.
    if (e && e->closest && e->missing == 0) found.push_back(e->at);
    DrawPictureSearch(k->call, e, found, canvas);
  } else if (const auto* k = kept.Get<FindImageAllCall, FindImageAllOutcome>()) {
    DrawPictureSearch(k->call, k->outcome.evidence, k->outcome.places, canvas);
  }
  return true;
}

bool WriteMark(Platform& platform, const std::string& path, const std::string& screenPath,
               const std::function<void(Canvas&)>& draw, std::string& error) {
  // Asked again here, as the file or the list of inputs may have changed since an earlier check.
  if (RefusedOutput(path, screenPath, "the mark picture", error)) return false;
  Canvas canvas;
  if (!canvas.FromScreen(platform)) {
    error = "the screen could not be copied for the mark picture";
    return false;
  }
  draw(canvas);
  return canvas.WritePicture(path, error);
}

bool MarkCall(Platform& platform, const CallView& call, const std::string& path,
              const std::string& screenPath, std::string& error) {
  const KeptOutcome& kept = *call.kept;
  if (const auto* k = kept.Get<FindImageCall, FindImageOutcome>()) {
    // The picture's path is known only from the call's own text, and it must be on the list before
    // RefusedOutput looks there.
    ProtectInput(ReadPictureText(k->call.picture).path, "the call's picture");
  } else if (const auto* k = kept.Get<FindImageAllCall, FindImageAllOutcome>()) {
    ProtectInput(ReadPictureText(k->call.picture).path, "the call's picture");
  }
  if (!HasFlag(*call.method, kReadsScreen)) {
    // For a method without a screen, DrawCall fails before it touches the canvas and only supplies
    // the message; no file is written.
    if (RefusedOutput(path, screenPath, "the mark picture", error)) return false;
    Canvas canvas;
    return DrawCall(platform, call, canvas, error);
  }
  // The callback returns nothing, so its result comes out through this variable. The picture is
  // written even if drawing failed, but the answer is then false.
  bool drawn = true;
  return WriteMark(platform, path, screenPath,
                   [&](Canvas& canvas) { drawn = DrawCall(platform, call, canvas, error); },
                   error) && drawn;
}

}  // namespace vesk::workbench
