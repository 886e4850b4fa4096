# Checks of the installed public headers, made as part of the tests build:
# - each header is a translation unit of its own, included twice, so a
#   header that leans on an earlier include or lacks its guard fails to
#   compile. The units see only the include folder a host sees.
# - every disp/*.h is reached from the umbrella <morvel/disp.h>: the
#   compiler lists what the umbrella pulls in (cmake/umbrella_check.cmake).
set(_include ${CMAKE_SOURCE_DIR}/include)
file(GLOB_RECURSE _public_headers CONFIGURE_DEPENDS RELATIVE ${_include} ${_include}/morvel/*.h)
set(_units_dir ${CMAKE_CURRENT_BINARY_DIR}/public_headers)
set(_units)
foreach(_header ${_public_headers})
  string(MAKE_C_IDENTIFIER ${_header} _id)
  file(CONFIGURE OUTPUT ${_units_dir}/${_id}.cpp CONTENT "#include <${_header}>\n#include <${_header}>\n")
  list(APPEND _units ${_units_dir}/${_id}.cpp)
endforeach()
add_library(morvel_public_headers OBJECT ${_units})
target_include_directories(morvel_public_headers PRIVATE ${_include})

file(GLOB _disp_headers CONFIGURE_DEPENDS ${_include}/morvel/disp/*.h)
set(_stamp ${_units_dir}/umbrella.stamp)
add_custom_command(OUTPUT ${_stamp}
  COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DINCLUDE=${_include} -DSTAMP=${_stamp}
          -P ${CMAKE_SOURCE_DIR}/cmake/umbrella_check.cmake
  DEPENDS ${_include}/morvel/disp.h ${_disp_headers} ${CMAKE_SOURCE_DIR}/cmake/umbrella_check.cmake
  COMMENT "Checking that <morvel/disp.h> reaches every disp/*.h")
add_custom_target(morvel_umbrella_check ALL DEPENDS ${_stamp})
