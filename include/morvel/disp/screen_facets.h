// The screen device's silhouette chaining, shared with the hosts that join
// silhouette segments themselves.
#pragma once

#include <morvel/export.h>

// Joins segments (points 2k and 2k + 1, three floats a point) into
// polylines whose ends meet within one pixel of the current view. Each
// polyline is an int block [length, point index ...] and *polylines the
// array of them, all from the core allocator: the caller frees every block
// and the array with TqMemFree. 0, or the core allocator's code (nothing is
// returned then).
MORVEL_DISP_API int silhouetteChain(int pointCount, const float* points, int* polylineCount, int*** polylines);
