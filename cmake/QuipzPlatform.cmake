# The system's own files to build: for each service, the file named
# SERVICE_<platform>.cpp, or on a POSIX system SERVICE_posix.cpp where the
# service uses nothing but POSIX, chosen by the system the build is for
# (CMAKE_SYSTEM_NAME, so a cross build picks its target's files, not the
# build machine's). There are such files for Linux and Windows.

# What a new system provides, by folder: each service as SERVICE_<platform>.cpp
# (a POSIX one may share the _posix files), and in src/host the table of its
# error numbers, as errno_codes_linux.cpp and error_codes_windows.cpp are.
set(QUIPZ_PLATFORM_SERVICES
    "src/runtime: process, signals; src/host: host_file, clock, console, source_file, and the table of its error numbers; src/app: command_line; src/command: companion, quoting; src/companions: view_console_host")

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
          "Windows. A new host provides SERVICE_<platform>.cpp for each of these services "
          "(${QUIPZ_PLATFORM_SERVICES}).")
endif()

# quipz_platform_sources(VAR SERVICE...): in VAR, the system's file of each
# SERVICE in the current source directory: SERVICE_<platform>.cpp, else on a
# POSIX system SERVICE_posix.cpp; stops the configure, naming the missing
# file, when there is none.
function(quipz_platform_sources var)
  set(sources)
  foreach(service IN LISTS ARGN)
    set(file ${service}_${QUIPZ_PLATFORM}.cpp)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file} AND QUIPZ_POSIX)
      set(file ${service}_posix.cpp)
    endif()
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
      file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
      message(FATAL_ERROR "quipz has no host layer for ${CMAKE_SYSTEM_NAME} yet: "
                          "${dir}/${service}_${QUIPZ_PLATFORM}.cpp is missing "
                          "(${QUIPZ_PLATFORM_SERVICES})")
    endif()
    list(APPEND sources ${file})
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()
