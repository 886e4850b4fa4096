# Writes an application home: everything below SOURCE (the repository's
# data/) except the shader sources, plus one folder per display level written
# from those sources. Run as: cmake -DSOURCE=<data> -DOUT=<home> -P data_home.cmake
#
# A source in shaders/source/<category>/ has no version line; each level
# folder gets the line of the convention (shaders/README.md). At level 20
# the vertex stages read the built-in inputs: the declarations of the "yka"
# attributes are dropped and each attribute becomes its built-in.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE OR NOT OUT)
  message(FATAL_ERROR "data_home.cmake needs -DSOURCE=<data folder> and -DOUT=<home>")
endif()

set(_levels 20 21 32)
set(_version_20 "110")
set(_version_21 "120")
set(_version_32 "150 compatibility")
# Stages that need a later language whatever the level; a ".glsl" file may
# be compiled as a geometry stage.
set(_stage_version_geom "150 compatibility")
set(_stage_version_glsl "150 compatibility")
set(_stage_version_tessc "400 compatibility")
set(_stage_version_tesse "400 compatibility")
set(_stages vert frag geom glsl tessc tesse)

# The built-in input that stands for each attribute at level 20.
set(_builtin_ykaPosition "gl_Vertex")
set(_builtin_ykaNormal "gl_Normal")
set(_builtin_ykaTexCoord "gl_MultiTexCoord0.xyz")
# Nothing feeds the analysis inputs at level 20 (it draws no buffers); the
# texture units above the first stand in, so that the analysis stages build.
set(_builtin_ykaCurvature "gl_MultiTexCoord1.xy")
set(_builtin_ykaThickness "gl_MultiTexCoord2.x")

# A fresh home each time, so that a removed source leaves no stale stage.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
file(GLOB _top RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(_entry ${_top})
  if(NOT _entry STREQUAL "shaders")
    file(COPY "${SOURCE}/${_entry}" DESTINATION "${OUT}")
  endif()
endforeach()
file(GLOB _shader_top RELATIVE "${SOURCE}/shaders" "${SOURCE}/shaders/*")
foreach(_entry ${_shader_top})
  if(NOT _entry STREQUAL "source")
    file(COPY "${SOURCE}/shaders/${_entry}" DESTINATION "${OUT}/shaders")
  endif()
endforeach()

file(GLOB_RECURSE _sources RELATIVE "${SOURCE}/shaders/source" "${SOURCE}/shaders/source/*")
foreach(_file ${_sources})
  get_filename_component(_ext "${_file}" LAST_EXT)
  string(SUBSTRING "${_ext}" 1 -1 _ext)
  if(NOT _ext IN_LIST _stages)
    message(FATAL_ERROR "shaders/source/${_file}: not a shader stage (${_stages})")
  endif()
  file(READ "${SOURCE}/shaders/source/${_file}" _body)
  if(_body MATCHES "^[ \t\r\n]*#version")
    message(FATAL_ERROR "shaders/source/${_file}: the build writes the version line; leave it out")
  endif()

  foreach(_level ${_levels})
    if(DEFINED _stage_version_${_ext})
      set(_version "${_stage_version_${_ext}}")
    else()
      set(_version "${_version_${_level}}")
    endif()
    set(_text "#version ${_version}\n${_body}")
    if(_level EQUAL 20)
      string(REGEX REPLACE "\n[ \t]*attribute[ \t]+[A-Za-z0-9_]+[ \t]+yka[A-Za-z0-9_]+[ \t]*;[ \t]*" "" _text "${_text}")
      string(REGEX MATCHALL "yka[A-Za-z0-9_]+" _inputs "${_text}")
      list(REMOVE_DUPLICATES _inputs)
      foreach(_input ${_inputs})
        if(NOT DEFINED _builtin_${_input})
          message(FATAL_ERROR "shaders/source/${_file}: ${_input} has no built-in input at level 20")
        endif()
        string(REGEX REPLACE "${_input}([^A-Za-z0-9_]|$)" "${_builtin_${_input}}\\1" _text "${_text}")
      endforeach()
    endif()
    file(WRITE "${OUT}/shaders/GL${_level}/${_file}" "${_text}")
  endforeach()
endforeach()
