#include "capture/win32_gdi.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "capture/display_snapshot.h"

namespace vesk {
namespace {

// Copies up to this side are made in one piece. A longer part of the
// display (a virtual screen of several monitors) is copied in tiles of this
// size: a display server may refuse one bitmap that large, as X11 does past
// 32767 pixels a side under wine.
constexpr int32_t kTileSide = 4096;

// The display: the virtual screen, every monitor, in the screen context's
// coordinates (the primary screen's top-left is 0, 0). The visible area of
// the display context is that rectangle, and GetClipBox answers it at a
// fraction of the cost of the four SM_*VIRTUALSCREEN metrics (which wine
// answers in about 0.2 ms each); the metrics serve when it gives nothing.
void VirtualScreenOf(HDC screen, DisplayView& view) {
  RECT box = {};
  if (GetClipBox(screen, &box) != ERROR && box.right > box.left &&
      box.bottom > box.top) {
    view.left = box.left;
    view.top = box.top;
    view.right = box.right;
    view.bottom = box.bottom;
    return;
  }
  view.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  view.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  view.right = view.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  view.bottom = view.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

// The screen's GetDC contexts come from a cache that keeps every context it
// has made: taken one at a time here, they never make it grow past one.
SRWLOCK g_screenDCs = SRWLOCK_INIT;

// The clip box of the screen's GetDC context: the display as it is now.
bool ScreenClipBox(RECT& box) {
  AcquireSRWLockExclusive(&g_screenDCs);
  bool boxed = false;
  if (HDC screen = GetDC(nullptr)) {
    boxed = GetClipBox(screen, &box) != ERROR;
    ReleaseDC(nullptr, screen);
  }
  ReleaseSRWLockExclusive(&g_screenDCs);
  return boxed;
}

}  // namespace

// --- Canvas -------------------------------------------------------------------

Canvas::~Canvas() { Drop(); }

void Canvas::Drop() {
  if (replaced_ != nullptr) SelectObject(memory_, replaced_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  if (memory_ != nullptr) DeleteDC(memory_);
  memory_ = nullptr;
  bitmap_ = nullptr;
  replaced_ = nullptr;
  bits_ = nullptr;
  width_ = 0;
  height_ = 0;
}

bool Canvas::Fit(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return false;
  if (bits_ != nullptr && width <= width_ && height <= height_) return true;
  int32_t w = std::max(width, width_);
  int32_t h = std::max(height, height_);
  // Two sizes that together are too large: the one asked for alone.
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4u > kMaxDisplayBytes) {
    w = width;
    h = height;
  }
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4u > kMaxDisplayBytes) {
    return false;
  }
  Drop();
  memory_ = CreateCompatibleDC(nullptr);
  if (memory_ == nullptr) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap_ == nullptr || bits == nullptr) {
    Drop();
    return false;
  }
  const HGDIOBJ replaced = SelectObject(memory_, bitmap_);
  if (replaced == nullptr || replaced == HGDI_ERROR) {
    Drop();
    return false;
  }
  replaced_ = replaced;
  bits_ = static_cast<uint32_t*>(bits);
  width_ = w;
  height_ = h;
  return true;
}

void Canvas::Clear(int32_t width, int32_t height) {
  for (int32_t row = 0; row < height; ++row) {
    uint32_t* from = bits_ + static_cast<size_t>(row) * static_cast<size_t>(width_);
    std::fill(from, from + width, 0u);
  }
}

uint32_t* Canvas::Rows(int32_t width, int32_t height) {
  if (width != width_) {
    for (int32_t row = 1; row < height; ++row) {
      std::memmove(bits_ + static_cast<size_t>(row) * static_cast<size_t>(width),
                   bits_ + static_cast<size_t>(row) * static_cast<size_t>(width_),
                   static_cast<size_t>(width) * 4u);
    }
  }
  return bits_;
}

// --- ScreenCopier -------------------------------------------------------------

ScreenCopier::ScreenCopier()
    : kept_{std::make_shared<Canvas>(), std::make_shared<Canvas>()} {}

ScreenCopier::~ScreenCopier() {
  if (screen_ != nullptr) DeleteDC(screen_);
}

