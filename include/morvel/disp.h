// Umbrella header of the display library.
#pragma once

#include <morvel/disp/types.h>
#include <morvel/disp/tables.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/env.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/level.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/exception.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/module.h>
#include <morvel/disp/output_modules.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/shader.h>
