# The system's own files to build: for each service, the file named
# SERVICE_<platform>.cpp, and on a POSIX system SERVICE_posix.cpp for what
# uses nothing but POSIX, chosen by the system the build is for
# (CMAKE_SYSTEM_NAME, so a cross build picks its target's files, not the
# build machine's). There are such files for Linux and Windows.

# What a new system provides: a POSIX one, its own part of each service that
# Linux has one of (SERVICE_linux.cpp), sharing the _posix files; another,
# one file of each service that Windows has (SERVICE_windows.cpp). Found
# from the files themselves rather than listed, so that the list a failed
# configure gives cannot fall behind them.
file(GLOB QUIPZ_LINUX_PARTS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src/*/*_linux.cpp)
file(GLOB QUIPZ_WINDOWS_PARTS RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/src/*/*_windows.cpp)
list(FILTER QUIPZ_LINUX_PARTS EXCLUDE REGEX "_test\\.cpp$")
list(FILTER QUIPZ_WINDOWS_PARTS EXCLUDE REGEX "_test\\.cpp$")
list(TRANSFORM QUIPZ_LINUX_PARTS REPLACE "_linux\\.cpp$" "_<platform>.cpp")
list(TRANSFORM QUIPZ_WINDOWS_PARTS REPLACE "_windows\\.cpp$" "_<platform>.cpp")
list(JOIN QUIPZ_LINUX_PARTS ", " linux_parts)
list(JOIN QUIPZ_WINDOWS_PARTS ", " windows_parts)
set(QUIPZ_NEW_HOST_FILES
    "a POSIX system provides ${linux_parts} and shares the _posix files; another system provides ${windows_parts}")

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(QUIPZ_PLATFORM linux)
  set(QUIPZ_POSIX ON)
  # On 32-bit Linux (armhf) the C library gives 32-bit file offsets and
  # time_t unless asked for more: a quip file past 2 GiB would not open, and
  # after January 2038 the clock could not be read. Everything is built with
  # the 64-bit forms, which 64-bit systems have anyway.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_compile_definitions(_FILE_OFFSET_BITS=64 _TIME_BITS=64)
  endif()
elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(QUIPZ_PLATFORM windows)
  set(QUIPZ_POSIX OFF)
else()
  message(FATAL_ERROR
          "quipz has no host layer for ${CMAKE_SYSTEM_NAME}: there are ones for Linux and "
          "Windows. A new host: ${QUIPZ_NEW_HOST_FILES}.")
endif()

# quipz_platform_sources(VAR SERVICE...): in VAR, the system's files of each
# SERVICE in the current source directory: on a POSIX system
# SERVICE_posix.cpp, the part every POSIX system shares, and beside it
# SERVICE_<platform>.cpp, the system's own part, each where there is one;
# elsewhere SERVICE_<platform>.cpp alone. Stops the configure, naming the
# missing file, when a service has none.
function(quipz_platform_sources var)
  set(sources)
  foreach(service IN LISTS ARGN)
    set(found)
    if(QUIPZ_POSIX AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${service}_posix.cpp)
      list(APPEND found ${service}_posix.cpp)
    endif()
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${service}_${QUIPZ_PLATFORM}.cpp)
      list(APPEND found ${service}_${QUIPZ_PLATFORM}.cpp)
    endif()
    # A part Linux needs beyond POSIX, every POSIX system needs its own of.
    set(own ${CMAKE_CURRENT_SOURCE_DIR}/${service}_${QUIPZ_PLATFORM}.cpp)
    if(NOT found OR (QUIPZ_POSIX AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${service}_linux.cpp
                     AND NOT EXISTS ${own}))
      file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
      message(FATAL_ERROR "quipz has no host layer for ${CMAKE_SYSTEM_NAME} yet: "
                          "${dir}/${service}_${QUIPZ_PLATFORM}.cpp is missing "
                          "(${QUIPZ_NEW_HOST_FILES})")
    endif()
    list(APPEND sources ${found})
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()
