# Install rules, and the tests that check them and the Debian package (debian/, built by
# dpkg-buildpackage from the source tree, not from this build).

include(GNUInstallDirs)

# Installing takes what is built; it never starts a build of everything (the install test runs
# inside ctest, next to other tests, on a finished build).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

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

# Installed, the program is netaccess-setup, its manual page and completion under that name too:
# setup alone is too generic a name for a system's PATH (and Debian's epm ships a setup.1). The
# build keeps build/setup.
set(SETUP_COMMAND netaccess-setup)

# `cmake --install` strips the program, as `cmake --install --strip` would, unless the build
# keeps its debugging symbols on purpose or leaves the stripping to a packager's tools (the
# Debian build: dh_strip keeps the symbols in a -dbgsym package). A stripped program also loses
# the compiler's version notes (.comment), as Debian's own packages do.
option(SETUP_STRIP_ON_INSTALL "Strip the program (and its .comment section) on install" ON)
install(PROGRAMS $<TARGET_FILE:setup> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${SETUP_COMMAND})
install(CODE "set(SETUP_STRIP_ON_INSTALL ${SETUP_STRIP_ON_INSTALL})
              set(SETUP_STRIP \"${CMAKE_STRIP}\")
              set(SETUP_INSTALLED_PROGRAM \"${CMAKE_INSTALL_BINDIR}/${SETUP_COMMAND}\")")
install(CODE [[
  if(NOT DEFINED CMAKE_INSTALL_DO_STRIP AND SETUP_STRIP_ON_INSTALL
     AND NOT CMAKE_INSTALL_CONFIG_NAME MATCHES "^(Debug|RelWithDebInfo)$")
    set(CMAKE_INSTALL_DO_STRIP 1)
  endif()
  if(CMAKE_INSTALL_DO_STRIP)
    if(NOT SETUP_STRIP)
      message(FATAL_ERROR "no strip program to strip the installed program with")
    endif()
    execute_process(COMMAND ${SETUP_STRIP} --remove-section=.comment
                            "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${SETUP_INSTALLED_PROGRAM}"
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "strip could not strip the installed program")
    endif()
  endif()
]])
install(FILES ${SETUP_MANPAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        RENAME ${SETUP_COMMAND}.1.gz)
# Where bash-completion loads a command's completion from when it is first completed: the file
# of the command's name, bound to that name.
file(READ ${PROJECT_SOURCE_DIR}/completion/setup.bash completion)
string(REPLACE "complete -F _setup setup" "complete -F _setup ${SETUP_COMMAND}" installed_completion
               "${completion}")
if(installed_completion STREQUAL completion)
  message(FATAL_ERROR "completion/setup.bash does not end with \"complete -F _setup setup\"")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                       ${PROJECT_SOURCE_DIR}/completion/setup.bash)
file(WRITE ${CMAKE_BINARY_DIR}/${SETUP_COMMAND}.bash "${installed_completion}")
install(FILES ${CMAKE_BINARY_DIR}/${SETUP_COMMAND}.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${SETUP_COMMAND})

if(NOT SETUP_TESTS)
  return()
endif()
include(${PROJECT_SOURCE_DIR}/cmake/tool_test.cmake)

if(SETUP_MANPAGE_TESTS)
  add_tool_test(NAME manual_page OPTION SETUP_MANPAGE_TESTS
                NEEDS groff=groff-base mandoc=mandoc man=man-db
                COMMAND ${CMAKE_COMMAND} -DPAGE=${SETUP_MANPAGE} -DVERSION=${PROJECT_VERSION}
                        -P ${PROJECT_SOURCE_DIR}/cmake/check_manpage.cmake)
endif()

add_test(NAME install_layout
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DPREFIX=${CMAKE_BINARY_DIR}/install-check
                 -P ${PROJECT_SOURCE_DIR}/cmake/check_install.cmake)

# A test whose program is missing fails, naming the package, rather than being skipped.
add_test(NAME tool_test_fails_without_its_program
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                 -DBUILD_DIR=${CMAKE_BINARY_DIR}/tool-test-check -DGENERATOR=${CMAKE_GENERATOR}
                 -P ${PROJECT_SOURCE_DIR}/cmake/check_tool_test.cmake)

# The project configures and the program builds where GoogleTest is missing.
add_test(NAME configure_without_googletest
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                 -DBUILD_DIR=${CMAKE_BINARY_DIR}/without-googletest
                 -DCXX=${CMAKE_CXX_COMPILER} -DGENERATOR=${CMAKE_GENERATOR}
                 -DVERSION=${PROJECT_VERSION}
                 -P ${PROJECT_SOURCE_DIR}/cmake/check_without_googletest.cmake)
set_tests_properties(configure_without_googletest PROPERTIES TIMEOUT 600 LABELS slow)
# And a test preset's configure notices libvterm removed since the last one.
if(SETUP_E2E_TESTS)
  add_test(NAME configure_after_libvterm_removed
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                   -DBUILD_DIR=${CMAKE_BINARY_DIR}/libvterm-removed -DGENERATOR=${CMAKE_GENERATOR}
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_stale_test_dependencies.cmake)
  set_tests_properties(configure_after_libvterm_removed PROPERTIES TIMEOUT 300 LABELS slow)
endif()

# The Debian package, built from a clean copy of this source tree by dpkg-buildpackage (so the
# same whatever this build's compiler or options): lintian with nothing to say, the packages'
# files and metadata, then, on that build, a second one elsewhere that must give the same bytes
# and the autopkgtest suite in a throwaway root. Both builds run as a normal user.
if(SETUP_PACKAGE_TESTS)
  set(package_work ${CMAKE_BINARY_DIR}/package)
  set(package_tools dpkg-buildpackage=dpkg-dev dh=debhelper lintian=lintian
                    autopkgtest=autopkgtest mmdebstrap=mmdebstrap)
  add_tool_test(NAME deb_build OPTION SETUP_PACKAGE_TESTS NEEDS ${package_tools}
                COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/build_test.sh
                        ${PROJECT_SOURCE_DIR} ${package_work})
  add_tool_test(NAME deb_reproducible OPTION SETUP_PACKAGE_TESTS NEEDS ${package_tools}
                COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/reproducible_test.sh
                        ${PROJECT_SOURCE_DIR} ${package_work})
  add_tool_test(NAME deb_autopkgtest OPTION SETUP_PACKAGE_TESTS NEEDS ${package_tools}
                COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/autopkgtest_test.sh
                        ${package_work})
  # No file of the packages in another Debian package's Contents (skipped where apt-file has
  # no lists).
  add_tool_test(NAME deb_contents OPTION SETUP_PACKAGE_TESTS NEEDS apt-file=apt-file
                COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/contents_test.sh ${package_work})
  set_tests_properties(deb_build PROPERTIES FIXTURES_SETUP debian_package TIMEOUT 900
                                            LABELS "package;slow")
  set_tests_properties(deb_reproducible deb_autopkgtest deb_contents PROPERTIES
                       FIXTURES_REQUIRED debian_package TIMEOUT 900 LABELS "package;slow")
  set_tests_properties(deb_contents PROPERTIES SKIP_RETURN_CODE 77)
endif()
