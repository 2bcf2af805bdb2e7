# The Windows build's tests beside its unit tests: the end-to-end tests and
# the ZIP. The end-to-end harness drives tmux, the shell and faketime, so it
# is a Linux program: it is built here for the build machine, as a project of
# its own (tests/harness), and runs quipz.exe under wine.

# The prefixes are made as the build starts, beside the compiling: the
# tests' wine server then only has to start.
if(QUIPZ_EMULATOR_SETUP)
  add_custom_command(OUTPUT ${QUIPZ_WINE_DIR}/prepared
                     COMMAND ${CMAKE_COMMAND} -E env TZ=${QUIPZ_TEST_TIME_ZONE}
                             bash ${CMAKE_CURRENT_SOURCE_DIR}/wine_server.sh prepare
                             ${QUIPZ_WINE_DIR}
                     COMMAND ${CMAKE_COMMAND} -E touch ${QUIPZ_WINE_DIR}/prepared
                     DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/wine_server.sh
                     COMMENT "Making the wine prefixes")
  add_custom_target(${QUIPZ_EMULATOR_SETUP} DEPENDS ${QUIPZ_WINE_DIR}/prepared)
endif()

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
             -DQUIPZ_VIEW_BINARY=$<TARGET_FILE:quipz-view>
             -DQUIPZ_EMULATOR=${QUIPZ_WINE_DIR}/run
             -DQUIPZ_WINE_DIR=${QUIPZ_WINE_DIR}
             -DQUIPZ_VERSION=${PROJECT_VERSION}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_CONFIGURE ON
  USES_TERMINAL_BUILD ON)
add_dependencies(quipz_e2e_harness quipz quipz-view)

# Each end-to-end case is a CTest test of its own, so that they run side by
# side: the harness lists them as it is built, in its own folder, and its
# tests are this folder's.
set(harness_tests ${CMAKE_CURRENT_BINARY_DIR}/harness_tests.cmake)
file(WRITE ${harness_tests}
     "if(EXISTS \"${QUIPZ_HARNESS_DIR}/CTestTestfile.cmake\")\n"
     "  include(\"${QUIPZ_HARNESS_DIR}/CTestTestfile.cmake\")\n"
     "else()\n"
     "  add_test(e2e_harness_NOT_BUILT e2e_harness_NOT_BUILT)\n"
     "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${harness_tests})

# The ZIP: its files and the packaged programs run under wine, the
# companions beside the Linux build's; and, beside them, a second build's
# bytes, the longest of the Windows build's tests.
find_program(QUIPZ_TARGET_OBJDUMP ${QUIPZ_TARGET_TRIPLET}-objdump REQUIRED)
foreach(part checks second-build)
  string(REPLACE "-" "_" name packaging_${part})
  if(part STREQUAL "checks")
    set(name packaging)
  endif()
  add_test(NAME ${name}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows_packaging_test.sh ${part}
                   ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION}
                   ${QUIPZ_WINE_DIR}/run ${QUIPZ_TARGET_OBJDUMP} ${QUIPZ_HARNESS_DIR}/native)
  set_tests_properties(${name} PROPERTIES COST 30)
endforeach()
# Only the checks run programs under wine.
set_tests_properties(packaging PROPERTIES FIXTURES_REQUIRED wine)

# The script tests run in the end-to-end tests' environment (tests/e2e.cmake).
get_property(script_tests DIRECTORY PROPERTY TESTS)
set_tests_properties(${script_tests} PROPERTIES ${QUIPZ_TEST_ENVIRONMENT})
