// Exported globals of the kernel that hold their values from load.
#include <morvel/disp/globals.h>

_Dmatrix3 TgIdentMat = {1, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
