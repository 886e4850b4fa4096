# The rules of cmake/data_home.cmake on a small data folder of its own: the
# version lines per level and stage, the level-20 vertex inputs, the copies,
# and the sources it refuses. Run as: cmake -DSCRIPT=<data_home.cmake> -DWORK=<folder> -P
cmake_minimum_required(VERSION 3.25)

set(_src "${WORK}/data")
set(_out "${WORK}/home")
file(REMOVE_RECURSE "${WORK}")

function(expect_file path expected)
  file(READ "${path}" _got)
  if(NOT _got STREQUAL expected)
    message(FATAL_ERROR "${path}:\n--- got\n${_got}--- expected\n${expected}---")
  endif()
endfunction()

function(expect_refused why)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${_src} -DOUT=${_out} -P ${SCRIPT}
                  RESULT_VARIABLE _rc ERROR_VARIABLE _err)
  # CMake wraps long messages.
  string(REPLACE " " "[ \n]+" _pattern "${why}")
  if(_rc EQUAL 0 OR NOT _err MATCHES "${_pattern}")
    message(FATAL_ERROR "expected a refusal naming '${why}', got ${_rc}: ${_err}")
  endif()
endfunction()

set(_vert "// reads ykaPosition\nattribute vec4 ykaPosition;\n  attribute vec3 ykaNormal;\nattribute vec3 ykaTexCoord;\nattribute vec2 ykaCurvature;\nattribute float ykaThickness;\nvoid main() { gl_Position = ykaPosition + vec4(ykaNormal, 0.0) + vec4(ykaTexCoord, 0.0) + vec4(ykaCurvature.xy, ykaThickness, 0.0); }\n")
file(WRITE "${_src}/shaders/source/general/S.vert" "${_vert}")
file(WRITE "${_src}/shaders/source/general/S.frag" "void main() {}\n")
file(WRITE "${_src}/shaders/source/utilities/N.geom" "// g\n")
file(WRITE "${_src}/shaders/source/utilities/Q.tessc" "// c\n")
file(WRITE "${_src}/shaders/source/lighting/T.glsl" "// any stage\n")
file(WRITE "${_src}/shaders/textures/t.txt" "texture")
file(WRITE "${_src}/supp/Disp.MSG" "catalogue;[1]\n")
# A stale file of an earlier run goes.
file(WRITE "${_out}/shaders/GL21/general/Old.vert" "")

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${_src} -DOUT=${_out} -P ${SCRIPT} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "data_home.cmake failed on good sources")
endif()

expect_file("${_out}/shaders/GL21/general/S.vert" "#version 120\n${_vert}")
expect_file("${_out}/shaders/GL32/general/S.vert" "#version 150 compatibility\n${_vert}")
expect_file("${_out}/shaders/GL20/general/S.vert"
  "#version 110\n// reads gl_Vertex\nvoid main() { gl_Position = gl_Vertex + vec4(gl_Normal, 0.0) + vec4(gl_MultiTexCoord0.xyz, 0.0) + vec4(gl_MultiTexCoord1.xy.xy, gl_MultiTexCoord2.x, 0.0); }\n")
foreach(_level 20 21 32)
  expect_file("${_out}/shaders/GL${_level}/utilities/N.geom" "#version 150 compatibility\n// g\n")
  expect_file("${_out}/shaders/GL${_level}/utilities/Q.tessc" "#version 400 compatibility\n// c\n")
  expect_file("${_out}/shaders/GL${_level}/lighting/T.glsl" "#version 150 compatibility\n// any stage\n")
endforeach()
expect_file("${_out}/shaders/GL20/general/S.frag" "#version 110\nvoid main() {}\n")
expect_file("${_out}/shaders/textures/t.txt" "texture")
expect_file("${_out}/supp/Disp.MSG" "catalogue;[1]\n")
if(EXISTS "${_out}/shaders/GL21/general/Old.vert" OR EXISTS "${_out}/shaders/source")
  message(FATAL_ERROR "the home keeps a stale stage or the sources")
endif()

file(WRITE "${_src}/shaders/source/general/C.vert" "attribute float ykaBend;\nvoid main() { gl_PointSize = ykaBend; }\n")
expect_refused("ykaBend has no built-in")
file(REMOVE "${_src}/shaders/source/general/C.vert")

file(WRITE "${_src}/shaders/source/general/V.vert" "#version 120\nvoid main() {}\n")
expect_refused("leave it out")
file(REMOVE "${_src}/shaders/source/general/V.vert")

file(WRITE "${_src}/shaders/source/general/Notes.txt" "")
expect_refused("not a shader stage")
