// The view pipeline and the modelling-matrix stack. viewMat, object to view
// coordinates, is the product of the current view's inverse frame and the
// modelling matrix; every change of either recomputes it and tells the
// selected device and the shaders.
#pragma once

#include <morvel/disp/types.h>
#include <morvel/export.h>

// Depth of the modelling-matrix stack.
constexpr int kDispMatStackDepth = 20;

// Recomputes viewMat, the off-screen culling planes and the shaders'
// model-view and projection matrices.
MORVEL_DISP_API void diViewSetPipe();
// The current view changed: pipeline, the device's setPipe entry, then the
// environment's viewChanged callback when it is set and the screen device is
// selected. Result 0.
MORVEL_DISP_API int DspSetVu();
// The modelling matrix changed: pipeline and the device's setMatrix entry.
MORVEL_DISP_API int DspSetMat();

// The operations below change nothing while the stack is disabled
// (diMatDisable), except that diMatSave still copies the stack out.

// Modelling matrix back to the identity; the stack is left.
MORVEL_DISP_API void diInitMatStk();
// Saves the modelling matrix and composes m onto it (m acts first on a
// point). A full stack logs alert 113 and changes nothing (result 1).
MORVEL_DISP_API int diMatPush(const _Dmatrix3* m);
// Back to the matrix saved by the last push; an empty stack is no error.
MORVEL_DISP_API int diMatPop();
// Empties the stack and makes m the modelling matrix over one saved identity.
MORVEL_DISP_API int diMatSetAct(const _Dmatrix3* m);
// Empties the stack; the modelling matrix becomes the identity.
MORVEL_DISP_API void diMatZero();
// Copies the saved matrices (oldest first) and then the modelling matrix
// into a new core-allocator block of *count = depth + 1 records, which the
// caller frees with TqMemFree, and empties the stack when it held any. 1
// when the block cannot be had (*buffer null).
MORVEL_DISP_API int diMatSave(int* count, _Dmatrix3** buffer);
// Rebuilds the stack and modelling matrix that diMatSave copied out. The
// buffer stays the caller's. 1 for a null buffer with a positive count.
MORVEL_DISP_API int diMatRestore(int count, const _Dmatrix3* buffer);
// A process-wide counter: the stack works while it is 0. No lower bound.
MORVEL_DISP_API void diMatDisable();
MORVEL_DISP_API void diMatEnable();
