#include <windows.h>

#include "capture/win32_platform.h"

namespace vesk {

// Not built yet: every screen copy fails.
bool Win32Platform::CopyScreen(uint32_t, ScreenImage& out) {
  out = ScreenImage();
  return false;
}

}  // namespace vesk
