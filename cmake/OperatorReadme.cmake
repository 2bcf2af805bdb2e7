# Writes the operator's part of the README, for the package's documentation
# folder, run at build time:
#
#   cmake -DSOURCE=README.md -DOUTPUT=FILE -P OperatorReadme.cmake
#
# The part is the title with its introduction, and the sections "Using
# quipz" and "Operator's guide", word for word; how the program is built,
# tested and developed, and its Windows build, are left out. A section that
# is missing stops the build, rather than leaving the operator's copy
# without it.

file(READ ${SOURCE} text)
string(FIND "${text}" "\n## " first)
if(first EQUAL -1)
  message(FATAL_ERROR "${SOURCE} has no section")
endif()
math(EXPR length "${first} + 1")
string(SUBSTRING "${text}" 0 ${length} part)

foreach(section "Using quipz" "Operator's guide")
  string(FIND "${text}" "\n## ${section}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${SOURCE} has no section \"${section}\" for the operator's README")
  endif()
  math(EXPR start "${at} + 1")
  string(SUBSTRING "${text}" ${start} -1 rest)
  string(FIND "${rest}" "\n## " next)
  if(NOT next EQUAL -1)
    math(EXPR next "${next} + 1")
    string(SUBSTRING "${rest}" 0 ${next} rest)
  endif()
  string(APPEND part "${rest}")
endforeach()
file(WRITE ${OUTPUT} "${part}")
