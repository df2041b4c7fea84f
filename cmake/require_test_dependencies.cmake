# The tests' libraries, GoogleTest and libvterm, looked for afresh at every configure: from what
# CMake keeps in its cache it would not notice libvterm removed since, and the build would fail
# on a missing header instead of the configure naming the package.
# For the presets that run the tests (SETUP_REQUIRE_TEST_DEPENDENCIES) a missing one fails the
# configure, naming the Debian packages (tools/install-deps.sh tests installs them). Without them
# the tests that need neither would still run and pass, the others silently left out.

# pkg_check_modules runs pkg-config only once per prefix and cache, and keeps what it found even
# after the package is gone; these make it run again, here and in testkit/. (GoogleTest's config
# file is looked for again by find_package once its folder is gone.)
foreach(prefix VTERM REQUIRED_VTERM)
  unset(__pkg_config_checked_${prefix} CACHE)
endforeach()

set(missing_packages "")
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  list(APPEND missing_packages libgtest-dev)
endif()
if(SETUP_E2E_TESTS)
  find_package(PkgConfig QUIET)
  if(NOT PkgConfig_FOUND)
    list(APPEND missing_packages pkg-config)
  else()
    pkg_check_modules(REQUIRED_VTERM QUIET vterm)
    if(NOT REQUIRED_VTERM_FOUND)
      list(APPEND missing_packages libvterm-dev)
    endif()
  endif()
endif()
if(missing_packages AND SETUP_REQUIRE_TEST_DEPENDENCIES)
  list(JOIN missing_packages " " missing_list)
  message(FATAL_ERROR "the tests need these missing packages: ${missing_list}\n"
                      "Install them (Debian: tools/install-deps.sh tests), or configure without "
                      "the tests: cmake -S . -B build")
endif()
