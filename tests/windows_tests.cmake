# The Windows build's tests beside its unit tests: the end-to-end tests and
# the ZIP. The end-to-end harness drives tmux, the shell and faketime, so it
# is a Linux program: it is built here for the build machine, as a project of
# its own (tests/harness), and runs quipz.exe under wine.

add_test(NAME wine_start COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine_server.sh start
                                 ${QUIPZ_WINE_DIR})
add_test(NAME wine_stop COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine_server.sh stop
                                ${QUIPZ_WINE_DIR})
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 180)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)

include(ExternalProject)
set(QUIPZ_HARNESS_DIR ${CMAKE_CURRENT_BINARY_DIR}/harness)
ExternalProject_Add(quipz_e2e_harness
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/harness
  BINARY_DIR ${QUIPZ_HARNESS_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DQUIPZ_WERROR=${QUIPZ_WERROR}
             -DQUIPZ_CCACHE=${QUIPZ_CCACHE}
             -DQUIPZ_SOURCE_DIR=${PROJECT_SOURCE_DIR}
             -DQUIPZ_BINARY=$<TARGET_FILE:quipz>
             -DQUIPZ_EMULATOR=${QUIPZ_WINE_DIR}/run
             -DQUIPZ_WINE_DIR=${QUIPZ_WINE_DIR}
             -DQUIPZ_VERSION=${PROJECT_VERSION}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_CONFIGURE ON
  USES_TERMINAL_BUILD ON)
add_dependencies(quipz_e2e_harness quipz)

# One CTest test per group of cases, so that they run side by side.
foreach(group RunTest FailingRunTest)
  add_test(NAME e2e_${group} COMMAND ${QUIPZ_HARNESS_DIR}/run_e2e_test
                                     --gtest_filter=${group}.*)
endforeach()
foreach(group PaneTest StuckRunTest NoTerminal)
  add_test(NAME e2e_${group} COMMAND ${QUIPZ_HARNESS_DIR}/console_e2e_test
                                     --gtest_filter=${group}.*)
endforeach()
foreach(group RunTest FailingRunTest PaneTest StuckRunTest NoTerminal)
  set_tests_properties(e2e_${group} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)
endforeach()

# The ZIP: its files, and the packaged program run under wine.
find_program(QUIPZ_TARGET_OBJDUMP ${QUIPZ_TARGET_TRIPLET}-objdump REQUIRED)
add_test(NAME packaging
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows_packaging_test.sh ${PROJECT_BINARY_DIR}
                 ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} ${QUIPZ_WINE_DIR}/run
                 ${QUIPZ_TARGET_OBJDUMP})
set_tests_properties(packaging PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)
