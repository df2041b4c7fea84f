# The hardened build: position-independent executables, the stack protector, fortified C
# library calls where the optimiser can check them, and a read-only relocation table bound at
# start. The sanitizer and fuzz builds do without FORTIFY: their own checks replace it.

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong)
if(NOT SETUP_SANITIZE AND NOT SETUP_FUZZ)
  # Undefined first: some compilers define their own level, and a second definition warns.
  set(optimised $<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>)
  add_compile_options($<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=2>)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