void ScreenCopier::ReadAll(const RECT* box, DWORD now) {
  // A "DISPLAY" context shows the display as it was when it was made (its
  // clip box and what its copies reach stay those of that moment): a new one
  // for a display that has changed.
  if (screen_ != nullptr) DeleteDC(screen_);
  screen_ = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  if (screen_ != nullptr) {
    VirtualScreenOf(screen_, view_);
  } else {
    AcquireSRWLockExclusive(&g_screenDCs);
    if (HDC whole = GetDC(nullptr)) {
      VirtualScreenOf(whole, view_);
      ReleaseDC(nullptr, whole);
    } else {
      view_.left = 0;
      view_.top = 0;
      view_.right = GetSystemMetrics(SM_CXSCREEN);
      view_.bottom = GetSystemMetrics(SM_CYSCREEN);
    }
    ReleaseSRWLockExclusive(&g_screenDCs);
  }
  ReadScreenSize(now);
  boxed_ = box != nullptr;
  if (boxed_) box_ = *box;
  checkedAt_ = now;
  read_ = true;
}

void ScreenCopier::ReadScreenSize(DWORD now) {
  view_.screenWidth = GetSystemMetrics(SM_CXSCREEN);
  view_.screenHeight = GetSystemMetrics(SM_CYSCREEN);
  sizeReadAt_ = now;
}

void ScreenCopier::Check() {
  const DWORD now = GetTickCount();
  if (read_ && now - checkedAt_ < kCheckMs) return;
  RECT box = {};
  const bool boxed = ScreenClipBox(box);
  if (!read_ || !boxed || !boxed_ || !EqualRect(&box, &box_)) {
    ReadAll(boxed ? &box : nullptr, now);
    return;
  }
  if (now - sizeReadAt_ >= kScreenSizeMs) ReadScreenSize(now);
  checkedAt_ = now;
}

DisplayView ScreenCopier::View() {
  AcquireSRWLockExclusive(&lock_);
  Check();
  const DisplayView view = view_;
  ReleaseSRWLockExclusive(&lock_);
  return view;
}

std::shared_ptr<void> ScreenCopier::Hold(int32_t width, int32_t height,
                                         Canvas*& canvas) {
  canvas = nullptr;
  try {
    for (const std::shared_ptr<Canvas>& k : kept_) {
      bool free = false;
      if (!k->held.compare_exchange_strong(free, true)) continue;
      // Letting go of the holder frees the canvas again (also when making
      // the holder throws).
      std::shared_ptr<Canvas> kept = k;
      std::shared_ptr<void> holder(kept.get(), [kept](void*) { kept->held.store(false); });
      if (!kept->Fit(width, height)) return nullptr;
      canvas = kept.get();
      return holder;
    }
    // Every kept canvas is held (calls on several threads at once): one for
    // this copy alone, gone with its holder.
    std::shared_ptr<Canvas> own = std::make_shared<Canvas>();
    if (!own->Fit(width, height)) return nullptr;
    canvas = own.get();
    return own;
  } catch (const std::bad_alloc&) {
    canvas = nullptr;
    return nullptr;
  }
}

bool ScreenCopier::CopyLocked(Canvas& canvas, int32_t x, int32_t y, int64_t left,
                              int64_t top, int32_t width, int32_t height,
                              uint32_t rasterOperation) {
  HDC source = screen_;
  const bool fromGetDC = source == nullptr;
  if (fromGetDC) {
    AcquireSRWLockExclusive(&g_screenDCs);
    source = GetDC(nullptr);
    if (source == nullptr) {
      ReleaseSRWLockExclusive(&g_screenDCs);
      return false;
    }
  }
  bool copied = true;
  for (int32_t ty = 0; copied && ty < height; ty += kTileSide) {
    const int32_t th = std::min(height - ty, kTileSide);
    for (int32_t tx = 0; copied && tx < width; tx += kTileSide) {
      const int32_t tw = std::min(width - tx, kTileSide);
      copied = BitBlt(canvas.dc(), x + tx, y + ty, tw, th, source,
                      static_cast<int>(left + tx), static_cast<int>(top + ty),
                      static_cast<DWORD>(rasterOperation)) != FALSE;
    }
  }
  if (fromGetDC) {
    ReleaseDC(nullptr, source);
    ReleaseSRWLockExclusive(&g_screenDCs);
  }
  GdiFlush();
  return copied;
}

bool ScreenCopier::Copy(Canvas& canvas, int32_t x, int32_t y, int64_t left,
                        int64_t top, int32_t width, int32_t height,
                        uint32_t rasterOperation) {
  if (width < 1 || height < 1) return false;
  AcquireSRWLockExclusive(&lock_);
  Check();
  bool copied = CopyLocked(canvas, x, y, left, top, width, height, rasterOperation);
  if (!copied) {
    RECT box = {};
    const bool boxed = ScreenClipBox(box);
    ReadAll(boxed ? &box : nullptr, GetTickCount());
    copied = CopyLocked(canvas, x, y, left, top, width, height, rasterOperation);
  }
  ReleaseSRWLockExclusive(&lock_);
  return copied;
}

}  // namespace vesk
