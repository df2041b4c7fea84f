# cmake -DSOURCE_DIR=<checkout> -DBUILD_DIR=<scratch> -DGENERATOR=<generator>
#       -P check_stale_test_dependencies.cmake
# libvterm removed after a first configure: the next configure of a test preset must fail and
# name the package, not pass on what the cache remembers (the build would then stop at a missing
# vterm.h). pkg-config is pointed at a copy of libvterm's .pc file that is then deleted.
cmake_minimum_required(VERSION 3.21)
file(REMOVE_RECURSE ${BUILD_DIR})
file(MAKE_DIRECTORY ${BUILD_DIR}/pkgconfig)
execute_process(COMMAND pkg-config --variable=pcfiledir vterm OUTPUT_VARIABLE pcdir
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config finds no libvterm (Debian package libvterm-dev)")
endif()
file(COPY ${pcdir}/vterm.pc DESTINATION ${BUILD_DIR}/pkgconfig)
set(ENV{PKG_CONFIG_LIBDIR} ${BUILD_DIR}/pkgconfig)
set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR}/build -G ${GENERATOR}
              -DSETUP_REQUIRE_TEST_DEPENDENCIES=ON -DSETUP_PACKAGE_TESTS=OFF)
execute_process(COMMAND ${configure} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the first configure, with libvterm, failed:\n${out}${err}")
endif()
file(REMOVE ${BUILD_DIR}/pkgconfig/vterm.pc)
execute_process(COMMAND ${configure} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "the tests need these missing packages: libvterm-dev")
  message(FATAL_ERROR "the configure after libvterm was removed (status ${rc}) did not name "
                      "libvterm-dev:\n${err}")
endif()
file(REMOVE_RECURSE ${BUILD_DIR})
