# Debian's MinGW-w64 toolchain for 64-bit Windows (the posix thread model, which
# std::thread needs). Libraries are found in the MinGW-w64 sysroot and in
# CMAKE_PREFIX_PATH, never on the host. Included by mingw-w64-x86_64.cmake and, as a
# copy beside the Qt it builds, by scripts/build-qt-windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_tq520_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_tq520_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_tq520_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_tq520_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_tq520_triple} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
