# What `cmake --install` lays out and how CPack makes the Debian package of it.
#
# Destinations stay relative (GNUInstallDirs), so one set of rules serves any
# prefix: /usr/local by hand, /usr in the package, a scratch prefix in tests.

# The Windows build has a package of its own: a ZIP.
if(QUIPZ_PLATFORM STREQUAL "windows")
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackaging.cmake)
  return()
endif()

include(GNUInstallDirs)

set(QUIPZ_EXAMPLES_DIR ${CMAKE_INSTALL_DOCDIR}/examples)

# The programs the package carries, each installed by its own folder's
# install(TARGETS) and each with its manual page docs/NAME.1, installed
# below with the paths of the install filled in.
set(QUIPZ_PACKAGED_PROGRAMS quipz quipz-check quipz-view quipz-import)

# gzip_file(SOURCE OUTPUT): OUTPUT is SOURCE compressed as Debian ships
# manual pages and changelogs; -n leaves the name and time out of the header
# so that rebuilds give the same bytes.
find_program(QUIPZ_GZIP gzip REQUIRED)
set(QUIPZ_GZIPPED)
function(quipz_gzip_file source output)
  get_filename_component(plain ${output} NAME_WLE)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${folder}/${plain}
    COMMAND ${QUIPZ_GZIP} -9nf ${folder}/${plain}
    DEPENDS ${source}
    COMMENT "Compressing ${plain}"
    VERBATIM)
  set(QUIPZ_GZIPPED ${QUIPZ_GZIPPED} ${output} PARENT_SCOPE)
endfunction()

# The operator's part of the README (cmake/OperatorReadme.cmake), for the
# package's documentation beside NEWS.md, what each version changed.
set(QUIPZ_DOC_STAGING ${PROJECT_BINARY_DIR}/packaging/doc)
add_custom_command(
  OUTPUT ${QUIPZ_DOC_STAGING}/operator/README.md
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/README.md
          -DOUTPUT=${QUIPZ_DOC_STAGING}/operator/README.md
          -P ${PROJECT_SOURCE_DIR}/cmake/OperatorReadme.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/OperatorReadme.cmake
  COMMENT "Writing the operator's README"
  VERBATIM)
quipz_gzip_file(${QUIPZ_DOC_STAGING}/operator/README.md ${QUIPZ_DOC_STAGING}/README.md.gz)
quipz_gzip_file(${PROJECT_SOURCE_DIR}/NEWS.md ${QUIPZ_DOC_STAGING}/NEWS.md.gz)
quipz_gzip_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${QUIPZ_DOC_STAGING}/changelog.gz)
add_custom_target(quipz_compressed_docs ALL DEPENDS ${QUIPZ_GZIPPED})

# The licence as Debian's machine-readable copyright file, the package's
# changelog, and the documents of a Debian package's own folder, compressed
# as Debian compresses them (they are larger than 4 KiB).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${QUIPZ_DOC_STAGING}/changelog.gz
              ${QUIPZ_DOC_STAGING}/README.md.gz ${QUIPZ_DOC_STAGING}/NEWS.md.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A timer runs the service of its own name, so quipz@FOLDER.timer runs
# quipz@FOLDER.service.
install(FILES ${PROJECT_SOURCE_DIR}/samples/QUIPZ.TXT ${PROJECT_SOURCE_DIR}/packaging/quipz.timer
              ${PROJECT_SOURCE_DIR}/packaging/quipz@.timer
        DESTINATION ${QUIPZ_EXAMPLES_DIR})

