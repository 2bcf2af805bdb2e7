# 32-bit ARM Linux with hardware floating point (Debian armhf, 32-bit
# Raspberry Pi OS), with Debian's g++-arm-linux-gnueabihf. Debian's armhf
# needs ARMv7: tests run under qemu-arm as a Cortex-A7, the processor of the
# Raspberry Pi 2; the ARMv6 boards (Pi 1, Zero, Zero W) are not covered.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(QUIPZ_TARGET_TRIPLET arm-linux-gnueabihf)
set(QUIPZ_QEMU qemu-arm)
set(QUIPZ_QEMU_CPU cortex-a7)
# GCC notes where it passes arguments as no GCC before 7.1 did; that matters
# only for linking code built by those, which nothing here does.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
