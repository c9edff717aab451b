# Cross build for 64-bit Windows with Debian's MinGW-w64 toolchain (the posix thread
# model, which std::thread needs). Used by the windows-cross preset; the libraries it
# finds come from CMAKE_PREFIX_PATH (pugixml, GoogleTest and CLI11 built or copied for
# Windows by scripts/build-windows) and the MinGW-w64 sysroot, never from the host.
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

# Self-contained programs: the C++ runtime and the thread library are linked in, so a
# program runs from any folder with no MinGW DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Build tools of the project (the text embedder) and the tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run)
