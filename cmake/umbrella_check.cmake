# Fails when a header of include/morvel/disp/ is not reached from the
# umbrella <morvel/disp.h>, directly or through another header. What is
# reached is what the compiler's dependency listing names, so a header left
# out, behind a condition or commented out counts as missing.
# Run as: cmake -DCXX=<compiler> -DINCLUDE=<include folder> -DSTAMP=<file> -P umbrella_check.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT CXX OR NOT INCLUDE OR NOT STAMP)
  message(FATAL_ERROR "umbrella_check.cmake needs -DCXX=<compiler> -DINCLUDE=<include folder> -DSTAMP=<file>")
endif()

execute_process(
  COMMAND ${CXX} -std=c++17 -x c++ -M -I${INCLUDE} ${INCLUDE}/morvel/disp.h
  OUTPUT_VARIABLE _deps ERROR_VARIABLE _error RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "umbrella check: the compiler could not list what <morvel/disp.h> includes:\n${_error}")
endif()

file(GLOB _headers RELATIVE ${INCLUDE}/morvel/disp ${INCLUDE}/morvel/disp/*.h)
set(_missing)
foreach(_header ${_headers})
  string(FIND "${_deps}" "${INCLUDE}/morvel/disp/${_header}" _at)
  if(_at EQUAL -1)
    list(APPEND _missing "morvel/disp/${_header}")
  endif()
endforeach()
if(_missing)
  list(JOIN _missing "\n  " _list)
  message(FATAL_ERROR "<morvel/disp.h> does not reach these public headers; include them:\n  ${_list}")
endif()
file(TOUCH ${STAMP})
