# What the Windows build installs and how CPack makes its ZIP of it:
# quipz-VERSION-win64.zip, one folder holding quipz.exe, the sample quip
# file, the ready Task Scheduler task, a README for Windows sysops and the
# licence. The text files get Windows line ends, for Notepad.

install(TARGETS quipz RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/samples/QUIPZ.TXT DESTINATION .)

set(QUIPZ_VERSION ${PROJECT_VERSION})
set(QUIPZ_WINDOWS_STAGING ${PROJECT_BINARY_DIR}/packaging/windows)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.TXT.in
               ${QUIPZ_WINDOWS_STAGING}/README.TXT @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/quipz-task.xml
               ${QUIPZ_WINDOWS_STAGING}/quipz-task.xml @ONLY NEWLINE_STYLE CRLF)
set(QUIPZ_WINDOWS_TEXTS ${QUIPZ_WINDOWS_STAGING}/README.TXT ${QUIPZ_WINDOWS_STAGING}/quipz-task.xml)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${QUIPZ_WINDOWS_STAGING}/LICENSE.TXT @ONLY
                 NEWLINE_STYLE CRLF)
  list(APPEND QUIPZ_WINDOWS_TEXTS ${QUIPZ_WINDOWS_STAGING}/LICENSE.TXT)
endif()
install(FILES ${QUIPZ_WINDOWS_TEXTS} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quipz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME quipz-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
