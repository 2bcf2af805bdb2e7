# The end-to-end tests' fixture, for a native build (tests/CMakeLists.txt) and
# for the harness that runs a cross build's programs (tests/harness): one
# environment for every program the tests start, one source that names what
# the build made, and one way to register a test program.

set(QUIPZ_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

# The environment of every program a test starts (tests/support/e2e_fixture.h
# says why), and of every test: CTest gives it to the script tests, the
# fixture sets it in each shell it starts.
set(QUIPZ_TEST_TIME_ZONE UTC)
set(QUIPZ_TEST_SANITIZER_OPTIONS verify_asan_link_order=0:detect_leaks=0)
set(QUIPZ_TEST_ENVIRONMENT
    ENVIRONMENT TZ=${QUIPZ_TEST_TIME_ZONE}
    ENVIRONMENT_MODIFICATION ASAN_OPTIONS=set:${QUIPZ_TEST_SANITIZER_OPTIONS})

# Where the test cases run. Every case runs in at least one build; a few run
# in fewer than all, named here by their GoogleTest names:
#
# - the waits for a FIFO's other end that last the programs' whole bound of a
#   minute, by design: the native release build alone runs them, first of
#   all its tests (a COST), so that the minute passes beside the others. What
#   they check is the same on every target, the sanitizer build's too: the
#   other FIFO cases, which do not wait it out, run everywhere;
# - cases the 32-bit ARM build runs and the 64-bit one leaves to it (the
#   label emulated_once, which the arm64 test presets leave out): reading a
#   gibibyte and more, a second or two natively and most of a minute under
#   QEMU, where only the 32-bit build's sizes differ from the native build's.
#   tests/CMakeLists.txt gives whole test programs the label too.
set(QUIPZ_NATIVE_RELEASE_CASES
    HostileFolderTest.ATrustedFifoWithNoOtherEndEndsTheRunAfterTheBound
    HostileCompanionsTest.AWaitOnAFifoWithoutATerminalEndsAtTheBound)
set(QUIPZ_EMULATED_ONCE_CASES
    LineFileTest.WhatLiesPastTheReadLimitIsAfterTheEnd
    RunTest.AQuipFileOfATerabyteIsReadAsAFileOfItsFirstGibibyte
    StuckRunTest.ARunOnAnEndlessQuipFileEndsAtTheReadLimit)

# quipz_discover_tests(TARGET [WHOLE_UNDER_EMULATION] DISCOVERY_TIMEOUT seconds
#                      PROPERTIES properties...):
# each case of the GoogleTest program TARGET a CTest test of its own, with
# the properties, placed as the lists above say. WHOLE_UNDER_EMULATION (the
# unit tests): in a cross build, the program's cases run in one test instead,
# but for those labelled emulated_once: a start of the emulator costs more
# than most unit tests (under QEMU, 232 cases took 21 s of CPU one by one and
# 4 s in their programs whole), and the end-to-end tests, which start
# programs of their own, keep a test each.
function(quipz_discover_tests target)
  cmake_parse_arguments(ARG "WHOLE_UNDER_EMULATION" "DISCOVERY_TIMEOUT" "PROPERTIES" ${ARGN})
  list(JOIN QUIPZ_NATIVE_RELEASE_CASES ":" native_release_cases)
  list(JOIN QUIPZ_EMULATED_ONCE_CASES ":" emulated_once_cases)
  set(discover ${target} ${ARG_DISCOVERY_TIMEOUT})
  if(CMAKE_CROSSCOMPILING AND ARG_WHOLE_UNDER_EMULATION)
    set(filter)
    if(NOT QUIPZ_PLATFORM STREQUAL "windows")
      set(filter --gtest_filter=-${native_release_cases}:${emulated_once_cases})
      quipz_discover_part(${discover} "${emulated_once_cases}"
                          ${ARG_PROPERTIES} LABELS emulated_once)
    endif()
    add_test(NAME ${target} COMMAND ${target} ${filter})
    set_tests_properties(${target} PROPERTIES ${ARG_PROPERTIES})
  elseif(QUIPZ_PLATFORM STREQUAL "windows")
    quipz_discover_part(${discover} "" ${ARG_PROPERTIES})
  elseif(CMAKE_CROSSCOMPILING)
    quipz_discover_part(${discover} "-${native_release_cases}:${emulated_once_cases}"
                        ${ARG_PROPERTIES})
    quipz_discover_part(${discover} "${emulated_once_cases}" ${ARG_PROPERTIES}
                        LABELS emulated_once)
  elseif(QUIPZ_SANITIZE)
    quipz_discover_part(${discover} "-${native_release_cases}" ${ARG_PROPERTIES})
  else()
    quipz_discover_part(${discover} "-${native_release_cases}" ${ARG_PROPERTIES})
    quipz_discover_part(${discover} "${native_release_cases}" ${ARG_PROPERTIES} COST 100)
  endif()
endfunction()

# quipz_discover_part(TARGET TIMEOUT FILTER PROPERTIES...): the cases of
# TARGET that FILTER (a --gtest_filter, "" for all) lets through.
function(quipz_discover_part target timeout filter)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT ${timeout} TEST_FILTER "${filter}"
                       PROPERTIES ${ARGN})
