# Cross build for 64-bit Windows with MinGW-w64, the tests run under Wine:
#   cmake --preset windows   (cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The -posix variants: GoogleTest needs std::mutex, which the win32-thread ones lack.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static: the exe needs nothing beyond KERNEL32 and msvcrt.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest (and test discovery) run the exes under Wine, in the prefix and the
# environment scripts/wine-env sets: bricks' prefix in the user's cache
# folder, no display, no Mono and Gecko installers.
find_program(WINE_PROGRAM wine)
if(WINE_PROGRAM)
  get_filename_component(BRICKS_WINE_ENV ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-env ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRICKS_WINE_ENV} ${WINE_PROGRAM})
endif()
