# Install rules, the Debian package, and the tests that check both.

include(GNUInstallDirs)

# Installing and packaging take what is built; they never start a build of everything (the
# package test runs inside ctest, next to other tests, on a finished build).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS setup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/setup.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# `cpack -G DEB` in the build folder. The generator works out the Depends line from the binary's
# shared libraries (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_PACKAGE_NAME "vorn-setup")
set(CPACK_PACKAGE_VENDOR "VORN")
set(CPACK_PACKAGE_CONTACT "setup maintainers <maintainers@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen set-up form for a terminal's network access")
set(CPACK_PACKAGE_DESCRIPTION
    "setup edits the file config in the current directory in an 80x25 form of\n"
    "eleven fields: telephone numbers, modem port and speed, monitor switches,\n"
    "terminal identifier and the inquiry and response file path names. It checks\n"
    "each value as the operator leaves its field and writes the file back safely\n"
    "on Esc.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

if(SETUP_TESTS)
  add_test(NAME manual_page
           COMMAND ${CMAKE_COMMAND} -DPAGE=${PROJECT_SOURCE_DIR}/docs/setup.1
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_manpage.cmake)
  set_tests_properties(manual_page PROPERTIES SKIP_REGULAR_EXPRESSION "manual page not checked")

  add_test(NAME install_layout
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DPREFIX=${CMAKE_BINARY_DIR}/install-check
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_install.cmake)

  # Builds the .deb, unpacks it with dpkg -x and runs the installed program once (start, Esc,
  # "config" written). Skipped where dpkg-dev or python3 is missing.
  add_test(NAME deb_package
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/deb_smoke.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(deb_package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS package)
endif()