endfunction()

# quipz_built_files(TARGET [QUIPZ path] [CHECK path] [VIEW path] [IMPORT path]
#                   [SAMPLE_QUIPS path] [WINE_DIR path] [INTERRUPT_AT_QUIP_OPEN path]
#                   [MALFORMED_DIRECTORY_RECORD path] [EMULATOR words...]):
# adds to TARGET the source that defines `built` (e2e_fixture.h). The paths
# may be generator expressions.
function(quipz_built_files target)
  set(fields QUIPZ CHECK VIEW IMPORT SAMPLE_QUIPS EMULATOR_TEXT WINE_DIR INTERRUPT_AT_QUIP_OPEN
             MALFORMED_DIRECTORY_RECORD TIME_ZONE SANITIZER_OPTIONS)
  cmake_parse_arguments(ARG "" "${fields}" "EMULATOR" ${ARGN})
  # The emulator as shell words, each quoted, as programCommand puts them
  # before the program.
  set(ARG_EMULATOR_TEXT "")
  foreach(word IN LISTS ARG_EMULATOR)
    string(REPLACE "'" "'\\''" word "${word}")
    string(APPEND ARG_EMULATOR_TEXT "'${word}' ")
  endforeach()
  set(ARG_TIME_ZONE ${QUIPZ_TEST_TIME_ZONE})
  set(ARG_SANITIZER_OPTIONS ${QUIPZ_TEST_SANITIZER_OPTIONS})
  # Each field under its name in BuiltFiles, as a C string.
  set(members quipz check view import sampleQuips emulator wineDir interruptAtQuipOpen
              malformedDirectoryRecord timeZone sanitizerOptions)
  set(initialisers "")
  foreach(field member IN ZIP_LISTS fields members)
    string(REPLACE "\\" "\\\\" value "${ARG_${field}}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(APPEND initialisers "    .${member} = \"${value}\",\n")
  endforeach()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_built_files.cpp)
  string(CONCAT content "// Written by the build (tests/e2e.cmake).\n"
                        "#include \"e2e_fixture.h\"\n\n"
                        "const BuiltFiles built = {\n${initialisers}};\n")
  file(GENERATE OUTPUT ${source} CONTENT "${content}")
  target_sources(${target} PRIVATE ${source})
endfunction()

# quipz_e2e_test(NAME [SUPPORT target] [LIBS libs...] [DEPENDS targets...]
#                [DEFINITIONS definitions...] [PROPERTIES properties...]):
# the end-to-end test program NAME, from tests/NAME.cpp, each of whose
# tests is a CTest test of its own, run with the fixture's environment, and
# under a cross build's emulator with its fixture (the wine server) up.
# DEPENDS: what it runs, built first. SUPPORT: the helpers it links
# (quipz_test_support, or the harness's own).
function(quipz_e2e_test name)
  cmake_parse_arguments(ARG "" "SUPPORT" "LIBS;DEPENDS;DEFINITIONS;PROPERTIES" ${ARGN})
  if(NOT ARG_SUPPORT)
    set(ARG_SUPPORT quipz_test_support)
  endif()
  add_executable(${name} ${QUIPZ_TESTS_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_SUPPORT} ${ARG_LIBS} GTest::gtest_main)
  if(ARG_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  endif()
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  quipz_test_program(${name})
  set(properties ${QUIPZ_TEST_ENVIRONMENT} TIMEOUT 300)
  if(QUIPZ_EMULATOR_FIXTURE)
    list(APPEND properties FIXTURES_REQUIRED ${QUIPZ_EMULATOR_FIXTURE})
  endif()
  quipz_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES ${properties} ${ARG_PROPERTIES})
endfunction()
