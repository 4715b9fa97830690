#include <windows.h>

#include "capture/win32_platform.h"

namespace vesk {

// Not built yet: every display copy fails.
bool Win32Platform::CopyDisplayRect(int32_t, int32_t, int32_t, int32_t,
                                    uint32_t, PixelBuffer& out) {
  out = PixelBuffer();
  return false;
}

}  // namespace vesk
