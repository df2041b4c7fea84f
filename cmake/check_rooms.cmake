# The file, the fields' rules, the scripts and the line mode know no screen or keyboard: nothing
# under setup/config, setup/fields, setup/script or setup/lines includes the console, but for the
# character set (what a cell can hold and how it reads as UTF-8), which they show values in.
#   cmake -DSOURCE_DIR=<tree> -P check_rooms.cmake
cmake_minimum_required(VERSION 3.21)
set(allowed "console/cp437.h" "console/utf8.h" "console/typed_code.h")
set(found "")
foreach(room config fields script lines)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/setup/${room}/*.h" "${SOURCE_DIR}/setup/${room}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]console/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"<]*[\"<]([^\">]*)[\">].*$" "\\1" header "${line}")
      if(NOT header IN_LIST allowed)
        file(RELATIVE_PATH where "${SOURCE_DIR}" "${source}")
        list(APPEND found "${where} includes ${header}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "the console reached from outside the form:\n  ${lines}")
endif()
