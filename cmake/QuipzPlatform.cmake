# The host layer to build: the files named *_<platform>.cpp of src/runtime
# and src/host, chosen by the system the build is for (CMAKE_SYSTEM_NAME, so
# a cross build picks its target's layer, not the build machine's).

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
          "quipz has no host layer for ${CMAKE_SYSTEM_NAME}: there is one for Linux only. "
          "A new host provides process_<platform>.cpp and signals_<platform>.cpp in src/runtime and "
          "host_file_<platform>.cpp, clock_<platform>.cpp and console_<platform>.cpp in src/host.")
endif()

# quipz_platform_sources(VAR SERVICE...): in VAR, the host layer's file of each
# SERVICE in the current source directory; stops the configure, naming the
# missing file, when the platform has none.
function(quipz_platform_sources var)
  set(sources)
  foreach(service IN LISTS ARGN)
    set(file ${service}_${QUIPZ_PLATFORM}.cpp)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
      file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
      message(FATAL_ERROR "quipz has no host layer for ${CMAKE_SYSTEM_NAME} yet: "
                          "${dir}/${file} is missing")
    endif()
    list(APPEND sources ${file})
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()
