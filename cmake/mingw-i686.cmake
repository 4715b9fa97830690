# Cross build for 32-bit Windows: VeskPlugin.dll and its tools.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VESK_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
# ctest runs the Windows test executables under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
