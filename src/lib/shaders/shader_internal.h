// What the other modules of the library call of the shader sources, the
// utility stages and the noise texture. Exported, though absent from the
// public headers, so that the tests can reach them.
#pragma once

#include <string>
#include <morvel/disp/glsl.h>
#include <morvel/export.h>

namespace HbDi {

constexpr int kUtilityStageCount = 15;

// The shaders folder, the level folder, category and name, without a stage
// extension. The two folders are found at the first call and kept.
MORVEL_DISP_API std::string shaderSourcePath(const std::string& category, const std::string& name);

// Attaches utility stage id (0 to 14), compiling it at its first use; an id
// outside that range attaches nothing.
MORVEL_DISP_API void utilityShaderAdd(GLSLProgram& program, int id);

// Attaches the clip stage that cuts nothing ("YkClipAti"), whatever stage the
// clip id chose, compiling it at its first use.
MORVEL_DISP_API void clipOffStageAdd(GLSLProgram& program);

// The utility stage stored for id; null while it has not been made.
MORVEL_DISP_API const GLSLShader* utilityShader(int id);

// The file name of utility stage id as it is chosen now (vendor, clip switch,
// render-texture echo); null outside 0 to 14.
MORVEL_DISP_API const char* utilityShaderName(int id);

// 3D simplex noise, about -1 to 1.
MORVEL_DISP_API double simplexNoise3(double x, double y, double z);
// Allocates size^3 RGBA bytes through the core allocator and fills channel f
// with octave f; *volume stays null when the allocation fails.
MORVEL_DISP_API void noise3DOctaves(int size, unsigned char** volume);
// Makes TgNoiseId from the volume (no contents for a null volume) and frees
// the volume.
MORVEL_DISP_API void noise3DUpload(int size, unsigned char** volume);

}  // namespace HbDi
