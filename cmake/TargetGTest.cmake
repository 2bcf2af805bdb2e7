# GoogleTest for the machine the tests run on. A native build uses the
# installed package; a cross build cannot link the build machine's copy, so
# it builds GoogleTest from the sources Debian's googletest package ships,
# with the cross compiler, as part of the build. Either way the tests link
# GTest::gtest and GTest::gtest_main.

if(CMAKE_CROSSCOMPILING)
  # Test discovery runs the test programs at build time, CTest later: on
  # this machine only an emulator can.
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(FATAL_ERROR "The tests of a cross build run under an emulator, and the toolchain "
                        "file set none (is it installed?). Without the tests: -DQUIPZ_TESTS=OFF")
  endif()
  set(QUIPZ_GTEST_SOURCE_DIR /usr/src/googletest
      CACHE PATH "GoogleTest sources, built for the target in a cross build")
  if(NOT EXISTS ${QUIPZ_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "A cross build builds GoogleTest from its sources, but "
                        "${QUIPZ_GTEST_SOURCE_DIR} has none: install googletest")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  # Nothing of GoogleTest belongs in the install or the package.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # SYSTEM: its headers are not held to the project's warnings.
  add_subdirectory(${QUIPZ_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest
                   EXCLUDE_FROM_ALL SYSTEM)
  # Its own code is not ours to keep free of warnings, and is built as the
  # tests' own is, unoptimised (its one source takes three times as long
  # optimised).
  target_compile_options(gtest PRIVATE -w ${QUIPZ_TEST_CODE_OPTIONS})
  target_compile_options(gtest_main PRIVATE -w ${QUIPZ_TEST_CODE_OPTIONS})
  # Recent GoogleTest defines these names itself.
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
