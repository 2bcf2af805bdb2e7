# Run by CPack in a cross build, once the files are staged: the Depends
# field from dpkg-shlibdeps on the staged programs.
#
# Debian's cross C libraries (libc6-arm64-cross and the like) describe
# themselves as "libc6:ARCH (>= VERSION)", so that is what dpkg-shlibdeps
# reports. On the target the package depends on its own architecture's libc6
# anyway, and a native build there names it "libc6 (>= VERSION)": the
# architecture qualifier is taken out to give the same field.
#
# Set by Packaging.cmake: CPACK_QUIPZ_LIBRARY_DIRS (where the target's
# libraries are) and CPACK_DEBIAN_PACKAGE_ARCHITECTURE.

file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
set(programs "")
foreach(path IN LISTS staged)
  file(READ "${path}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    list(APPEND programs "${path}")
  endif()
endforeach()
if(NOT programs)
  return()
endif()

# dpkg-shlibdeps wants a debian/control in its working folder, empty will do.
set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(REMOVE_RECURSE "${work}")
file(WRITE "${work}/debian/control" "")
set(search "")
foreach(dir IN LISTS CPACK_QUIPZ_LIBRARY_DIRS)
  list(APPEND search "-l${dir}")
endforeach()
execute_process(
  COMMAND dpkg-shlibdeps ${search} -O ${programs}
  WORKING_DIRECTORY "${work}"
  OUTPUT_VARIABLE substvars
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${work}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps failed on ${programs}:\n${errors}")
endif()

string(REGEX REPLACE "^.*Depends=" "" depends "${substvars}")
string(REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE} " " " depends "${depends}")
string(REGEX REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}(,|$)" "\\1" depends "${depends}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
