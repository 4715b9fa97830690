# Cross build for 64-bit Windows: VeskPlugin64.dll, the 64-bit twin of the
# automation server, and its tools.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VESK_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
# ctest runs the Windows test executables under wine, as 64-bit processes.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
