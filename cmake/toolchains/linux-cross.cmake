# Shared part of the toolchain files for Debian's cross compilers: the
# including file sets QUIPZ_TARGET_TRIPLET (the compilers' prefix, e.g.
# aarch64-linux-gnu), QUIPZ_QEMU (the user-mode emulator for it),
# QUIPZ_QEMU_CPU (the processor it emulates) and CMAKE_SYSTEM_PROCESSOR.
#
# Debian installs each cross C library in /usr/TRIPLET rather than in a
# sysroot, so that folder is where libraries and headers are looked up, and
# where the emulator finds the target's dynamic loader and libc. Programs run
# at build time (test discovery) and by CTest go through the emulator, which
# emulates the oldest processor the packages are meant for rather than the
# newest it knows: an instruction that board lacks fails the tests.

set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${QUIPZ_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUIPZ_TARGET_TRIPLET}-g++)

set(QUIPZ_TARGET_LIBC_DIR /usr/${QUIPZ_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${QUIPZ_TARGET_LIBC_DIR})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QUIPZ_QEMU_PROGRAM ${QUIPZ_QEMU})
if(QUIPZ_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUIPZ_QEMU_PROGRAM} -cpu ${QUIPZ_QEMU_CPU}
      -L ${QUIPZ_TARGET_LIBC_DIR})
endif()
