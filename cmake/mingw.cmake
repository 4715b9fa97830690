# What the two Windows cross builds share, with Debian's mingw-w64 (posix
# thread model). Included by mingw-i686.cmake and mingw-x86_64.cmake after
# they set VESK_MINGW_TRIPLE (i686-w64-mingw32, x86_64-w64-mingw32) and
# CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${VESK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VESK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VESK_MINGW_TRIPLE}-windres)
# Debian ships one widl (i686-w64-mingw32-widl); it writes a type library for
# either bitness.
set(VESK_WIDL i686-w64-mingw32-widl)
set(CMAKE_FIND_ROOT_PATH /usr/${VESK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
