# The Windows build: a static quipz.exe that needs nothing but KERNEL32 and
# the C runtime (msvcrt.dll), so it runs from a folder it was unpacked to.
#
# Built on Linux, the programs run under wine: through this build's own
# wrapper, which keeps this build's wine prefixes in its own folder
# (build/<preset>/wine), so no other build's or user's wine is disturbed.
# The tests start one wine server for the whole run (tests/wine_server.sh).

# The Windows headers without their rarely used parts (whose `byte` typedef
# clashes with the program's names), and without min and max macros.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)
# The link's time is left out of the programs' headers, so that the same
# sources give the same bytes.
add_link_options(-static LINKER:--no-insert-timestamp)

if(CMAKE_CROSSCOMPILING)
  find_program(QUIPZ_WINE wine)
  if(NOT QUIPZ_WINE)
    message(STATUS "wine is not installed: the Windows build's tests cannot run "
                   "(scripts/test-tools installs it)")
  endif()
  set(QUIPZ_WINE_DIR ${PROJECT_BINARY_DIR}/wine)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.sh.in ${QUIPZ_WINE_DIR}/run @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUIPZ_WINE_DIR}/run)
  # Every test that runs a program under wine needs the server running.
  set(QUIPZ_EMULATOR_FIXTURE wine)
  # One unit-test program of all the modules' tests: each program of its
  # own was linked statically and started under wine to be listed, which
  # took most of this build's time.
  set(QUIPZ_ONE_UNIT_TEST_PROGRAM ON)
  # The unit tests are listed under wine as they are built, in the prefix
  # that the build makes first (tests/windows_tests.cmake); without wine
  # nothing can list them.
  if(QUIPZ_WINE)
    set(QUIPZ_EMULATOR_SETUP quipz_wine_prefix)
  else()
    set(QUIPZ_EMULATOR_MISSING ON)
  endif()
endif()
