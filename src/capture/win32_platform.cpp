/*
 * Answers size, bounds and clock queries from the ScreenCopier's current view and kernel32.
 */
#include "capture/win32_platform.h"

#include <windows.h>

#include "capture/win32_gdi.h"

namespace vesk {

Win32Platform::Win32Platform() : copier_(new ScreenCopier) {}
// Defined here because unique_ptr can delete ScreenCopier only where its type is complete.
Win32Platform::~Win32Platform() = default;

int32_t Win32Platform::ScreenWidth() { return copier_->View().screenWidth; }
int32_t Win32Platform::ScreenHeight() { return copier_->View().screenHeight; }

void Win32Platform::DisplayBounds(int32_t& left, int32_t& top, int32_t& width,
                                  int32_t& height) {
  // One view supplies all four edges, so position and size agree.
  const DisplayView view = copier_->View();
  left = static_cast<int32_t>(view.left);
  top = static_cast<int32_t>(view.top);
  width = static_cast<int32_t>(view.right - view.left);
  height = static_cast<int32_t>(view.bottom - view.top);
}

// Wraps to zero after about 49.7 days.
uint32_t Win32Platform::TickCount() { return GetTickCount(); }
// Without the leading :: this would call itself forever.
void Win32Platform::Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

}  // namespace vesk
