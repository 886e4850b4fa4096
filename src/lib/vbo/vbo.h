// What the vertex-buffer module offers the start-up and shut-down.
#pragma once

#include <morvel/disp/vbo.h>
