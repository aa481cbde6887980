# Cross-compiling the kit for 64-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-x86-64-posix).  The tests run under wine64; see
# cmake/windows.cmake for how.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(kit_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${kit_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${kit_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${kit_mingw}-windres)

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${kit_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
