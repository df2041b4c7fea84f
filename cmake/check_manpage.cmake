# cmake -DPAGE=<file> -P check_manpage.cmake
# Fails on any warning groff (every warning on) or man gives for the page, or on a missing section.
# Says "manual page not checked" (the test is then skipped) when groff is not installed.
find_program(GROFF groff)
if(NOT GROFF)
  message("groff not found (Debian package groff-base): manual page not checked")
  return()
endif()

execute_process(COMMAND ${GROFF} -man -ww -z ${PAGE} RESULT_VARIABLE rc ERROR_VARIABLE warnings)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff -man -ww -z ${PAGE}:\n${warnings}")
endif()

find_program(MAN man)
if(MAN)
  set(ENV{MANPAGER} cat)
  set(ENV{MANWIDTH} 80)
  execute_process(COMMAND ${MAN} --warnings -l ${PAGE} RESULT_VARIABLE rc OUTPUT_VARIABLE page
                  ERROR_VARIABLE warnings)
  if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "man --warnings -l ${PAGE}:\n${warnings}")
  endif()
  foreach(section NAME SYNOPSIS DESCRIPTION KEYS FILES "EXIT STATUS" ENVIRONMENT DIAGNOSTICS EXAMPLE)
    string(FIND "${page}" "\n${section}\n" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${PAGE}: no ${section} section")
    endif()
  endforeach()
endif()
