# Run by cpack once it has made the Windows ZIP (CPACK_POST_BUILD_SCRIPTS):
# the ZIP is written again from the files cpack staged for it, by a script
# of our own (windows_zip.py) that leaves nothing of the build in it, not its
# time, its umask, its account or the order its folder lists the files in;
# the time stamps are the last commit's, or SOURCE_DATE_EPOCH's.

# SOURCE_DATE_EPOCH is set by then (cmake/SourceDateEpoch.cmake).
set(seconds "$ENV{SOURCE_DATE_EPOCH}")
if(NOT seconds MATCHES "^[0-9]+$")
  string(TIMESTAMP seconds "%s" UTC) # neither set nor a commit: the time of the build
endif()

foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${zip}" NAME_WLE)
  execute_process(COMMAND "${CPACK_QUIPZ_PYTHON}" "${CPACK_QUIPZ_SOURCE_DIR}/cmake/windows_zip.py"
                          "${zip}" "${CPACK_TEMPORARY_DIRECTORY}" "${name}" "${seconds}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
