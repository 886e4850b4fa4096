// What the section files share: the plane frames in model space.
#pragma once

#include <morvel/disp/types.h>

struct DynSectionState;

namespace section {

// The k-th box plane of the section's mode (diSectPlaneId for any section).
int planeId(const DynSectionState& s, int k, int* plane);
// Box planes of the mode: 1, 6 and 2 in modes 0, 1 and 2, none in the others.
int boxPlaneCount(int mode);

// inverse(modelMat) x world x plane: the plane in the model space that the
// caps draw in.
void planeInModel(const _Dmatrix3& world, const _Dmatrix3& plane, _Dmatrix3* out);
// Whether sign x (the matrix's z axis . the view's depth row) is above 0: the
// plane's normal points toward the viewer.
bool facesViewer(const _Dmatrix3& m, double sign);
// Whether that product is below 0: the plane's normal points away.
bool facesAway(const _Dmatrix3& m, double sign);

}  // namespace section
