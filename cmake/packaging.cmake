# Install rules, the Debian package, and the tests that check both.

include(GNUInstallDirs)

set(SETUP_PACKAGE_NAME vorn-setup)
# A role of the project, not a person. The host is under the reserved .invalid domain because
# the project has no mail host of its own; a distributor sets the real one here.
set(SETUP_PACKAGE_MAINTAINER "VORN Setup Maintainers <setup-maintainers@vorn.invalid>"
    CACHE STRING "Maintainer field of the Debian package and its changelog")

# Installing and packaging take what is built; they never start a build of everything (the
# package test runs inside ctest, next to other tests, on a finished build).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# SETUP_RELEASE_DATE as a changelog writes it (RFC 2822): the weekday from the days since
# 1970-01-01 (a Thursday), counted on the proleptic Gregorian calendar.
function(rfc2822_date iso out)
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${iso}")
  math(EXPR y "${CMAKE_MATCH_1}")
  math(EXPR m "${CMAKE_MATCH_2}")
  math(EXPR d "${CMAKE_MATCH_3}")
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR mp "(${m} + 9) % 12")
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  math(EXPR wd "(${days} + 4) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${wd} weekday)
  math(EXPR mi "${m} - 1")
  list(GET months ${mi} month)
  set(${out} "${weekday}, ${CMAKE_MATCH_3} ${month} ${CMAKE_MATCH_1} 00:00:00 +0000" PARENT_SCOPE)
endfunction()
rfc2822_date(${SETUP_RELEASE_DATE} SETUP_RELEASE_DATE_RFC2822)

# Compressed as Debian wants them: best compression, no name or time stamp in the header, so the
# bytes depend on the text alone.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(gzip_file file)
  execute_process(COMMAND ${GZIP_PROGRAM} -9n -c ${file} OUTPUT_FILE ${file}.gz
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endfunction()

# The manual page with this version and date; the source in docs/ carries placeholders.
set(SETUP_MANPAGE ${CMAKE_BINARY_DIR}/setup.1)
configure_file(${PROJECT_SOURCE_DIR}/docs/setup.1 ${SETUP_MANPAGE} @ONLY)
gzip_file(${SETUP_MANPAGE})

# The package's changelog and its machine-readable copyright file, made from LICENSE.
set(SETUP_DEBIAN_DIR ${CMAKE_BINARY_DIR}/debian)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${SETUP_DEBIAN_DIR}/changelog @ONLY)
gzip_file(${SETUP_DEBIAN_DIR}/changelog)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set(SETUP_COPYRIGHT "")
set(SETUP_LICENSE_TEXT "")
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(SETUP_COPYRIGHT "${CMAKE_MATCH_1}")
  elseif(SETUP_COPYRIGHT)  # the licence's terms: everything after the copyright line
    if(line STREQUAL "")
      string(APPEND SETUP_LICENSE_TEXT " .\n")
    else()
      string(APPEND SETUP_LICENSE_TEXT " ${line}\n")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" SETUP_LICENSE_TEXT "${SETUP_LICENSE_TEXT}")
string(REGEX REPLACE "\n$" "" SETUP_LICENSE_TEXT "${SETUP_LICENSE_TEXT}")
if(NOT SETUP_COPYRIGHT)
  message(FATAL_ERROR "LICENSE has no \"Copyright (c) ...\" line")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${SETUP_DEBIAN_DIR}/copyright @ONLY)

# `cmake --install` strips the program, as `cmake --install --strip` would, unless the build
# keeps its debugging symbols on purpose. Runs before the program's own install step.
install(CODE [[
  if(NOT DEFINED CMAKE_INSTALL_DO_STRIP
     AND NOT CMAKE_INSTALL_CONFIG_NAME MATCHES "^(Debug|RelWithDebInfo)$")
    set(CMAKE_INSTALL_DO_STRIP 1)
  endif()
]])
install(TARGETS setup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped program also loses the compiler's version notes (.comment), as Debian's own
# packages do.
install(CODE "set(SETUP_OBJCOPY \"${CMAKE_OBJCOPY}\")
              set(SETUP_BINDIR \"${CMAKE_INSTALL_BINDIR}\")")
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP AND SETUP_OBJCOPY)
    execute_process(COMMAND ${SETUP_OBJCOPY} --remove-section=.comment
                            "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${SETUP_BINDIR}/setup"
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "objcopy could not remove the .comment section of setup")
    endif()
  endif()
]])
install(FILES ${SETUP_MANPAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Where bash-completion loads a command's completion from when it is first completed.
install(FILES ${PROJECT_SOURCE_DIR}/completion/setup.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME setup)
install(FILES ${SETUP_DEBIAN_DIR}/changelog.gz ${SETUP_DEBIAN_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${SETUP_PACKAGE_NAME})

# `cpack -G DEB` in the build folder. The generator works out the Depends line from the binary's
# shared libraries (dpkg-shlibdeps, from dpkg-dev; it needs `file` too).
set(CPACK_PACKAGE_NAME ${SETUP_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "VORN")
set(CPACK_PACKAGE_CONTACT "${SETUP_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen form for a terminal's network-access settings")
set(CPACK_PACKAGE_DESCRIPTION
    "setup edits the file named config in the current directory in a form of\n"
    "eleven fields: three telephone numbers, the modem's port and speed, an\n"
    "audio and a call progress monitor switch, the terminal's identifier, a\n"
    "display switch and the path names of an inquiry and a response file.\n"
    "It checks each value as the operator leaves its field and, on Esc,\n"
    "writes the file back in one step, keeping its mode, owner, group, ACL\n"
    "and extended attributes.\n"
    "\n"
    "It needs an 80x23 window on any terminal that terminfo describes, shows\n"
    "the PC character set on UTF-8 and other locales, takes the keypad and\n"
    "bracketed paste, and works behind tmux and GNU screen.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_multi_arch.cmake)
include(CPack)

if(SETUP_TESTS)
  add_test(NAME manual_page
           COMMAND ${CMAKE_COMMAND} -DPAGE=${SETUP_MANPAGE} -DVERSION=${PROJECT_VERSION}
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_manpage.cmake)
  set_tests_properties(manual_page PROPERTIES SKIP_REGULAR_EXPRESSION "manual page not checked")

  add_test(NAME install_layout
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DPREFIX=${CMAKE_BINARY_DIR}/install-check
                   -DPACKAGE_NAME=${SETUP_PACKAGE_NAME}
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_install.cmake)

  # The project configures and the program builds where GoogleTest is missing.
  add_test(NAME configure_without_googletest
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                   -DBUILD_DIR=${CMAKE_BINARY_DIR}/without-googletest
                   -DCXX=${CMAKE_CXX_COMPILER} -DGENERATOR=${CMAKE_GENERATOR}
                   -DVERSION=${PROJECT_VERSION}
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_without_googletest.cmake)
  set_tests_properties(configure_without_googletest PROPERTIES TIMEOUT 600 LABELS slow)

  # The package of the default, dynamic build: lintian, the installed program once in a
  # pseudo-terminal, the hardening of the binary. Skipped where dpkg-dev, lintian or python3 is
  # missing.
  if(NOT SETUP_STATIC)
    add_test(NAME deb_package
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/deb_smoke.sh ${CMAKE_BINARY_DIR}
                     ${PROJECT_VERSION})
    set_tests_properties(deb_package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                                                LABELS "package;slow")
  endif()
endif()
