#include "capture/win32_platform.h"

#include <windows.h>

namespace vesk {

int32_t Win32Platform::ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int32_t Win32Platform::ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }
uint32_t Win32Platform::TickCount() { return GetTickCount(); }
void Win32Platform::Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

}  // namespace vesk
