// The arc step and the tessellation routines, for the device code that
// includes them by this name.
#pragma once

#include <morvel/disp/prim.h>
