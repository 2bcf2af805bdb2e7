# What `cmake --install` lays out and how CPack makes the Debian package of it.
#
# Destinations stay relative (GNUInstallDirs), so one set of rules serves any
# prefix: /usr/local by hand, /usr in the package, a scratch prefix in tests.

include(GNUInstallDirs)

set(QUIPZ_EXAMPLES_DIR ${CMAKE_INSTALL_DOCDIR}/examples)

# The manual pages ship gzip-compressed, as Debian's manual pages are; -n
# leaves the name and time out of the header so that rebuilds give the same
# bytes. The companion programs' pages come where the programs are built.
find_program(QUIPZ_GZIP gzip REQUIRED)
set(QUIPZ_MAN_PAGES quipz)
if(TARGET quipz-check)
  list(APPEND QUIPZ_MAN_PAGES quipz-check quipz-view)
endif()
foreach(page IN LISTS QUIPZ_MAN_PAGES)
  set(QUIPZ_MAN_PAGE ${PROJECT_BINARY_DIR}/man/${page}.1)
  add_custom_command(
    OUTPUT ${QUIPZ_MAN_PAGE}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/${page}.1 ${QUIPZ_MAN_PAGE}
    COMMAND ${QUIPZ_GZIP} -9nf ${QUIPZ_MAN_PAGE}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/${page}.1
    COMMENT "Compressing the manual page ${page}(1)"
    VERBATIM)
  add_custom_target(${page}_man_page ALL DEPENDS ${QUIPZ_MAN_PAGE}.gz)
  install(FILES ${QUIPZ_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/samples/QUIPZ.TXT ${PROJECT_SOURCE_DIR}/packaging/quipz.timer
        DESTINATION ${QUIPZ_EXAMPLES_DIR})

# The service and the crontab line name the program by its full path, which
# is known only at install time: CPack installs under its own prefix (/usr),
# `cmake --install --prefix` under another. So they are filled in then.
install(CODE "set(QUIPZ_SOURCE_DIR [[${PROJECT_SOURCE_DIR}]])
set(QUIPZ_STAGING_DIR [[${PROJECT_BINARY_DIR}/packaging]])
set(QUIPZ_BINDIR [[${CMAKE_INSTALL_BINDIR}]])
set(QUIPZ_EXAMPLES_DIR [[${QUIPZ_EXAMPLES_DIR}]])")
install(CODE [[
  if(IS_ABSOLUTE "${QUIPZ_BINDIR}")
    set(QUIPZ_BINARY "${QUIPZ_BINDIR}/quipz")
  else()
    set(QUIPZ_BINARY "${CMAKE_INSTALL_PREFIX}/${QUIPZ_BINDIR}/quipz")
  endif()
  foreach(example quipz.service quipz.crontab)
    configure_file("${QUIPZ_SOURCE_DIR}/packaging/${example}.in"
                   "${QUIPZ_STAGING_DIR}/${example}" @ONLY)
  endforeach()
  file(INSTALL "${QUIPZ_STAGING_DIR}/quipz.service" "${QUIPZ_STAGING_DIR}/quipz.crontab"
       DESTINATION "${CMAKE_INSTALL_PREFIX}/${QUIPZ_EXAMPLES_DIR}" TYPE FILE)
]])

# The Debian package: quipz_VERSION_ARCH.deb.
set(QUIPZ_PACKAGE_CONTACT "quipz maintainers <maintainers@quipz.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quipz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUIPZ_PACKAGE_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary is the synopsis line of the package's Description; the text
# below it is the long description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "quipz picks one two-line quip at random from the quip file QUIPZ.TXT and
writes QUIPZ.BBS, a colour display file with the board's display codes that
the bulletin-board software shows its callers: the title in block letters,
a framed credit line, the day's quip and a closing pause.
.
quipz-check tells what a run will make of a quip file, and quipz-view shows
a display file as the callers see it, or writes it as ANSI art.
.
It runs in the board's display folder, by hand or once a day from a systemd
timer or cron; the package carries example units and a crontab line.")
include(CPack)
