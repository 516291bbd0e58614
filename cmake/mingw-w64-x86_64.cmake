# Windows x86-64 programs built with Debian's MinGW-w64 compilers (POSIX threads, for std::thread and
# std::mutex) and, when Wine is installed, run under Wine for their tests:
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVANE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVANE_MINGW_TRIPLE}-windres)

# Headers and libraries come from the target's own tree, never from the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${ORVANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's runtime goes into each program, so no MinGW DLL has to be found beside it. Not so in
# the full build (cmake/WindowsLibraries.cmake): Qt's DLLs use the runtime's DLLs, and the program
# shares them rather than carrying a second copy.
if(NOT ORVANE_WINDOWS_LIBRARIES)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# Tests run through Wine: quiet, with no display, in a prefix of this build's own (made on first use).
# Debian's wine64 package puts the loader in /usr/lib/wine.
find_program(ORVANE_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(ORVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY WINEDEBUG=-all
      WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDLLOVERRIDES=mscoree,mshtml= ${ORVANE_WINE})
endif()
