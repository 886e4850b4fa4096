// The current colour environment. It starts as the built-in colours rather
// than zero: lights and section planes made before start-up take palette
// entries from it, and a zeroed palette would make them black.
#include <morvel/disp/globals.h>

TsColorEnv TgColorEnv = {
    0,
    16,
    {{0, 0, 0},       {0, 255, 0},     {255, 0, 0},     {160, 96, 0},    {255, 188, 0},
     {0, 255, 255},   {255, 0, 255},   {96, 96, 96},    {0, 0, 255},     {140, 140, 235},
     {160, 255, 160}, {160, 255, 255}, {255, 160, 160}, {255, 160, 255}, {160, 160, 160},
     {255, 255, 255}, {0, 0, 0},       {255, 255, 0},   {135, 160, 130}, {102, 0, 153}},
    {55, 19, 119},
    {255, 255, 255},
    {255, 255, 0},
    {160, 160, 160},
    {0, 0, 0},
    {255, 0, 0},
    {255, 160, 255},
    {0, 255, 255},
    {255, 255, 0},
    {4, 6, 3},
    {55, 19, 119},
    {55, 19, 119},
    {0, 0, 0},
    {0, 0, 0},
};
