# What the Windows build installs and how CPack makes its ZIP of it:
# quipz-VERSION-win64.zip, one folder holding quipz.exe and its companions,
# the sample quip file, the ready Task Scheduler task, a README for Windows
# sysops, the manual pages as plain text and the licence.

set(QUIPZ_WINDOWS_PROGRAMS quipz quipz-check quipz-view quipz-import)
install(TARGETS ${QUIPZ_WINDOWS_PROGRAMS} RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/samples/QUIPZ.TXT DESTINATION .)

# The texts are written at build time by cmake/KitText.cmake: Windows line
# ends, for Notepad, and nothing of a text replaced but the version's
# placeholder, so that the display codes a text shows (@0C@) stay as they
# are. Each manual page is rendered as plain text, the way a Windows user
# reads it, as NAME.1.txt: Windows has no man, and names that differ from
# QUIPZ.TXT only in case would be the same file there.
find_program(QUIPZ_MANDOC mandoc)
if(NOT QUIPZ_MANDOC)
  message(FATAL_ERROR "The Windows ZIP's manual pages are rendered as text with mandoc: "
                      "install the Debian package mandoc")
endif()
set(QUIPZ_WINDOWS_STAGING ${PROJECT_BINARY_DIR}/packaging/windows)
set(QUIPZ_WINDOWS_TEXTS)
function(quipz_kit_text source name)
  set(output ${QUIPZ_WINDOWS_STAGING}/${name})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${output} ${ARGN}
            -P ${PROJECT_SOURCE_DIR}/cmake/KitText.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/KitText.cmake
    COMMENT "Writing the ZIP's ${name}"
    VERBATIM)
  set(QUIPZ_WINDOWS_TEXTS ${QUIPZ_WINDOWS_TEXTS} ${output} PARENT_SCOPE)
endfunction()
quipz_kit_text(${PROJECT_SOURCE_DIR}/packaging/windows/README.TXT.in README.TXT
               -DVERSION=${PROJECT_VERSION})
quipz_kit_text(${PROJECT_SOURCE_DIR}/packaging/windows/quipz-task.xml quipz-task.xml)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  quipz_kit_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.TXT)
endif()
foreach(program IN LISTS QUIPZ_WINDOWS_PROGRAMS)
  quipz_kit_text(${PROJECT_SOURCE_DIR}/docs/${program}.1 ${program}.1.txt
                 -DMANDOC=${QUIPZ_MANDOC})
endforeach()
add_custom_target(quipz_windows_texts ALL DEPENDS ${QUIPZ_WINDOWS_TEXTS})
install(FILES ${QUIPZ_WINDOWS_TEXTS} DESTINATION .)

# CPack stages the kit and names the ZIP; cmake/WindowsZip.cmake writes its
# bytes again, reproducibly (CPack's own ZIP holds the build's time stamps),
# with the time of cmake/SourceDateEpoch.cmake, which the stripped programs'
# headers carry too.
find_program(QUIPZ_PYTHON python3 REQUIRED)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quipz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME quipz-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_QUIPZ_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_QUIPZ_PYTHON ${QUIPZ_PYTHON})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/SourceDateEpoch.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/WindowsZip.cmake)
include(CPack)
