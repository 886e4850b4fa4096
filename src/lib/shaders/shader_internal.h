// What the other modules of the library call of the shader sources, the
// utility stages and the noise texture.
#pragma once

#include <string>
#include <morvel/disp/glsl.h>

namespace HbDi {

constexpr int kUtilityStageCount = 15;

// The shaders folder, the level folder, category and name, without a stage
// extension. The two folders are found at the first call and kept.
std::string shaderSourcePath(const std::string& category, const std::string& name);

// Attaches utility stage id (0 to 14), compiling it at its first use; an id
// outside that range attaches nothing.
void utilityShaderAdd(GLSLProgram& program, int id);

// The utility stage stored for id; null while it has not been made.
const GLSLShader* utilityShader(int id);

// The file name of utility stage id as it is chosen now (vendor, clip switch,
// render-texture echo); null outside 0 to 14.
const char* utilityShaderName(int id);

// 3D simplex noise, about -1 to 1.
double simplexNoise3(double x, double y, double z);
// Allocates size^3 RGBA bytes through the core allocator and fills channel f
// with octave f; *volume stays null when the allocation fails.
void noise3DOctaves(int size, unsigned char** volume);
// Makes TgNoiseId from the volume (no contents for a null volume) and frees
// the volume.
void noise3DUpload(int size, unsigned char** volume);

}  // namespace HbDi
