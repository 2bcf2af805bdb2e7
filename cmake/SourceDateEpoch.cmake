# Read by cpack before it builds a package (CPACK_PROJECT_CONFIG_FILE), for
# the time stamps in it: the same commit gives the same package bytes,
# every time stamp in it being the last commit's, unless the builder has
# chosen one already in SOURCE_DATE_EPOCH. The tools cpack runs take it from
# there too (strip stamps a Windows program's header with it). Outside a git
# checkout of CPACK_QUIPZ_SOURCE_DIR it stays unset.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_QUIPZ_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_status ERROR_QUIET)
  if(git_status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  endif()
endif()
