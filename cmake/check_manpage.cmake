# cmake -DPAGE=<file> -DVERSION=<x.y> -P check_manpage.cmake
# Fails on any warning groff (every warning on, each output device man uses), man (in a UTF-8
# and in the C locale) or mandoc -Tlint gives for the page, on a missing section, and on a
# header without this version or an ISO date, and when groff, mandoc or man is missing.
cmake_minimum_required(VERSION 3.21)
foreach(tool groff=groff-base mandoc=mandoc man=man-db)
  string(REPLACE "=" ";" tool ${tool})
  list(GET tool 0 program)
  list(GET tool 1 package)
  string(TOUPPER ${program} var)
  find_program(${var} ${program})
  if(NOT ${var})
    message(FATAL_ERROR "${program} not found (Debian package ${package}): manual page not checked")
  endif()
endforeach()

file(STRINGS ${PAGE} header REGEX "^\\.TH ")
if(NOT header MATCHES "^\\.TH NETACCESS-SETUP 1 [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] \"setup ${VERSION}\" ")
  message(FATAL_ERROR "${PAGE}: header without an ISO date and \"setup ${VERSION}\": ${header}")
endif()
file(READ ${PAGE} source)
if(source MATCHES "@[A-Z_]+@")
  message(FATAL_ERROR "${PAGE}: a placeholder was not filled in: ${CMAKE_MATCH_0}")
endif()

foreach(device ps ascii utf8)
  execute_process(COMMAND ${GROFF} -man -ww -z -T${device} ${PAGE}
                  RESULT_VARIABLE rc ERROR_VARIABLE warnings)
  if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff -man -ww -z -T${device} ${PAGE}:\n${warnings}")
  endif()
endforeach()

execute_process(COMMAND ${MANDOC} -Tlint ${PAGE} RESULT_VARIABLE rc OUTPUT_VARIABLE lint
                ERROR_VARIABLE lint)
if(NOT rc EQUAL 0 OR NOT lint STREQUAL "")
  message(FATAL_ERROR "mandoc -Tlint ${PAGE}:\n${lint}")
endif()

set(ENV{MANPAGER} cat)
set(ENV{MANWIDTH} 80)
foreach(locale C.UTF-8 C)
  set(ENV{LC_ALL} ${locale})
  execute_process(COMMAND ${MAN} --warnings -l ${PAGE} RESULT_VARIABLE rc OUTPUT_VARIABLE page
                  ERROR_VARIABLE warnings)
  if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "LC_ALL=${locale} man --warnings -l ${PAGE}:\n${warnings}")
  endif()
endforeach()
foreach(section NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES "EXIT STATUS" ENVIRONMENT
                DIAGNOSTICS EXAMPLE "SEE ALSO")
  string(FIND "${page}" "\n${section}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE}: no ${section} section")
  endif()
endforeach()
