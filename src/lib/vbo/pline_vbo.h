// The polyline buffers of the 3D polyline entry.
#pragma once

// Builds (or draws) the polyline buffer of (name, id) from a 3D polyline
// record and draws it. 0, or 1 when the buffer manager refuses it.
int diVBOPline_Create(const char* name, int id, void* record);
