# cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -P check_install.cmake
# Installs the build into a scratch prefix and checks that the program and its manual page land
# where `man` and the shell look for them.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(path bin/setup share/man/man1/setup.1)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
execute_process(COMMAND test -x ${PREFIX}/bin/setup RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "bin/setup is not executable")
endif()
file(REMOVE_RECURSE ${PREFIX})
