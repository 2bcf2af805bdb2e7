# 64-bit ARM Linux (Debian arm64, 64-bit Raspberry Pi OS), with Debian's
# g++-aarch64-linux-gnu. Tests run under qemu-aarch64 as a Cortex-A53, the
# processor of the Raspberry Pi 3 and Zero 2 W, the first 64-bit boards.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUIPZ_TARGET_TRIPLET aarch64-linux-gnu)
set(QUIPZ_QEMU qemu-aarch64)
set(QUIPZ_QEMU_CPU cortex-a53)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
