// Clearing the whole window.
#pragma once

#include <morvel/export.h>

// Clears the window with the colour environment's background through the
// device's clear entry, which gets useImage as its last argument. Result 0.
MORVEL_DISP_API int diClearScreen(int useImage);
