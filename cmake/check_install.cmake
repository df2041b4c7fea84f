# cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -P check_install.cmake
# Installs the build into a scratch prefix and checks that the program, its manual page and its
# bash completion land where the shell, `man` and bash-completion look for them, and that the
# installed program is stripped. Installed, the program is netaccess-setup (see packaging.cmake).
cmake_minimum_required(VERSION 3.21)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
set(program ${PREFIX}/bin/netaccess-setup)
foreach(path bin/netaccess-setup share/man/man1/netaccess-setup.1.gz
             share/bash-completion/completions/netaccess-setup)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
execute_process(COMMAND test -x ${program} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "bin/netaccess-setup is not executable")
endif()
# Nothing under the generic name; the completion is bound to the installed name alone.
foreach(path bin/setup share/man/man1/setup.1.gz share/bash-completion/completions/setup)
  if(EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "installed under the generic name: ${path}")
  endif()
endforeach()
file(STRINGS ${PREFIX}/share/bash-completion/completions/netaccess-setup bindings
     REGEX "complete -F")
if(NOT bindings MATCHES "complete -F _setup netaccess-setup$")
  message(FATAL_ERROR "the installed completion is not bound to netaccess-setup: ${bindings}")
endif()
# A Release build installs without its symbol table.
file(READ ${BUILD_DIR}/CMakeCache.txt cache)
if(cache MATCHES "CMAKE_BUILD_TYPE:[A-Z]+=(Release|MinSizeRel)\n")
  execute_process(COMMAND readelf -S ${program} OUTPUT_VARIABLE sections
                  RESULT_VARIABLE rc)
  if(rc EQUAL 0 AND sections MATCHES "\\.symtab")
    message(FATAL_ERROR "bin/netaccess-setup is installed with its symbol table: not stripped")
  endif()
  if(rc EQUAL 0 AND sections MATCHES "\\.comment")
    message(FATAL_ERROR "bin/netaccess-setup is installed with the compiler's .comment section")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
