# cmake -DSOURCE_DIR=<checkout> -DBUILD_DIR=<scratch> -DGENERATOR=<generator>
#       -P check_tool_test.cmake
# add_tool_test in a small project of its own: a test whose program is there runs its command;
# one whose program is missing is not skipped but fails, naming the Debian package and the option
# that leaves it out.
cmake_minimum_required(VERSION 3.21)
file(REMOVE_RECURSE ${BUILD_DIR})
file(WRITE ${BUILD_DIR}/src/CMakeLists.txt "
cmake_minimum_required(VERSION 3.21)
project(tool_test_check NONE)
enable_testing()
include(${SOURCE_DIR}/cmake/tool_test.cmake)
add_tool_test(NAME present OPTION SETUP_X_TESTS NEEDS sh=dash COMMAND sh -c \"exit 0\")
add_tool_test(NAME missing OPTION SETUP_X_TESTS
              NEEDS sh=dash no-such-program-of-setup=no-such-package COMMAND sh -c \"exit 0\")
")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${BUILD_DIR}/src -B ${BUILD_DIR}/build -G ${GENERATOR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configure failed:\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD_DIR}/build --output-on-failure
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT out MATCHES "50% tests passed, 1 tests failed out of 2"
   OR NOT out MATCHES "[0-9]+ - missing \\(Failed\\)")
  message(FATAL_ERROR "expected the test \"present\" to pass and \"missing\" to fail:\n${out}${err}")
endif()
set(expected "missing needs no-such-program-of-setup: install the Debian package\\(s\\) "
             "no-such-package .* -DSETUP_X_TESTS=OFF to leave it out")
string(JOIN "" expected ${expected})
if(NOT out MATCHES "${expected}")
  message(FATAL_ERROR "the failure does not name the package and the option:\n${out}")
endif()
file(REMOVE_RECURSE ${BUILD_DIR})
