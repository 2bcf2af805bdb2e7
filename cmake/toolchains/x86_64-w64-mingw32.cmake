# 64-bit Windows, with Debian's mingw-w64 cross compiler in its POSIX-threads
# flavour (g++-mingw-w64-x86-64-posix), whose C++ runtime has std::thread and
# std::mutex for the tests. Programs run at build time and by CTest go
# through wine (see cmake/WindowsTarget.cmake).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUIPZ_TARGET_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUIPZ_TARGET_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUIPZ_TARGET_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUIPZ_TARGET_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUIPZ_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
