# Cross build for 64-bit Windows with Debian's MinGW-w64 toolchain. Used by the
# windows-cross and windows-gui presets; the libraries it finds come from
# CMAKE_PREFIX_PATH (pugixml, GoogleTest and CLI11 built or copied for Windows by
# scripts/build-windows, Qt built by scripts/build-qt-windows) and the MinGW-w64 sysroot.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# Without Qt the programs are self-contained: the C++ runtime and the thread library
# are linked in, so a program runs from any folder with no MinGW DLL beside it. With
# Qt (TQ520_SHARED_RUNTIME) the programs share the runtime DLLs with Qt's DLLs: one C++
# runtime in the process, whose objects and exceptions may cross the DLL boundary.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TQ520_SHARED_RUNTIME)
if(NOT TQ520_SHARED_RUNTIME)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# Build tools of the project (the text embedder) and the tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run)
