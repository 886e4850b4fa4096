// Scratch arrays of the projected triangle strips. Nothing allocates them
// until that primitive draws, so both releases find nothing to free.
#include "prim.h"

void triStripScratchFree() {}
void triStripScratchFreeAll() {}