# The services and the crontab line name the program by its full path, which
# is known only at install time: CPack installs under its own prefix (/usr),
# `cmake --install --prefix` under another. So they are filled in then.
install(CODE "set(QUIPZ_SOURCE_DIR [[${PROJECT_SOURCE_DIR}]])
set(QUIPZ_STAGING_DIR [[${PROJECT_BINARY_DIR}/packaging]])
set(QUIPZ_BINDIR [[${CMAKE_INSTALL_BINDIR}]])
set(QUIPZ_DOCDIR [[${CMAKE_INSTALL_DOCDIR}]])
set(QUIPZ_MANDIR [[${CMAKE_INSTALL_MANDIR}]])
set(QUIPZ_EXAMPLES_DIR [[${QUIPZ_EXAMPLES_DIR}]])
set(QUIPZ_PACKAGED_PROGRAMS [[${QUIPZ_PACKAGED_PROGRAMS}]])
set(QUIPZ_GZIP [[${QUIPZ_GZIP}]])
set(QUIPZ_STRIP [[${CMAKE_STRIP}]])")
install(CODE [[
  # A destination as the installed system sees it.
  function(quipz_installed var dir)
    if(IS_ABSOLUTE "${dir}")
      set(${var} "${dir}" PARENT_SCOPE)
    else()
      set(${var} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
  endfunction()
  quipz_installed(QUIPZ_INSTALLED_BINDIR "${QUIPZ_BINDIR}")
  quipz_installed(QUIPZ_INSTALLED_DOCDIR "${QUIPZ_DOCDIR}")
  quipz_installed(QUIPZ_INSTALLED_MANDIR "${QUIPZ_MANDIR}")

  # The manual pages are written with the package's paths, /usr/bin and
  # /usr/share/doc/quipz: an install elsewhere gets its own in their place,
  # escaped as roff text.
  function(quipz_roff_path var path)
    string(REPLACE "\\" "\\e" path "${path}")
    string(REPLACE "-" "\\-" path "${path}")
    set(${var} "${path}" PARENT_SCOPE)
  endfunction()
  quipz_roff_path(bindir "${QUIPZ_INSTALLED_BINDIR}")
  quipz_roff_path(docdir "${QUIPZ_INSTALLED_DOCDIR}")
  set(pages)
  foreach(program ${QUIPZ_PACKAGED_PROGRAMS})
    file(READ "${QUIPZ_SOURCE_DIR}/docs/${program}.1" page)
    string(REPLACE "/usr/share/doc/quipz" "${docdir}" page "${page}")
    string(REPLACE "/usr/bin/" "${bindir}/" page "${page}")
    set(written "${QUIPZ_STAGING_DIR}/man/${program}.1")
    file(WRITE "${written}" "${page}")
    # -n leaves the name and time out of the header, so that rebuilds give
    # the same bytes.
    execute_process(COMMAND "${QUIPZ_GZIP}" -9nf "${written}" COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND pages "${written}.gz")
  endforeach()
  file(INSTALL ${pages} DESTINATION "${QUIPZ_INSTALLED_MANDIR}/man1" TYPE FILE)
  set(QUIPZ_BINARY "${QUIPZ_INSTALLED_BINDIR}/quipz")
  set(QUIPZ_CHECK_BINARY "${QUIPZ_INSTALLED_BINDIR}/quipz-check")
  set(QUIPZ_IMPORT_BINARY "${QUIPZ_INSTALLED_BINDIR}/quipz-import")
  set(QUIPZ_VIEW_BINARY "${QUIPZ_INSTALLED_BINDIR}/quipz-view")
  # Both services run in the one sandbox of service-sandbox.in, which lets
  # a service write in the folder it works in and nowhere else.
  file(READ "${QUIPZ_SOURCE_DIR}/packaging/service-sandbox.in" sandbox)
  set(examples quipz.service quipz@.service quipz.crontab)
  set(staged)
  foreach(example ${examples})
    set(template "${QUIPZ_SOURCE_DIR}/packaging/${example}.in")
    file(STRINGS "${template}" QUIPZ_WORKING_DIRECTORY REGEX "^WorkingDirectory=")
    string(REPLACE "WorkingDirectory=" "" QUIPZ_WORKING_DIRECTORY "${QUIPZ_WORKING_DIRECTORY}")
    string(CONFIGURE "${sandbox}" QUIPZ_SANDBOX @ONLY)
    string(STRIP "${QUIPZ_SANDBOX}" QUIPZ_SANDBOX)
    configure_file("${template}" "${QUIPZ_STAGING_DIR}/${example}" @ONLY)
    list(APPEND staged "${QUIPZ_STAGING_DIR}/${example}")
  endforeach()
  file(INSTALL ${staged} DESTINATION "${CMAKE_INSTALL_PREFIX}/${QUIPZ_EXAMPLES_DIR}" TYPE FILE)

  # A stripped program also loses the compiler's version notes, as Debian's
  # own packages do: nothing reads them.
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${QUIPZ_PACKAGED_PROGRAMS})
      execute_process(COMMAND "${QUIPZ_STRIP}" --remove-section=.comment
                              "$ENV{DESTDIR}${QUIPZ_INSTALLED_BINDIR}/${program}"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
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
# unix2dos converts a quip file typed with Unix line ends.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS dos2unix)
# A cross build for Linux packages for its target, not for the build
# machine: the Architecture field is the target's Debian architecture, named
# from the GNU triplet that the toolchain file (cmake/toolchains) sets, and
# the Depends field comes from the target's own C library, which Debian's
# cross packages install in /usr/TRIPLET, the toolchain's
# QUIPZ_TARGET_LIBC_DIR.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # It warns that the build machine's compiler is another; the answer is
  # the target's all the same.
  execute_process(COMMAND dpkg-architecture -t${QUIPZ_TARGET_TRIPLET} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
  set(CPACK_QUIPZ_LIBRARY_DIRS ${QUIPZ_TARGET_LIBC_DIR}/lib)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianCrossDepends.cmake)
endif()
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
quipz-import makes the day's quip file from a sysop's collections of quips
(fortune files, text with one quip to a paragraph, other boards' quip
files), a fresh 50 every day.
.
It runs in the board's display folder, by hand or once a day from a systemd
timer or cron; the package carries example units and a crontab line.")

# Read by cpack itself when it runs, for what is known only then.
set(QUIPZ_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_QUIPZ_SOURCE_DIR ${PROJECT_SOURCE_DIR})
configure_file(${PROJECT_SOURCE_DIR}/cmake/CPackProject.cmake.in
               ${PROJECT_BINARY_DIR}/CPackProject.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProject.cmake)
include(CPack)
