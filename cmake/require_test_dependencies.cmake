# For the presets that run the tests: GoogleTest and libvterm must be there, or the configure
# fails naming the Debian packages that are missing (tools/install-deps.sh tests installs them).
# Without them the tests that need neither would still run and pass, the others silently left out.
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
if(missing_packages)
  list(JOIN missing_packages " " missing_list)
  message(FATAL_ERROR "the tests need these missing packages: ${missing_list}\n"
                      "Install them (Debian: tools/install-deps.sh tests), or configure without "
                      "the tests: cmake -S . -B build")
endif()
