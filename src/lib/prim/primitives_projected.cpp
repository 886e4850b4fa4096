// Primitives of the projected display space, which transform and clip their
// points themselves and hand 2D points to the device. They draw nothing yet
// and answer 0 ("go on").
#include <morvel/disp/dispatch.h>

int drArc2(int, void*) { return 0; }
int drArc3(int, void*) { return 0; }
int drArrow3(int, void*) { return 0; }
int drArcArrow3(int, void*) { return 0; }
int drCircle2(int, void*) { return 0; }
int drCircle3(int, void*) { return 0; }
int drFacetSet3(void*) { return 0; }
int drLine2(int, void*) { return 0; }
int drLine3(int, void*) { return 0; }
int drPline2(void*) { return 0; }
int drPline3(int, void*) { return 0; }
int drTriEdge3(int, void*) { return 0; }
int drPoint(void*) { return 0; }
int drTriag2(void*) { return 0; }
int drPoly2(void*) { return 0; }
int drTriSet3(const char*, int, void*) { return 0; }
int drTriStrip3(const char*, int, void*) { return 0; }
int drHierPline3(void*) { return 0; }
int drTextureQuad2(void*) { return 0; }
int drShpere3(int, void*) { return 0; }
int drRect3(int, void*) { return 0; }
