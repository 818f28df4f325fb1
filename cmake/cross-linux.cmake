# Cross build for Linux on another processor with Debian's cross compilers,
# the tests run under qemu-user (scripts/check-cross):
#   cmake --preset cross-arm64   (-DBRICKS_CROSS_TRIPLET=aarch64-linux-gnu -DCMAKE_TOOLCHAIN_FILE=cmake/cross-linux.cmake)
#   cmake --preset cross-s390x   (s390x-linux-gnu)
# BRICKS_TARGET_ROOT names a folder holding the target's Debian runtime (its
# C library with the character-set modules, libstdc++, libvterm), which
# scripts/check-cross unpacks there; without it the emulator takes the cross
# compiler's libraries, which have no CP949 conversion.
if(NOT BRICKS_CROSS_TRIPLET)
  message(FATAL_ERROR "set BRICKS_CROSS_TRIPLET, e.g. aarch64-linux-gnu")
endif()
# The compiler checks run with this file again: they need the same settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRICKS_CROSS_TRIPLET BRICKS_TARGET_ROOT)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${BRICKS_CROSS_TRIPLET})
set(CMAKE_C_COMPILER ${BRICKS_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${BRICKS_CROSS_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${BRICKS_CROSS_TRIPLET})
set(runtime /usr/${BRICKS_CROSS_TRIPLET})
if(BRICKS_TARGET_ROOT AND EXISTS ${BRICKS_TARGET_ROOT}/usr/lib/${BRICKS_CROSS_TRIPLET})
  list(APPEND CMAKE_FIND_ROOT_PATH ${BRICKS_TARGET_ROOT})  # libvterm's header and library
  set(runtime ${BRICKS_TARGET_ROOT})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# There is no binfmt_misc here: every run of a target program (ctest, test
# discovery, and the tests' own runs of bricks) goes through qemu-user, which
# finds the target's dynamic linker and libraries under the runtime folder.
find_program(BRICKS_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR}-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BRICKS_QEMU} -L ${runtime})
