# Compiler settings shared by every target of the project.
#
# The program's own code runs without exceptions or RTTI: it has no use for
# either, and leaving them out keeps start-up and the binary small. Tests keep
# the defaults so that GoogleTest works as shipped.

set(QUIPZ_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wold-style-cast -Wcast-qual -Wformat=2 -Wundef -Wnon-virtual-dtor
    -Wimplicit-fallthrough)

if(QUIPZ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build instruments all code for libFuzzer's coverage as well as for
# the sanitizers; only the fuzz targets themselves link libFuzzer's main.
if(QUIPZ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUIPZ_FUZZ needs clang++ with libFuzzer (libclang-rt-14-dev)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# A compiler cache for the builds of the test command: a build from an empty
# folder (a fresh clone, as CI makes) then takes each object it compiled
# before from the cache. Without ccache installed, the build compiles as
# ever.
option(QUIPZ_CCACHE "Compile through ccache where it is installed" OFF)
if(QUIPZ_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(QUIPZ_CCACHE_PROGRAM ccache)
  if(QUIPZ_CCACHE_PROGRAM)
    # The cache is keyed on paths relative to the repository (this file's
    # folder's parent), so that a clone in another folder finds what an
    # earlier clone compiled: CI clones afresh, each time somewhere else. A
    # build with debug information would still be keyed on its folder,
    # which the information names; it names the repository as "." instead.
    # The tests' precompiled header is cached only when ccache is told
    # that it is made in the same build.
    cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH QUIPZ_REPOSITORY)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        CCACHE_BASEDIR=${QUIPZ_REPOSITORY} ${QUIPZ_CCACHE_PROGRAM})
    add_compile_options(-fdebug-prefix-map=${QUIPZ_REPOSITORY}=.)
  else()
    message(STATUS "ccache is not installed: compiling without a cache "
                   "(scripts/test-tools installs it)")
  endif()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Hardening.cmake)

# quipz_module(NAME SOURCES...): a static library for one module of src/.
function(quipz_module name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  quipz_program_options(${name})
endfunction()

# quipz_companion_module(NAME SOURCES...): a static library for one of the
# modules the companion programs share. They use the ordinary C++ library,
# exceptions included; the program's own rules against heap and exceptions
# are for quipz itself.
function(quipz_companion_module name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  quipz_warnings(${name})
  quipz_hardening(${name})
  # GCC 12 warns of overlapping copies inside std::string's own operator+ at
  # -O3, where there are none (GCC bug 105329).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PUBLIC -Wno-restrict)
  endif()
endfunction()

# Options for code that is part of the program itself.
function(quipz_program_options target)
  quipz_warnings(${target})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  quipz_hardening(${target})
endfunction()

# Options for the tests' own code: the project's warnings, without
# optimisation or debug information. A test program runs for milliseconds
# and compiles for seconds, most of them spent optimising it; the program's
# modules and programs that the tests link and run keep the build's flags, so
# that what is tested is what is shipped. _FORTIFY_SOURCE, if the
# environment's flags set it, warns without optimisation.
set(QUIPZ_TEST_CODE_OPTIONS -O0 -g0 -U_FORTIFY_SOURCE)
function(quipz_test_options target)
  quipz_warnings(${target})
  target_compile_options(${target} PRIVATE ${QUIPZ_TEST_CODE_OPTIONS})
endfunction()

# quipz_test_program(TARGET): a test program of GoogleTest's, built with
# the tests' options, and with GoogleTest's header precompiled once for all
# of them by quipz_test_support (QUIPZ_TEST_PCH_OWNER names it), which each
# links: the header alone is most of a small test's compile time.
set(QUIPZ_TEST_PCH_OWNER quipz_test_support)
function(quipz_test_program target)
  quipz_test_options(${target})
  target_precompile_headers(${target} REUSE_FROM ${QUIPZ_TEST_PCH_OWNER})
endfunction()

function(quipz_warnings target)
  target_compile_options(${target} PRIVATE ${QUIPZ_WARNINGS})
  if(QUIPZ_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# quipz_unit_test(NAME SOURCES... LIBS libs...): a GoogleTest executable
# whose tests are each a CTest test of their own, so that CTest spreads them
# over the machine. The listing of the tests runs the program as it is
# built. In a cross build, where each start of a program goes through the
# emulator (the toolchain's, or the Windows build's wine), the program's
# cases are one test instead (quipz_discover_tests, tests/e2e.cmake).
#
# Where QUIPZ_ONE_UNIT_TEST_PROGRAM is set (the Windows build), one program
# is made of all of them instead, by quipz_unit_test_program after the last
# module; NAME is then the object library of its part, which takes a test's
# own settings as a program of its own would. A test that links the fake
# console host keeps a program of its own: the fake stands in for the real
# host's console, which other tests link.
function(quipz_unit_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT QUIPZ_TESTS)
    return()
  endif()
  if(QUIPZ_ONE_UNIT_TEST_PROGRAM AND NOT quipz_fake_console_host IN_LIST ARG_LIBS)
    add_library(${name} OBJECT ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} quipz_test_support GTest::gtest)
    quipz_test_program(${name})
    set_property(GLOBAL APPEND PROPERTY QUIPZ_UNIT_TEST_PARTS ${name})
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} quipz_test_support GTest::gtest_main)
  quipz_test_program(${name})
  quipz_unit_test_listed(${name})
endfunction()

# quipz_unit_test_program(): the one unit-test program of a cross build,
# of every part quipz_unit_test made.
function(quipz_unit_test_program)
  get_property(parts GLOBAL PROPERTY QUIPZ_UNIT_TEST_PARTS)
  if(NOT QUIPZ_ONE_UNIT_TEST_PROGRAM OR NOT parts)
    return()
  endif()
  add_executable(quipz_unit_tests)
  target_link_libraries(quipz_unit_tests PRIVATE ${parts} quipz_test_support GTest::gtest_main)
  quipz_test_program(quipz_unit_tests)
  quipz_unit_test_listed(quipz_unit_tests)
endfunction()

# Each test of the unit-test program `name` a CTest test of its own (in a
# cross build, the program's tests one, tests/e2e.cmake).
function(quipz_unit_test_listed name)
  # The tests' environment (tests/e2e.cmake), but with leaks checked: the
  # end-to-end tests turn leak checking off for the programs they start
  # (under strace, or with descriptors taken away); a unit test starts
  # none. Of two settings of one option, the sanitizer takes the last.
  set(properties ${QUIPZ_TEST_ENVIRONMENT})
  if(QUIPZ_SANITIZE)
    list(APPEND properties
         ENVIRONMENT_MODIFICATION ASAN_OPTIONS=set:${QUIPZ_TEST_SANITIZER_OPTIONS}:detect_leaks=1)
  endif()
  if(QUIPZ_EMULATOR_FIXTURE)
    list(APPEND properties FIXTURES_REQUIRED ${QUIPZ_EMULATOR_FIXTURE})
  endif()
  if(QUIPZ_EMULATOR_SETUP)
    add_dependencies(${name} ${QUIPZ_EMULATOR_SETUP})
  endif()
  if(QUIPZ_EMULATOR_MISSING)
    # The program is one test then, which fails saying what is missing.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ${properties})
  else()
    quipz_discover_tests(${name} WHOLE_UNDER_EMULATION DISCOVERY_TIMEOUT 60
                         PROPERTIES ${properties})
  endif()
endfunction()
