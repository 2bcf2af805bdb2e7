# Run by CPack in a cross build, once the files are staged: the Depends
# field from dpkg-shlibdeps on the staged programs.
#
# dpkg-shlibdeps finds the libraries in Debian's cross packages, which name
# themselves for the build machine: libc6-arm64-cross for "libc6:arm64",
# libgcc-s1-armhf-cross for "libgcc-s1:armhf". On the target they are the
# packages libc6 and libgcc-s1 of its own architecture, which a package can
# only mean, and which is how a build on the target names them: so the
# suffix and the qualifier are taken out.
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
string(REPLACE "-${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}-cross" "" depends "${depends}")
string(REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}" "" depends "${depends}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
