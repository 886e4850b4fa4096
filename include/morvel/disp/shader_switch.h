// Switches of the entity shaders.
#pragma once

#include <morvel/export.h>

// Turns the program in use off and makes texture unit 0 active; nothing
// below display level 20 or while no program is in use. DspShdrActive keeps
// the program applied last.
MORVEL_DISP_API void diShaderOff();
