// What the section files share: the plane frames in model space.
#pragma once

#include <morvel/disp/types.h>

struct DynSectionState;

namespace section {

// The k-th box plane of the section's mode (diSectPlaneId for any section).
int planeId(const DynSectionState& s, int k, int* plane);

// inverse(modelMat) x worldMatrix x plane: the plane in the model space that
// the caps draw in.
bool planeInModel(const _Dmatrix3& plane, _Dmatrix3* out);
// Whether sign x (the matrix's z axis . the view's depth row) is above 0: the
// plane's normal points toward the viewer.
bool facesViewer(const _Dmatrix3& m, double sign);
// Whether that product is below 0: the plane's normal points away.
bool facesAway(const _Dmatrix3& m, double sign);

}  // namespace section
