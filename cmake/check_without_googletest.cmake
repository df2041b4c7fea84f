# cmake -DSOURCE_DIR=<checkout> -DBUILD_DIR=<scratch> -DCXX=<compiler> -DGENERATOR=<generator>
#       -DVERSION=<x.y> -P check_without_googletest.cmake
# Configures the project as on a machine without GoogleTest, then builds and runs the program
# alone, as the README's first command does: the configure must succeed and say why the tests
# are missing, and the program must build without them.
cmake_minimum_required(VERSION 3.21)
file(REMOVE_RECURSE ${BUILD_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
          -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configure without GoogleTest failed:\n${out}${err}")
endif()
if(NOT err MATCHES "GoogleTest not found: the unit and end-to-end tests are not built")
  message(FATAL_ERROR "configure without GoogleTest gave no message about the tests:\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target setup -j 4
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the program without GoogleTest failed:\n${out}${err}")
endif()
execute_process(COMMAND ${BUILD_DIR}/setup --version RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "setup ${VERSION}\n")
  message(FATAL_ERROR "setup --version: status ${rc}, \"${out}\"")
endif()
file(REMOVE_RECURSE ${BUILD_DIR})
